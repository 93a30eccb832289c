// Local date and time of day, as the programs read it.
#pragma once

namespace platform {

struct LocalTime {
  int year = 2000;
  int month = 1;   // 1-12
  int day = 1;     // day of the month, 1-31
  int hour = 0;    // 0-23
  int minute = 0;  // 0-59
  int second = 0;  // 0-59
  int millisecond = 0;  // 0-999, for waiting until the next second
};

// The machine's local time now.
LocalTime read_local_time();

}  // namespace platform

// DOS's date and time of day, as INT 21h 2Ah and 2Ch report them, made a
// local time.
#pragma once
#include "platform/local_time.h"

namespace platform {

// A BIOS wraps its tick count at midnight and flags the wrap, and DOS moves
// its date on when it reads the flag. An emulator's BIOS that never wraps
// (DOSBox 0.74) leaves DOS counting on to 24:00 and past, with the date of
// the day before: those hours are whole days here, so that the launcher's
// clock passes 0:00 and its date moves on.
inline LocalTime dos_local_time(int year, int month, int day, int hour, int minute, int second, int hundredths) {
  LocalTime lt;
  lt.year = year;
  lt.month = month;
  lt.day = day;
  lt.hour = hour % 24;
  lt.minute = minute;
  lt.second = second > 59 ? 59 : second;
  lt.millisecond = hundredths * 10;
  return moved_on(lt, hour / 24 * 86400);
}

}  // namespace platform

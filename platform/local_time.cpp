/*
 * Takes one reading of the system clock and splits it into local calendar fields, so seconds and
 * milliseconds belong to the same instant.
 */
#include "platform/local_time.h"

#include <ctime>

namespace platform {

LocalTime read_local_time() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::time_t t = ts.tv_sec;
  std::tm tm{};
  localtime_r(&t, &tm);
  LocalTime lt;
  lt.year = tm.tm_year + 1900;
  lt.month = tm.tm_mon + 1;
  lt.day = tm.tm_mday;
  lt.hour = tm.tm_hour;
  lt.minute = tm.tm_min;
  // A leap second can arrive as 60, beyond the 0-59 that LocalTime promises.
  lt.second = tm.tm_sec > 59 ? 59 : tm.tm_sec;
  lt.millisecond = static_cast<int>(ts.tv_nsec / 1000000);
  return lt;
}

}  // namespace platform

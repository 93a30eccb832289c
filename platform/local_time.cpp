#include "platform/local_time.h"

#include <ctime>

namespace platform {

LocalTime read_local_time() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  LocalTime lt;
  lt.year = tm.tm_year + 1900;
  lt.month = tm.tm_mon + 1;
  lt.day = tm.tm_mday;
  lt.hour = tm.tm_hour;
  lt.minute = tm.tm_min;
  lt.second = tm.tm_sec > 59 ? 59 : tm.tm_sec;
  return lt;
}

}  // namespace platform

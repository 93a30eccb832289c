#include "platform/local_time.h"

#include <ctime>

namespace platform {

namespace {

LocalTime from_tm(const std::tm& tm, long nanoseconds) {
  LocalTime lt;
  lt.year = tm.tm_year + 1900;
  lt.month = tm.tm_mon + 1;
  lt.day = tm.tm_mday;
  lt.hour = tm.tm_hour;
  lt.minute = tm.tm_min;
  lt.second = tm.tm_sec > 59 ? 59 : tm.tm_sec;
  lt.millisecond = static_cast<int>(nanoseconds / 1000000);
  return lt;
}

}  // namespace

LocalTime read_local_time() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  // Converting to local time costs several times the clock reading itself,
  // and the schedule reads the time once per start-time line of a state
  // file of any length: within one second the answer is the same.
  static thread_local std::time_t converted_second = -1;
  static thread_local std::tm tm{};
  if (ts.tv_sec != converted_second) {
    std::time_t t = ts.tv_sec;
    localtime_r(&t, &tm);
    converted_second = ts.tv_sec;
  }
  return from_tm(tm, ts.tv_nsec);
}

LocalTime read_local_time_after(long long seconds) {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::time_t t = static_cast<std::time_t>(ts.tv_sec + seconds);
  std::tm tm{};
  localtime_r(&t, &tm);
  return from_tm(tm, ts.tv_nsec);
}

}  // namespace platform

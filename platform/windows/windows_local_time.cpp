/*
 * Gives local time now or a number of seconds from now, both built on the same conversion from
 * SYSTEMTIME.
 */
#include <windows.h>

#include "platform/local_time.h"

namespace platform {

namespace {

LocalTime from_systemtime(const SYSTEMTIME& st) {
  LocalTime lt;
  lt.year = st.wYear;
  lt.month = st.wMonth;
  lt.day = st.wDay;
  lt.hour = st.wHour;
  lt.minute = st.wMinute;
  lt.second = st.wSecond > 59 ? 59 : st.wSecond;
  lt.millisecond = st.wMilliseconds;
  return lt;
}

}  // namespace

LocalTime read_local_time() {
  SYSTEMTIME st;
  GetLocalTime(&st);
  return from_systemtime(st);
}

// The UTC moment moved on, then shown by the zone's rules for that moment.
LocalTime read_local_time_after(long long seconds) {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER at;
  at.LowPart = now.dwLowDateTime;
  at.HighPart = now.dwHighDateTime;
  // FILETIME counts 100 ns units: 90 seconds add 900,000,000, and a negative count wraps in
  // unsigned arithmetic to step back.
  at.QuadPart += static_cast<ULONGLONG>(seconds * 10000000LL);
  FILETIME then{at.LowPart, at.HighPart};
  SYSTEMTIME utc, local;
  // If either conversion fails, the local clock reading is moved instead.
  if (!FileTimeToSystemTime(&then, &utc) || !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local))
    return moved_on(read_local_time(), seconds);
  return from_systemtime(local);
}

}  // namespace platform

/*
 * Takes the wall clock from Windows field by field, with a second above 59 held at 59.
 */
#include <windows.h>

#include "platform/local_time.h"

namespace platform {

LocalTime read_local_time() {
  SYSTEMTIME st;
  GetLocalTime(&st);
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

}  // namespace platform

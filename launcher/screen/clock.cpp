/*
 * Draws the clock and tests the next start time against one reading of the local time, so both
 * speak of the same second.
 */
#include "launcher/screen/clock.h"

#include <cstdio>

#include "launcher/screen/screen.h"

namespace karvel {

int clock_tick(Launcher& k) {
  platform::LocalTime t = k.platform.local_time();
  if (k.settings.currenttimedisp) {
    char text[48];
    std::snprintf(text, sizeof text, "%2d/%02d %2d:%02d:%02d\n", t.month, t.day, t.hour, t.minute, t.second);
    put_attr_text(k, k.screen.screen_cols - 15, 0, text, k.settings.attr_time);
  }
  return start_time_due(k, t);
}

int start_time_due(const Launcher& k, const platform::LocalTime& t) {
  if (k.schedule.next_start_hour == -1) return 0;
  int now = t.hour * 60 + t.minute;
  int next = k.schedule.next_start_hour * 60 + k.schedule.next_start_minute;
  // Due only while that minute lasts: 7:05 is 425, and at 7:06 the answer is 0 again.
  if (next != now) return 0;
  if (t.day == k.start_day && now == k.start_minute) return 0;
  return 1;
}

}  // namespace karvel

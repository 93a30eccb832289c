#include "launcher/core/countdown.h"

#include <cstdio>
#include <string>

#include "launcher/core/repaint.h"
#include "launcher/screen/screen.h"
#include "launcher/screen/wallpaper.h"
#include "launcher/timers/alarm.h"
#include "launcher/timers/schedule.h"

namespace karvel {

namespace {

constexpr int kMinutesPerDay = 1440;

int minutes_ahead(int t, int now) { return t > now ? t - now : t - now + kMinutesPerDay; }

// The soonest offered minute strictly later than the cancelled one, both
// counted from now; -1 for none. The current minute itself is not taken:
// it would come due at once, not tomorrow.
int next_offered_after(const OfferedTimes& offered, int cancelled, int now) {
  const int after = minutes_ahead(cancelled, now);
  int best = -1;
  for (int ahead = after + 1; ahead < kMinutesPerDay && best < 0; ++ahead) {
    int m = (now + ahead) % kMinutesPerDay;
    if (offered.at[static_cast<size_t>(m)]) best = m;
  }
  return best;
}

// The text's cells as the wallpaper shows them. A wallpaper command paints
// the whole background, so everything is drawn again over it.
void repaint_next_timer_cells(Launcher& k) {
  if (!k.settings.wallpaper.empty()) {
    repaint_screen(k);
    return;
  }
  paint_wallpaper_span(k, k.screen.screen_cols - 35, 0, kNextTimerCells);
  show_next_timer(k);
}

}  // namespace

int seconds_to_next_start(const Launcher& k, const platform::LocalTime& t) {
  const int32_t next = k.schedule.next_start_hour * 60 + k.schedule.next_start_minute;
  int left = next * 60 - (t.hour * 3600 + t.minute * 60 + t.second);
  if (left <= 0) left += 86400;
  const platform::LocalTime then = k.platform.local_time_after(left);
  if (then.hour * 60 + then.minute == next && then.second == 0) return left;
  // A daylight-saving switch lies between: the first whole minute at which
  // the clock shows the start time, or jumps over it, as the due test sees it.
  ClockLook look = clock_look(t);
  for (int s = 60 - t.second; s <= 2 * 86400; s += 60) {
    const ClockLook at = clock_look(k.platform.local_time_after(s));
    if (clock_reaches(look, at, next) != StartTimeDue::kNo) return s;
    look = at;
  }
  return left;
}

bool countdown_running(Launcher& k) {
  if (k.settings.countdown <= 0 || k.schedule.next_start_hour < 0) return false;
  return seconds_to_next_start(k, k.platform.local_time()) <= k.settings.countdown;
}

void show_countdown(Launcher& k) {
  if (k.settings.countdown <= 0 || k.schedule.next_start_hour < 0) return;
  const int left = seconds_to_next_start(k, k.platform.local_time());
  if (left > k.settings.countdown) return;
  char text[32];
  std::snprintf(text, sizeof text, "Next Timer %ds", left);
  std::string shown(text);
  shown.resize(kNextTimerCells, ' ');
  put_attr_text(k, k.screen.screen_cols - 35, 0, shown, k.settings.attr_time);
}

void cancel_countdown(Launcher& k) {
  if (!countdown_running(k)) return;
  const platform::LocalTime t = k.platform.local_time();
  const int now = t.hour * 60 + t.minute;
  const int cancelled = k.schedule.next_start_hour * 60 + k.schedule.next_start_minute;
  const int next = next_offered_after(k.offered, cancelled, now);
  Schedule& s = k.schedule;
  if (next < 0) {
    s.next_start_hour = s.next_start_minute = -1;
  } else {
    s.next_start_hour = next / 60;
    s.next_start_minute = next % 60;
    s.next_start_item = k.offered.id[static_cast<size_t>(next)];
  }
  repaint_next_timer_cells(k);
  if (next >= 0) set_wakeup_alarm(k, s.next_start_hour, s.next_start_minute);
}

}  // namespace karvel

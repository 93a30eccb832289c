#include "launcher/timers/schedule.h"

namespace karvel {

namespace {

int32_t current_minute(Launcher& k) {
  platform::LocalTime now = k.platform.local_time();
  return now.hour * 60 + now.minute;
}

// Minutes until t; the current minute itself counts as tomorrow's, so a
// launcher restarted in the minute its timer fired goes on to the next one.
int32_t minutes_ahead(int32_t t, int32_t now) { return t > now ? t - now : t - now + 1440; }

void set_next(Schedule& s, int32_t hour, int32_t minute, int16_t id) {
  s.next_start_hour = hour;
  s.next_start_minute = minute;
  s.next_start_item = id;
}

// Offers one time, with the current minute read by the caller when there is
// something to compare (now() is called only then).
template <typename Now>
void offer_start_time_at(Schedule& s, OfferedTimes& offered, int32_t hour, int32_t minute, int16_t id, Now now) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59) return;
  offered.add(hour * 60 + minute, id);
  if (s.next_start_hour == -1) {
    set_next(s, hour, minute, id);
    return;
  }
  int32_t n = now();
  int32_t c = hour * 60 + minute;
  int32_t present = s.next_start_hour * 60 + s.next_start_minute;
  // Strictly sooner wins; on equal times the one offered first stays.
  if (minutes_ahead(c, n) < minutes_ahead(present, n)) set_next(s, hour, minute, id);
}

}  // namespace

void offer_start_time(Launcher& k, int32_t hour, int32_t minute, int16_t id) {
  offer_start_time_at(k.schedule, k.offered, hour, minute, id, [&] { return current_minute(k); });
}

void offer_start_after(Launcher& k, int32_t minutes, int16_t id) {
  int32_t t = current_minute(k) + minutes;
  if (t >= 1440) t -= 1440;
  offer_start_time(k, t / 60, t % 60, id);
}

void offer_start_series(Launcher& k, int32_t first_hour, int32_t first_minute, int32_t last_hour,
                        int32_t last_minute, int32_t interval, int16_t id) {
  if (interval == 0) return;  // no count can be formed: nothing is offered
  int32_t count = 1440 / interval + 1;
  int32_t start = first_hour * 60 + first_minute;
  int32_t end = last_hour * 60 + last_minute;
  int32_t h = first_hour, m = first_minute;
  // A series is one line read at one moment: the clock is read once for all
  // its times, not up to 1441 times (a reading costs more than the rest of
  // an offer, and a state file may hold any number of such lines).
  int32_t n = -1;
  auto now = [&] { return n >= 0 ? n : (n = current_minute(k)); };
  for (int32_t i = 0; i < count; ++i) {
    // A whole day on, the series is back at its first time: offering that
    // again would give a first time that was no time of day (9:75) a second,
    // normalised chance; for any other first time it changes nothing.
    if (i * interval == 1440) break;
    int32_t t = h * 60 + m;
    bool in_window = (start < end && start <= t && t <= end) || (end < start && (t >= start || t <= end));
    if (in_window) offer_start_time_at(k.schedule, k.offered, h, m, id, now);
    m += interval;
    if (m >= 60) {
      h += m / 60;
      m %= 60;
    }
    if (h >= 24) h -= 24;
  }
}

}  // namespace karvel

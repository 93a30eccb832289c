#include "launcher/timers/schedule.h"

#include <algorithm>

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

void offer_time_into(Launcher& k, Schedule& s, OfferedTimes& o, int32_t hour, int32_t minute, int16_t id) {
  offer_start_time_at(s, o, hour, minute, id, [&] { return current_minute(k); });
}

void offer_after_into(Launcher& k, Schedule& s, OfferedTimes& o, int32_t minutes, int16_t id) {
  int32_t t = current_minute(k) + minutes;
  if (t >= 1440) t -= 1440;
  offer_time_into(k, s, o, t / 60, t % 60, id);
}

void offer_series_into(Launcher& k, Schedule& s, OfferedTimes& o, int32_t first_hour, int32_t first_minute, int32_t last_hour,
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
    if (in_window) offer_start_time_at(s, o, h, m, id, now);
    m += interval;
    if (m >= 60) {
      h += m / 60;
      m %= 60;
    }
    if (h >= 24) h -= 24;
  }
}

void offer_times_into(Launcher& k, Schedule& s, OfferedTimes& o, const StartTimes& t) {
  if (!t.readable) return;
  switch (t.kind) {
    case StartTimes::kNone: break;
    case StartTimes::kOne: offer_time_into(k, s, o, t.n[0], t.n[1], t.id); break;
    case StartTimes::kSeries: offer_series_into(k, s, o, t.n[0], t.n[1], t.n[2], t.n[3], t.n[4], t.id); break;
    case StartTimes::kAfter: offer_after_into(k, s, o, t.n[0], t.id); break;
  }
}

// Empties the slots in use of one table of held lines.
void clear_held(std::vector<HeldStartTimes::Held>& held, std::vector<uint16_t>& used) {
  for (uint16_t slot : used) held[slot].place = 0;
  used.clear();
}

}  // namespace

void offer_start_time(Launcher& k, int32_t hour, int32_t minute, int16_t id) {
  offer_time_into(k, k.schedule, k.offered, hour, minute, id);
}

void offer_start_after(Launcher& k, int32_t minutes, int16_t id) { offer_after_into(k, k.schedule, k.offered, minutes, id); }

void offer_start_series(Launcher& k, int32_t first_hour, int32_t first_minute, int32_t last_hour,
                        int32_t last_minute, int32_t interval, int16_t id) {
  offer_series_into(k, k.schedule, k.offered, first_hour, first_minute, last_hour, last_minute, interval, id);
}

void offer_start_times(Launcher& k, const StartTimes& times) { offer_times_into(k, k.schedule, k.offered, times); }

void hold_start_times(Launcher& k, int index, int item_key, const StartTimes& times) {
  HeldStartTimes& h = k.held;
  if (!h.holding) {
    offer_start_times(k, times);
    return;
  }
  if (h.since_change.empty()) {  // only a state file with start times pays for the tables
    // Copies of one empty entry, not a construction of each: the tables
    // cost a short file more than its lines do.
    h.since_change.assign((kMaxItems + 1) * kItemKeySlots, HeldStartTimes::Held{});
    h.before_change.assign(h.since_change.size(), HeldStartTimes::Held{});
  }
  const auto slot = static_cast<uint16_t>(static_cast<size_t>(index) * kItemKeySlots + static_cast<size_t>(item_key));
  HeldStartTimes::Held& held = h.since_change[slot];
  if (held.place == 0) h.since_used.push_back(slot);
  held = {++h.lines, times};
  // Should no "change" line follow, every line from here on is offered: they
  // are offered now, into a schedule of their own, so that nothing but one
  // line per item and item key needs keeping.
  offer_times_into(k, h.since_change_offers, h.since_change_offered, times);
}

void hold_at_change_line(Launcher& k) {
  HeldStartTimes& h = k.held;
  if (!h.holding) return;
  h.change_seen = true;
  for (uint16_t slot : h.since_used) {
    if (h.before_change[slot].place == 0) h.before_used.push_back(slot);
    h.before_change[slot] = h.since_change[slot];
  }
  clear_held(h.since_change, h.since_used);
  h.since_change_offers = Schedule{};
  h.since_change_offered.clear();
}

void forget_held_start_times(Launcher& k) {
  HeldStartTimes& h = k.held;
  clear_held(h.before_change, h.before_used);
  clear_held(h.since_change, h.since_used);
  h.since_change_offers = Schedule{};
  h.since_change_offered.clear();
}

void offer_held_start_times(Launcher& k) {
  HeldStartTimes& h = k.held;
  // Without a "change" line the whole file is written back when the menu
  // definition asks for it: every line stands before its end.
  if (!h.change_seen) hold_at_change_line(k);
  std::vector<HeldStartTimes::Held> before;
  before.reserve(h.before_used.size());
  for (uint16_t slot : h.before_used) before.push_back(h.before_change[slot]);
  std::sort(before.begin(), before.end(), [](const auto& a, const auto& b) { return a.place < b.place; });
  for (const auto& held : before) offer_start_times(k, held.times);
  // The soonest of the lines after the last "change" line, offered after
  // all of them, is what offering each of them in turn would leave.
  const Schedule& after = h.since_change_offers;
  if (after.next_start_hour != -1) offer_start_time(k, after.next_start_hour, after.next_start_minute, after.next_start_item);
  // A countdown given up looks for the next of every one of them.
  for (size_t m = 0; m < h.since_change_offered.at.size(); ++m)
    if (h.since_change_offered.at[m]) k.offered.add(static_cast<int32_t>(m), h.since_change_offered.id[m]);
  forget_held_start_times(k);
  h.change_seen = false;
}

ClockLook clock_look(const platform::LocalTime& t) {
  return {platform::days_since_1970(t.year, t.month, t.day), t.hour * 60 + t.minute};
}

StartTimeDue clock_reaches(const ClockLook& previous, const ClockLook& now, int32_t next) {
  if (now.minute == next) return StartTimeDue::kOnTime;
  const long long passed = (now.day - previous.day) * 1440LL + now.minute - previous.minute;
  if (passed <= 1) return StartTimeDue::kNo;  // the next minute, the same or a clock set back
  if (passed >= 1440) return StartTimeDue::kLate;  // a day or more passes over every minute
  return minutes_ahead(next, previous.minute) <= minutes_ahead(now.minute, previous.minute) ? StartTimeDue::kLate
                                                                                           : StartTimeDue::kNo;
}

StartTimeDue start_time_due(Launcher& k, const platform::LocalTime& t) {
  const ClockLook previous = k.last_look;
  const ClockLook now = clock_look(t);
  k.last_look = now;
  if (k.schedule.next_start_hour == -1) return StartTimeDue::kNo;
  if (t.day == k.start_day && now.minute == k.start_minute) return StartTimeDue::kNo;
  return clock_reaches(previous, now, k.schedule.next_start_hour * 60 + k.schedule.next_start_minute);
}

}  // namespace karvel

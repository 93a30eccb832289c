// The schedule keeps only the start time that comes soonest.
#pragma once
#include <cstdint>

#include "launcher/state/context.h"

namespace karvel {

enum class StartTimeDue {
  kNo,
  kOnTime,  // the clock shows its minute
  kLate,    // the clock passed over its minute while nobody looked
};

// Whether the next start time has come at local time t, the clock's look
// after k.last_look (which it becomes): at its minute, or passed over since
// that look (a machine that slept or a clock set forward), but never in the
// minute in which the run started. A clock set back passes over nothing.
StartTimeDue start_time_due(Launcher& k, const platform::LocalTime& t);
// The same for two looks and a minute of the day, with no run around them.
StartTimeDue clock_reaches(const ClockLook& previous, const ClockLook& now, int32_t next);
ClockLook clock_look(const platform::LocalTime& t);

void offer_start_time(Launcher& k, int32_t hour, int32_t minute, int16_t id);
void offer_start_after(Launcher& k, int32_t minutes, int16_t id);
void offer_start_series(Launcher& k, int32_t first_hour, int32_t first_minute, int32_t last_hour,
                        int32_t last_minute, int32_t interval, int16_t id);
// The times of one item-key line, offered now (nothing when unreadable).
void offer_start_times(Launcher& k, const StartTimes& times);

// While the timer state file is read (k.held.holding), its start-time lines
// are held instead of offered: the line of item index and item key.
// Offered at once when nothing is being held.
void hold_start_times(Launcher& k, int index, int item_key, const StartTimes& times);
// A "change" line of the state file: the lines held since the last one now
// stand before a "change" line, where a later line of their item and key
// supersedes them.
void hold_at_change_line(Launcher& k);
// A "timeroff" line: every held line stands before it and offers nothing.
void forget_held_start_times(Launcher& k);
// The end of the state file: the held lines that no later line before the
// last "change" line (the end of the file when there is none) superseded
// are offered, in file order, and every line after it.
void offer_held_start_times(Launcher& k);

}  // namespace karvel

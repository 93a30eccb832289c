// The schedule keeps only the start time that comes soonest.
#pragma once
#include <cstdint>

#include "launcher/state/context.h"

namespace karvel {

void offer_start_time(Launcher& k, int32_t hour, int32_t minute, int16_t id);
void offer_start_after(Launcher& k, int32_t minutes, int16_t id);
void offer_start_series(Launcher& k, int32_t first_hour, int32_t first_minute, int32_t last_hour,
                        int32_t last_minute, int32_t interval, int16_t id);
// The times of one item-key line, offered now (nothing when unreadable).
void offer_start_times(Launcher& k, const StartTimes& times);

// While the timer state file is read (k.held.holding), its start-time lines
// are held instead of offered: the line of item index and item key.
// Offered at once when nothing is being held.
void hold_start_times(Launcher& k, int index, int key, const StartTimes& times);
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

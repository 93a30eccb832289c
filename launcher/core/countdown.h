// The seconds before a start time, shown in the Next Timer text's place,
// and the key that gives that start time up for this run.
#pragma once
#include "launcher/state/context.h"

namespace karvel {

// The Next Timer text's cells: "Next Timer 23:59" and "Next Timer 3600s"
// are both 16 columns, and both end 19 columns before the last one, clear
// of the clock's 14.
inline constexpr int kNextTimerCells = 16;

// Seconds until the next start time at local time t; 86400 and more when
// it lies in the current minute (it fires a day later).
int seconds_to_next_start(const Launcher& k, const platform::LocalTime& t);
// With countdown= set, whether the next start time is that close.
bool countdown_running(Launcher& k);
// While it runs: "Next Timer <seconds>s" in place of the time.
void show_countdown(Launcher& k);
// A key the menu takes while it runs: the start time is given up. The next
// is the soonest offered time after it, counted from now; its text is shown
// (or the cells repainted) and the wake alarm armed for it.
void cancel_countdown(Launcher& k);

}  // namespace karvel

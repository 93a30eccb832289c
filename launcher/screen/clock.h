// The clock on row 0, and the test whether the next start time has come.
#pragma once
#include "launcher/state/context.h"

namespace karvel {

// Redraws the clock (with currenttimedisp=); 1 when the next start time has
// come, never within the minute in which the run started.
int clock_tick(Launcher& k);
// The due test alone, at local time t.
int start_time_due(const Launcher& k, const platform::LocalTime& t);

}  // namespace karvel

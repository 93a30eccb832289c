// The clock on row 0.
#pragma once
#include "launcher/state/context.h"

namespace karvel {

// Draws local time t as the clock, with currenttimedisp= on; nothing without.
void draw_clock(Launcher& k, const platform::LocalTime& t);

}  // namespace karvel

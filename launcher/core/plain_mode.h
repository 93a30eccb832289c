// The menu as plain lines on standard output, answered by lines on standard
// input: for screen readers and for scripts.
#pragma once
#include "launcher/state/context.h"

namespace karvel {

// Lists the current menu and reads answers until a decision: the same
// results as the key loop, or 255 when the input ends without a choice.
int run_plain_menu(Launcher& k);

}  // namespace karvel

// A mouse click on the menus, acted on as the keys would act.
#pragma once
#include "launcher/state/context.h"

namespace karvel {

// A click on a line of an open window: the windows above it close as Left
// closes them, the bar moves there and the line is chosen as Enter chooses
// it. Separators, frames and everything outside the open windows: 999.
int click_at(Launcher& k, int col, int row);

}  // namespace karvel

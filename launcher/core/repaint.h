// The whole screen painted again: after a resize, a return from a
// suspension, or Ctrl-L.
#pragma once
#include "launcher/state/context.h"

namespace karvel {

// Reads the size as at start-up, then paints wallpaper, information box,
// every open window and the selection bar where it was. Never ends the run:
// a window that no longer fits is clipped.
void repaint_screen(Launcher& k);

}  // namespace karvel

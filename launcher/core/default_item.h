// The item a menu offers first (DEFAULT=on): highlighted when its menu opens.
#pragma once
#include "launcher/state/context.h"

namespace karvel {

// After the current menu's window was drawn for opening: the line of its
// default item (the one set last; an item with id 0 never) gets the bar.
void highlight_default_line(Launcher& k);

}  // namespace karvel

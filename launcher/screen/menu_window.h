// Menu windows: frames, captions, the marker column, shadows, the selection bar.
#pragma once
#include <cstdint>

#include "launcher/state/context.h"

namespace karvel {

// Whether a window with more lines than the screen can hold ends the run
// (when it is opened), or is drawn clipped (when a resized screen is painted again).
enum class LineCheck { kFailWhenTooMany, kClip };

// Sets opens_right and opens_down from locate= and the screen size.
void compute_opening_directions(Launcher& k);
// Where the window of menu requested at (x, y) stands, without drawing it.
MenuWindow menu_window_geometry(const Launcher& k, int menu, int x, int y);
// Draws the window of menu requested at (x, y). False, with nothing drawn,
// when the window has more lines than the screen holds and check asks for
// the failure: the caller ends the run (open_menu_window does).
bool draw_menu_window(Launcher& k, int menu, int x, int y, LineCheck check = LineCheck::kFailWhenTooMany);
void draw_window_shadow(Launcher& k, int left, int top, int width, int height);
// Rewrites the caption field of line of the current window with attr.
void draw_item_bar(Launcher& k, int line, int16_t attr);

}  // namespace karvel

// Menu windows: frames, captions, the marker column, shadows, the selection bar.
#pragma once
#include <cstdint>

#include "launcher/state/context.h"

namespace karvel {

// Whether a screen too small for any window (fewer than 5 rows) ends the run
// when a window is opened, or gets it clipped (when a resized screen is
// painted again). A window taller than a larger screen shows a view of its
// lines, from the first line that view_first keeps for its menu.
enum class LineCheck { kFailWhenTooMany, kClip };

// Sets opens_right and opens_down from locate= and the screen size.
void compute_opening_directions(Launcher& k);
// Where the window of menu requested at (x, y) stands, without drawing it.
MenuWindow menu_window_geometry(const Launcher& k, int menu, int x, int y);
// Draws the window of menu requested at (x, y). False, with nothing drawn,
// when not even a window of one line fits and check asks for the failure:
// the caller ends the run (open_menu_window does).
bool draw_menu_window(Launcher& k, int menu, int x, int y, LineCheck check = LineCheck::kFailWhenTooMany);
void draw_window_shadow(Launcher& k, int left, int top, int width, int height);
// Rewrites the caption field of line of the current window with attr; a
// line out of the view shows nothing.
void draw_item_bar(Launcher& k, int line, int16_t attr);
// The current window's view from line first on (kept within its lines):
// the window drawn again in place, the bar kept. False when it did not move.
bool scroll_current_window(Launcher& k, int first);
// Scrolls the current window by as little as shows line. False when it
// already showed.
bool show_line_in_view(Launcher& k, int line);

}  // namespace karvel

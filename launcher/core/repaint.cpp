#include "launcher/core/repaint.h"

#include "launcher/core/key_loop.h"
#include "launcher/screen/info_box.h"
#include "launcher/screen/menu_window.h"
#include "launcher/screen/screen.h"
#include "launcher/screen/wallpaper.h"

namespace karvel {

namespace {

// The display's size, capped at 127 columns and 260 rows and lowered by
// max=, as at start-up.
void read_screen_size(Launcher& k) {
  ScreenState& s = k.screen;
  int16_t cols = 0, rows = 0;
  get_screen_size(k, cols, rows);
  if (cols > kMaxColumns) cols = kMaxColumns;
  if (rows > kMaxRows) rows = kMaxRows;
  if (s.max_cols > 0 && s.max_cols < cols) cols = s.max_cols;
  if (s.max_rows > 0 && s.max_rows < rows) rows = s.max_rows;
  s.screen_cols = cols;
  s.screen_rows = rows;
}

}  // namespace

void repaint_screen(Launcher& k) {
  k.platform.forget_screen();
  read_screen_size(k);
  ScreenState& s = k.screen;
  const int line = s.cursor_line;
  // Nothing of an earlier layout may stay, the last column and what
  // leftspace= keeps included: this repaint alone starts from a blank display.
  k.platform.erase_screen();
  compute_opening_directions(k);
  set_cursor(k, 0, s.screen_rows - 2);  // parked where start-up parks it
  // As start-up lays it out: the top menu, the box beside it, then the
  // submenus that are open over both.
  paint_background(k);
  keep_openers_in_view(k);
  const Origin top = submenu_origin(k, 0);
  draw_menu_window(k, 0, top.x, top.y, LineCheck::kClip);
  lay_out_info_box(k);
  draw_info_box(k);
  if (s.current_menu != 0) redraw_open_menus(k, s.current_menu, LineCheck::kClip);
  s.cursor_line = static_cast<int16_t>(line);
  if (line < 0) return;
  show_line_in_view(k, line);
  draw_item_bar(k, line, k.settings.attr_cursor);
}

}  // namespace karvel

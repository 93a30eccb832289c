#include "launcher/core/repaint.h"

#include "launcher/core/key_loop.h"
#include "launcher/screen/info_box.h"
#include "launcher/screen/menu_window.h"
#include "launcher/screen/screen.h"
#include "launcher/screen/wallpaper.h"

namespace karvel {

namespace {

// The display's size, capped at 127 columns and lowered by max=, as at start-up.
void read_screen_size(Launcher& k) {
  ScreenState& s = k.screen;
  int16_t cols = 0, rows = 0;
  get_screen_size(k, cols, rows);
  if (cols > kMaxColumns) cols = kMaxColumns;
  if (s.max_cols > 0 && s.max_cols < cols) cols = s.max_cols;
  if (s.max_rows > 0 && s.max_rows < rows) rows = s.max_rows;
  s.screen_cols = cols;
  s.screen_rows = rows;
}

}  // namespace

void repaint_screen(Launcher& k) {
  k.platform.forget_screen();
  read_screen_size(k);
  // The box keeps the side it was given beside the top menu; at the right
  // it follows the right edge.
  ScreenState& s = k.screen;
  if (s.info_box_col > 0) s.info_box_col = static_cast<int16_t>(s.screen_cols - s.info_width - 2);
  const int line = s.cursor_line;
  set_cursor(k, 0, s.screen_rows - 2);  // parked where start-up parks it
  paint_wallpaper(k);
  draw_info_box(k);
  redraw_open_menus(k, s.current_menu, LineCheck::kClip);
  s.cursor_line = static_cast<int16_t>(line);
  if (line >= 0) draw_item_bar(k, line, k.settings.attr_cursor);
}

}  // namespace karvel

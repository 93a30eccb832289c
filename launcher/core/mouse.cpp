#include "launcher/core/mouse.h"

#include <vector>

#include "launcher/core/key_loop.h"
#include "launcher/screen/menu_window.h"
#include "launcher/state/menu_lines.h"

namespace karvel {

namespace {

struct OpenWindow {
  int menu;
  MenuWindow at;
};

// From the current window, which lies on top, down to the top menu.
std::vector<OpenWindow> open_windows(const Launcher& k) {
  std::vector<OpenWindow> windows;
  for (int menu : open_menu_chain(k, k.screen.current_menu)) {
    Origin o = submenu_origin(k, menu);
    windows.push_back({menu, menu_window_geometry(k, menu, o.x, o.y)});
  }
  return windows;
}

// The window's whole rectangle, its shadow row included.
bool covers(const Launcher& k, const MenuWindow& w, int col, int row) {
  int last_row = w.top + w.height - 1 + (k.settings.shadow ? 1 : 0);
  return col >= w.left && col < w.left + w.width && row >= w.top && row <= last_row;
}

// The line under the cell, or -1 on a frame.
int line_under(const MenuWindow& w, int col, int row) {
  if (col < w.left + 2 || col > w.left + w.width - 3) return -1;
  int line = row - w.top - 1;
  return line >= 0 && line < w.shown_lines ? w.first_line + line : -1;
}

// A click on the marker of hidden lines in a border: -1 above, 1 below, 0
// elsewhere. The bottom one stands on the row under the lines, shadow or not.
int marker_under(const MenuWindow& w, int col, int row) {
  if (col < w.left + w.width - 4 || col > w.left + w.width - 3) return 0;
  if (row == w.top && w.first_line > 0) return -1;
  if (row == w.top + 1 + w.shown_lines && w.first_line + w.shown_lines < w.line_count) return 1;
  return 0;
}

}  // namespace

int click_at(Launcher& k, int col, int row) {
  const std::vector<OpenWindow> windows = open_windows(k);
  for (size_t depth = 0; depth < windows.size(); ++depth) {
    const OpenWindow& w = windows[depth];
    if (!covers(k, w.at, col, row)) continue;
    if (const int scroll = marker_under(w.at, col, row); scroll != 0) {
      if (depth == 0) scroll_view_by(k, scroll);
      return kNoDecision;
    }
    const int line = line_under(w.at, col, row);
    const int index = line < 0 ? -1 : item_index_of_line(k.table, w.menu, line);
    if (index < 0 || k.table.items[static_cast<size_t>(index)].id == 0) return kNoDecision;
    // The windows above it close one by one, as Left closes them.
    for (size_t above = 0; above < depth && k.screen.current_menu != w.menu; ++above) {
      close_submenu(k, kLeft);
      if (k.fatal) return kRunFailed;
    }
    if (k.screen.cursor_line >= 0) draw_item_bar(k, k.screen.cursor_line, k.settings.attr_normal);
    k.screen.cursor_line = static_cast<int16_t>(line);
    draw_item_bar(k, line, k.settings.attr_cursor);
    return choose_highlighted(k);
  }
  return kNoDecision;
}

}  // namespace karvel

/*
 * Places menu windows, draws them and keeps the geometry of the last one in k.screen. The opening
 * directions are read throughout, for the placement, the marker's side and the bar's column, so
 * they have to be set first. A window's size comes from its menu's line count and longest caption;
 * drawing it also records in each submenu item where the child window is to be requested. The bar
 * is drawn later from the stored window alone.
 */
#include "launcher/screen/menu_window.h"
#include "launcher/state/menu_lines.h"

#include <string>

#include "launcher/state/texts.h"
#include "launcher/screen/screen.h"

namespace karvel {

namespace {

std::string repeated(std::string_view s, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += s;
  return out;
}

std::string padded(std::string_view text, int width) {
  std::string s(text);
  if (static_cast<int>(s.size()) < width) s.append(static_cast<size_t>(width) - s.size(), ' ');
  return s;
}

// "┌───┐", "├───┤" and "└───┘" of a window with caption field cw.
std::string frame_row(const char* left, const char* right, int cw) {
  // Each line glyph takes two cells: for cw = 10, six of them and two corners make 16 cells, the
  // window's width of cw + 6.
  return left + repeated(texts::kHorizontal, cw / 2 + 1) + right;
}

const char* marker_of(const Launcher& k, const MenuItem& item) {
  if (item.id < 0) return k.screen.opens_right ? texts::kSubmenuRight : texts::kSubmenuLeft;
  return item.check_mode != 0 ? texts::kCheckMark : texts::kNoMarker;
}

std::string item_row(const Launcher& k, const MenuItem& item, int cw) {
  std::string marker = marker_of(k, item);
  std::string field = padded(item.caption, cw);
  // The marker stands on the side where submenus open, which moves the caption field by two cells.
  return texts::kVertical + (k.screen.opens_right ? field + marker : marker + field) + texts::kVertical;
}

void fail_too_many_lines(Launcher& k) {
  k.platform.console().text(texts::kTooManyLines);
  k.platform.console().flush();
  k.platform.read_key_byte();
  k.fatal = true;
}

// Where the window of a menu with these lines stands, after every clamp.
MenuWindow place_window(const Launcher& k, int menu, int x, int y, int line_count, int longest) {
  const ScreenState& s = k.screen;
  if (menu > 0 && !s.opens_right) {
    // The child's right border falls on the parent's left one. With x = 30 and a longest caption
    // of 9, x becomes 19, then 18; the window is 16 wide and ends at column 33, where a parent at
    // column 32 has its border.
    x -= longest + 2;
    if (x % 2 != 0) x += x > 0 ? -1 : 1;
  }
  // Opening upward puts the bottom frame on the item's row: 4 lines requested at row 20 start at
  // 15 and end at 20.
  if (menu > 0 && !s.opens_down) y -= line_count + 1;
  int cw = longest + longest % 2;
  // On 25 rows, 5 lines asked for at row 20 move up to 17: the frame ends at row 23 and the shadow
  // has row 24. The lower bound is applied last, so a window that is too tall starts at row 1 and
  // runs off the bottom.
  if (y + line_count + 3 >= s.screen_rows) y = s.screen_rows - line_count - 3;
  if (y < 1) y = 1;
  if (x + cw + 8 >= s.screen_cols) x = s.screen_cols - cw - 8;
  if (x < 0) x = 0;
  return MenuWindow{static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(cw + 6),
                    static_cast<int16_t>(line_count + 2), static_cast<int16_t>(line_count)};
}

}  // namespace

void compute_opening_directions(Launcher& k) {
  // Exactly half still opens right: column 40 of 80 does, column 41 opens left.
  k.screen.opens_right = k.settings.locate_col > k.screen.screen_cols / 2 ? 0 : 1;
  k.screen.opens_down = k.settings.locate_row > k.screen.screen_rows / 2 ? 0 : 1;
}

MenuWindow menu_window_geometry(const Launcher& k, int menu, int x, int y) {
  int line_count = 0, longest = 0;
  for (int i = 0; i < k.table.item_count; ++i) {
    const MenuItem& item = k.table.items[static_cast<size_t>(i)];
    if (item.menu_no != menu) continue;
    ++line_count;
    if (static_cast<int>(item.caption.size()) > longest) longest = static_cast<int>(item.caption.size());
  }
  return place_window(k, menu, x, y, line_count, longest);
}

bool draw_menu_window(Launcher& k, int menu, int x, int y, LineCheck check) {
  k.screen.cursor_line = -1;
  MenuWindow w = menu_window_geometry(k, menu, x, y);
  // On 25 rows 21 lines pass and 22 fail. The test precedes the storing of w, so a refused window
  // leaves the earlier geometry in place.
  if (w.line_count + 3 >= k.screen.screen_rows && check == LineCheck::kFailWhenTooMany) {
    fail_too_many_lines(k);
    return false;
  }
  k.screen.window = w;
  // Without colours the bar is told apart by reverse video alone.
  k.platform.set_choice_attr(static_cast<uint8_t>(k.settings.attr_cursor & 0xff));
  const int cw = w.width - 6;
  put_text(k, w.left, w.top, frame_row(texts::kTopLeft, texts::kTopRight, cw));
  int row = w.top + 1;
  for (int i = 0; i < k.table.item_count; ++i) {
    MenuItem& item = k.table.items[static_cast<size_t>(i)];
    if (item.menu_no != menu) continue;
    put_text(k, w.left, row, item.id == 0 ? frame_row(texts::kTeeLeft, texts::kTeeRight, cw) : item_row(k, item, cw));
    if (item.id < 0) {
      item.pos_y = static_cast<int16_t>(row);
      // Opening right, this is the column of the window's own right border, which the child's left
      // border then covers.
      item.pos_x = static_cast<int16_t>(k.screen.opens_right ? w.left + cw + 4 : w.left - 2);
    }
    ++row;
  }
  if (!k.settings.shadow) {
    put_text(k, w.left, row, frame_row(texts::kBottomLeft, texts::kBottomRight, cw));
    return true;
  }
  // With a shadow, a blank bordered row stands in place of the bottom frame and the corner moves
  // one row down. The shadow comes last because it overwrites the outer cell of the right border.
  put_text(k, w.left, row, texts::kVertical + std::string(static_cast<size_t>(cw + 2), ' ') + texts::kVertical);
  put_text(k, w.left, row + 1, texts::kBottomLeft);
  draw_window_shadow(k, w.left, w.top, w.width, w.height);
  return true;
}

void draw_window_shadow(Launcher& k, int left, int top, int width, int height) {
  for (int row = top + 1; row <= top + height - 1; ++row)
    put_attr_text(k, left + width - 1, row, " ", k.settings.attr_shadow);
  put_attr_text(k, left + 2, top + height, "|", k.settings.attr_normal);
  // Keeps width - 3 from going negative, which the cast would turn into a huge length.
  if (width > 3)
    put_attr_text(k, left + 3, top + height, std::string(static_cast<size_t>(width - 3), ' '), k.settings.attr_shadow);
}

void draw_item_bar(Launcher& k, int line, int16_t attr) {
  const ScreenState& s = k.screen;
  // The caption comes from current_menu but the position from window, so both must belong to the
  // same menu.
  const int index = item_index_of_line(k.table, s.current_menu, line);
  if (index < 0) return;
  const MenuItem& item = k.table.items[static_cast<size_t>(index)];
  int col = s.window.left + (s.opens_right ? 2 : 4);
  put_attr_text(k, col, s.window.top + 1 + line, padded(item.caption, s.window.width - 6), attr);
}

}  // namespace karvel

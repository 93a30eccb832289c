#include "launcher/screen/menu_window.h"
#include "launcher/state/menu_lines.h"

#include <string>

#include "launcher/state/texts.h"
#include "launcher/screen/screen.h"
#include "launcher/screen/sjis.h"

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

// "┌───┐", "├───┤" and "└───┘" of a window with caption field cw; a marker,
// when given, takes the place of the last line piece.
std::string frame_row(const char* left, const char* right, int cw, const char* marker = nullptr) {
  return left + repeated(texts::kHorizontal, cw / 2 + (marker ? 0 : 1)) + (marker ? marker : "") + right;
}

// The caption in a field of cw bytes; one too long for it is cut on a
// character boundary and ends in the ellipsis.
std::string caption_field(std::string_view caption, int cw) {
  if (static_cast<int>(caption.size()) <= cw) return padded(caption, cw);
  if (cw < 2) return std::string(static_cast<size_t>(cw), ' ');
  return padded(std::string(sjis_cut(caption, static_cast<size_t>(cw - 2))) + texts::kEllipsis, cw);
}

const char* marker_of(const Launcher& k, const MenuItem& item) {
  if (item.id < 0) return k.screen.opens_right ? texts::kSubmenuRight : texts::kSubmenuLeft;
  return item.check_mode != 0 ? texts::kCheckMark : texts::kNoMarker;
}

std::string item_row(const Launcher& k, const MenuItem& item, int cw) {
  std::string marker = marker_of(k, item);
  std::string field = caption_field(item.caption, cw);
  return texts::kVertical + (k.screen.opens_right ? field + marker : marker + field) + texts::kVertical;
}

// The lines a window shows: every line while the rows from 1 down to
// screen_rows - 2 hold them with both borders, else as many as they hold
// (at least one, clipped, on a screen too small even for that).
int shown_lines_of(const ScreenState& s, int line_count) {
  const int room = s.screen_rows - 4;
  if (line_count <= room) return line_count;
  return room < 1 ? 1 : room;
}

// Not even a window of one line fits: fewer than 5 rows (4 for a menu without lines).
bool no_window_fits(const ScreenState& s, int line_count) {
  return (line_count < 1 ? line_count : 1) + 3 >= s.screen_rows;
}

// The widest caption field whose window still ends on column screen_cols - 3.
int widest_field(const ScreenState& s) {
  const int widest = s.screen_cols - 8;
  return widest < 0 ? 0 : widest - widest % 2;
}

// Where the window of a menu with these lines stands, after every clamp,
// and which of its lines it shows from `first` on.
MenuWindow place_window(const Launcher& k, int menu, int x, int y, int line_count, int longest, int first) {
  const ScreenState& s = k.screen;
  const int asked_x = x, asked_y = y;
  const int shown = shown_lines_of(s, line_count);
  if (longest > widest_field(s)) longest = widest_field(s);
  if (menu > 0 && !s.opens_right) {
    x -= longest + 2;
    if (x % 2 != 0) x += x > 0 ? -1 : 1;
  }
  if (menu > 0 && !s.opens_down) y -= shown + 1;
  int cw = longest + longest % 2;
  if (y + shown + 3 >= s.screen_rows) y = s.screen_rows - shown - 3;
  if (y < 1) y = 1;
  if (x + cw + 8 >= s.screen_cols) x = s.screen_cols - cw - 8;
  if (x < 0) x = 0;
  if (first > line_count - shown) first = line_count - shown;
  if (first < 0) first = 0;
  return MenuWindow{static_cast<int16_t>(x),         static_cast<int16_t>(y),
                    static_cast<int16_t>(cw + 6),    static_cast<int16_t>(shown + 2),
                    static_cast<int16_t>(line_count), static_cast<int16_t>(first),
                    static_cast<int16_t>(shown),     static_cast<int16_t>(asked_x),
                    static_cast<int16_t>(asked_y)};
}

// The row on which a line shows, or would show once scrolled into view.
int row_of_line(const MenuWindow& w, int line) {
  if (line < w.first_line) line = w.first_line;
  if (line > w.first_line + w.shown_lines - 1) line = w.first_line + w.shown_lines - 1;
  return w.top + 1 + line - w.first_line;
}

bool in_view(const MenuWindow& w, int line) { return line >= w.first_line && line < w.first_line + w.shown_lines; }

}  // namespace

void compute_opening_directions(Launcher& k) {
  k.screen.opens_right = k.settings.locate_col <= k.screen.screen_cols / 2;
  k.screen.opens_down = k.settings.locate_row <= k.screen.screen_rows / 2;
}

MenuWindow menu_window_geometry(const Launcher& k, int menu, int x, int y) {
  int line_count = 0, longest = 0;
  for (int i = 0; i < k.table.item_count; ++i) {
    const MenuItem& item = k.table.items[static_cast<size_t>(i)];
    if (item.menu_no != menu) continue;
    ++line_count;
    if (static_cast<int>(item.caption.size()) > longest) longest = static_cast<int>(item.caption.size());
  }
  return place_window(k, menu, x, y, line_count, longest, k.screen.view_first.first_of(menu));
}

bool draw_menu_window(Launcher& k, int menu, int x, int y, LineCheck check) {
  k.screen.cursor_line = -1;
  MenuWindow w = menu_window_geometry(k, menu, x, y);
  if (check == LineCheck::kFailWhenTooMany && no_window_fits(k.screen, w.line_count)) return false;
  k.screen.window = w;
  k.screen.view_first.set(menu, w.first_line);
  // Without colours the bar is told apart by reverse video alone.
  k.platform.set_choice_attr(static_cast<uint8_t>(k.settings.attr_cursor & 0xff));
  const int cw = w.width - 6;
  const bool hidden_above = w.first_line > 0;
  const bool hidden_below = w.first_line + w.shown_lines < w.line_count;
  put_text(k, w.left, w.top, frame_row(texts::kTopLeft, texts::kTopRight, cw, hidden_above ? texts::kMoreAbove : nullptr));
  int line = 0;
  for (int i = 0; i < k.table.item_count; ++i) {
    MenuItem& item = k.table.items[static_cast<size_t>(i)];
    if (item.menu_no != menu) continue;
    const int row = row_of_line(w, line);
    if (in_view(w, line))
      put_text(k, w.left, row, item.id == 0 ? frame_row(texts::kTeeLeft, texts::kTeeRight, cw) : item_row(k, item, cw));
    if (item.id < 0) {
      item.pos_y = static_cast<int16_t>(row);
      item.pos_x = static_cast<int16_t>(k.screen.opens_right ? w.left + cw + 4 : w.left - 2);
    }
    ++line;
  }
  const int row = w.top + 1 + w.shown_lines;
  const char* below = hidden_below ? texts::kMoreBelow : nullptr;
  if (!k.settings.shadow) {
    put_text(k, w.left, row, frame_row(texts::kBottomLeft, texts::kBottomRight, cw, below));
    return true;
  }
  const std::string blank(static_cast<size_t>(below ? cw : cw + 2), ' ');
  put_text(k, w.left, row, texts::kVertical + blank + (below ? below : "") + texts::kVertical);
  put_text(k, w.left, row + 1, texts::kBottomLeft);
  draw_window_shadow(k, w.left, w.top, w.width, w.height);
  return true;
}

bool scroll_current_window(Launcher& k, int first) {
  const MenuWindow w = k.screen.window;
  if (first > w.line_count - w.shown_lines) first = w.line_count - w.shown_lines;
  if (first < 0) first = 0;
  if (first == w.first_line) return false;
  const int16_t bar = k.screen.cursor_line;
  k.screen.view_first.set(k.screen.current_menu, static_cast<int16_t>(first));
  draw_menu_window(k, k.screen.current_menu, w.asked_x, w.asked_y, LineCheck::kClip);
  k.screen.cursor_line = bar;
  if (bar >= 0) draw_item_bar(k, bar, k.settings.attr_cursor);
  return true;
}

bool show_line_in_view(Launcher& k, int line) {
  const MenuWindow& w = k.screen.window;
  if (line < 0 || line >= w.line_count || in_view(w, line)) return false;
  return scroll_current_window(k, line < w.first_line ? line : line - w.shown_lines + 1);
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
  const int index = item_index_of_line(k.table, s.current_menu, line);
  if (index < 0 || !in_view(s.window, line)) return;
  const MenuItem& item = k.table.items[static_cast<size_t>(index)];
  int col = s.window.left + (s.opens_right ? 2 : 4);
  put_attr_text(k, col, row_of_line(s.window, line), caption_field(item.caption, s.window.width - 6), attr);
}

}  // namespace karvel

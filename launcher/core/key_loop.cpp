#include "launcher/core/key_loop.h"

#include <iterator>
#include <vector>

#include "launcher/core/countdown.h"
#include "launcher/core/default_item.h"
#include "launcher/core/exit_prompt.h"
#include "launcher/core/mouse.h"
#include "launcher/core/outcome.h"
#include "launcher/core/repaint.h"
#include "launcher/screen/clock.h"
#include "launcher/screen/info_box.h"
#include "launcher/screen/menu_window.h"
#include "launcher/screen/wallpaper.h"
#include "launcher/state/menu_lines.h"
#include "launcher/state/texts.h"
#include "launcher/timers/schedule.h"

namespace karvel {

namespace {

const MenuItem& item(const Launcher& k, int index) { return k.table.items[static_cast<size_t>(index)]; }

// A plain key is one byte, at most 00FF, so the two ranges cannot meet.
bool is_extended(uint16_t key) { return key >= 0xff00; }

int line_count(const Launcher& k) { return k.screen.window.line_count; }

void restore_bar(Launcher& k) {
  if (k.screen.cursor_line >= 0) draw_item_bar(k, k.screen.cursor_line, k.settings.attr_normal);
}

bool is_separator_line(const Launcher& k, int line) { return item(k, item_at_line(k, line)).id == 0; }

// The bar onto line, the view scrolled so that it shows.
int put_bar_on(Launcher& k, int line) {
  k.screen.cursor_line = static_cast<int16_t>(line);
  show_line_in_view(k, line);
  draw_item_bar(k, line, k.settings.attr_cursor);
  return kNoDecision;
}

// Up and Down: one step, one more over a separator; both wrap, so the
// cursor never leaves the window's lines.
int move_cursor(Launcher& k, int step) {
  restore_bar(k);
  const int n = line_count(k);
  if (n == 0) {
    k.screen.cursor_line = -1;
    return kNoDecision;
  }
  auto next = [&](int line) {
    if (step < 0) return line <= 0 ? n - 1 : line - 1;
    return line >= n - 1 ? 0 : line + 1;
  };
  int line = next(k.screen.cursor_line);
  if (is_separator_line(k, line)) line = next(line);
  return put_bar_on(k, line);
}

// The first line from `line` on in direction step that is not a separator,
// else the first one the other way; -1 when every line is one.
int item_line_near(const Launcher& k, int line, int step) {
  const int n = line_count(k);
  line = line < 0 ? 0 : line >= n ? n - 1 : line;
  for (int s : {step, -step})
    for (int l = line; l >= 0 && l < n; l += s)
      if (!is_separator_line(k, l)) return l;
  return -1;
}

// Home and End: the first and the last line; Page Up and Page Down: a view
// further, the view moving with the bar.
int jump_cursor(Launcher& k, uint16_t key) {
  const MenuWindow& w = k.screen.window;
  const int n = line_count(k), page = w.shown_lines, bar = k.screen.cursor_line;
  int line = 0, step = 1;
  if (key == kEnd) line = n - 1, step = -1;
  if (key == kPageDown) line = bar < 0 ? page - 1 : bar + page;
  if (key == kPageUp) line = bar < 0 ? 0 : bar - page, step = -1;
  line = item_line_near(k, line, step);
  if (line < 0) return kNoDecision;
  restore_bar(k);
  if (bar >= 0 && (key == kPageDown || key == kPageUp)) {
    k.screen.cursor_line = -1;  // the bar is drawn anew below, where it lands
    scroll_current_window(k, w.first_line + line - bar);
  }
  return put_bar_on(k, line);
}

// The wheel over a window that shows all its lines moves the bar as the
// arrows do; over a view it scrolls the view, the bar kept inside it.
int wheel(Launcher& k, int step) {
  const MenuWindow& w = k.screen.window;
  if (w.shown_lines >= w.line_count) return move_cursor(k, step);
  scroll_view_by(k, step);
  return kNoDecision;
}

int open_submenu(Launcher& k, int index) {
  const MenuItem& it = item(k, index);
  // An opener out of view is scrolled into it first, so that its submenu
  // opens beside it.
  if (it.menu_no == k.screen.current_menu) show_line_in_view(k, line_in_menu(k, it.menu_no, index));
  k.screen.current_menu = static_cast<int16_t>(-it.id);
  k.screen.view_first.forget(k.screen.current_menu);
  if (open_menu_window(k, k.screen.current_menu, it.pos_x, it.pos_y)) highlight_default_line(k);
  return kNoDecision;
}

// Hotkeys, accelerators and Enter all end here.
int choose_item(Launcher& k, int index) {
  k.outcome.chosen_index = index;
  if (item(k, index).id < 0) return open_submenu(k, index);
  return item_result(k, index);
}

// The first item that the key picks: an accelerator in any menu, a hotkey
// in the current one.
int find_item(const Launcher& k, uint16_t key) {
  for (int i = 0; i < k.table.item_count; ++i) {
    const MenuItem& it = item(k, i);
    // Compared as unsigned 16 bits: in a signed field, codes from FF00 on would read as negative
    // and match no key.
    bool match = is_extended(key) ? static_cast<uint16_t>(it.accel_key) == key
                                  : it.menu_no == k.screen.current_menu && it.hotkey == key;
    if (match) return i;
  }
  return -1;
}

int pick_by_key(Launcher& k, uint16_t key) {
  int index = find_item(k, key);
  if (index < 0) return kNoDecision;
  // Only after a match, so that a key that picks nothing leaves the bar standing.
  restore_bar(k);
  return choose_item(k, index);
}

// Reads one key code: a byte, or 00 and the scan code.
uint16_t read_key_code(Launcher& k) {
  uint8_t b = k.platform.read_key_byte();
  if (b != 0) return b;
  // 00 followed by 48 gives FF48, which is kUp.
  return static_cast<uint16_t>(0xff00 + k.platform.read_key_byte());
}

// Until the clock's next second, so that it changes every second.
int ms_to_next_second(Launcher& k) { return 1000 - k.platform.local_time().millisecond; }

// The wheel moves the bar or the view; a click acts on the line under it.
int handle_event(Launcher& k, const platform::InputEvent& e) {
  using Kind = platform::InputEvent::Kind;
  switch (e.kind) {
    case Kind::kScreenChanged: repaint_screen(k); return kNoDecision;
    case Kind::kClick: return click_at(k, e.col, e.row);
    case Kind::kWheelUp: return wheel(k, -1);
    case Kind::kWheelDown: return wheel(k, +1);
    default: return kNoDecision;
  }
}

// What the decision's key was: Enter or the arrow that acts as Enter, a
// hotkey, an accelerator.
const char* chosen_by(uint16_t key) {
  // The key comes here as read, before handle_key swaps the arrows for windows that open to the
  // left, so either arrow may have acted as Enter.
  if (key == kEnter || key == kLeft || key == kRight) return kByKey;
  return is_extended(key) ? kByAccelerator : kByHotkey;
}

// Keys and the mouse give a running countdown's start time up; a new size
// and Ctrl-L only paint.
bool gives_countdown_up(const platform::InputEvent& e) {
  return e.kind != platform::InputEvent::Kind::kScreenChanged;
}

}  // namespace

StartTimeDue clock_tick(Launcher& k) {
  const platform::LocalTime t = k.platform.local_time();
  draw_clock(k, t);
  return start_time_due(k, t);
}

bool open_menu_window(Launcher& k, int menu, int x, int y, LineCheck check) {
  if (draw_menu_window(k, menu, x, y, check)) return true;
  k.platform.console().text(texts::kTooManyLines);
  k.platform.console().flush();
  k.platform.read_key_byte();
  k.fatal = true;
  return false;
}

int run_key_loop(Launcher& k) {
  int result = kNoDecision;
  while (result == kNoDecision) {
    platform::InputEvent event = k.platform.take_event();
    if (event.kind != platform::InputEvent::Kind::kNone) {
      if (gives_countdown_up(event)) cancel_countdown(k);
      result = handle_event(k, event);
      if (result != kNoDecision) note_choice(k, result, kByMouse);
    } else if (k.platform.key_waiting()) {
      uint16_t key = read_key_code(k);
      if (key != kCtrlL) cancel_countdown(k);
      result = handle_key(k, key);
      if (result != kNoDecision) note_choice(k, result, chosen_by(key));
      if (result == 0 && !is_extended(key) && k.settings.exitprompt && !k.fatal) result = exit_prompt(k);
    } else if (const StartTimeDue due = clock_tick(k); due != StartTimeDue::kNo) {
      result = k.schedule.next_start_item;
      note_choice(k, result, due == StartTimeDue::kLate ? kByTimerLate : kByTimer);
    } else {
      show_countdown(k);
      k.platform.wait_for_key(ms_to_next_second(k));
    }
    if (k.fatal) return kRunFailed;
    show_waiting_cursor(k);
    k.platform.flush_screen();
  }
  return result;
}

void show_waiting_cursor(Launcher& k) {
  const ScreenState& s = k.screen;
  switch (k.cursor_mode) {
    case CursorMode::kParked: return;
    case CursorMode::kHidden: k.platform.set_waiting_cursor(-1, -1, false); return;
    case CursorMode::kBar: {
      const int line = s.cursor_line >= 0 ? s.cursor_line - s.window.first_line : 0;
      k.platform.set_waiting_cursor(s.window.left + (s.opens_right ? 2 : 4), s.window.top + 1 + line, true);
      return;
    }
  }
}

int choose_highlighted(Launcher& k) {
  if (k.screen.cursor_line < 0) return kNoDecision;
  draw_item_bar(k, k.screen.cursor_line, k.settings.attr_normal);
  return choose_item(k, item_at_line(k, k.screen.cursor_line));
}

int close_submenu(Launcher& k, uint16_t key) {
  restore_bar(k);
  MenuLine back{0, -1};
  if (!k.settings.escape2top || key == kLeft) {
    const MenuWindow& w = k.screen.window;
    repaint_wallpaper_rect(k, w.left, w.top, w.height, w.width);
    back = parent_menu(k, k.screen.current_menu);
  } else {
    paint_wallpaper(k);
  }
  k.screen.current_menu = static_cast<int16_t>(back.menu);
  forget_closed_views(k);
  draw_info_box(k);
  redraw_open_menus(k, k.screen.current_menu);
  if (k.fatal) return kRunFailed;
  k.screen.cursor_line = static_cast<int16_t>(back.line);
  if (back.line >= 0) put_bar_on(k, back.line);
  return kNoDecision;
}

int handle_key(Launcher& k, uint16_t key) {
  if (key >= 'a' && key <= 'z') key = static_cast<uint16_t>(key - 32);
  if (!k.screen.opens_right && (key == kLeft || key == kRight)) key = key == kLeft ? kRight : kLeft;
  const bool in_top_menu = k.screen.current_menu == 0;
  switch (key) {
    case kEscape: return in_top_menu ? 0 : close_submenu(k, key);
    case kLeft: return in_top_menu ? kNoDecision : close_submenu(k, key);
    case kEnter: return choose_highlighted(k);
    case kRight: return item(k, item_at_line(k, k.screen.cursor_line)).id > 0 ? kNoDecision : choose_highlighted(k);
    case kDown: return move_cursor(k, +1);
    case kUp: return move_cursor(k, -1);
    case 0: return kNoDecision;
    case kCtrlC: return 0;
    case kCtrlL: repaint_screen(k); return kNoDecision;
    case kHome:
    case kEnd:
    case kPageUp:
    case kPageDown: return find_item(k, key) >= 0 ? pick_by_key(k, key) : jump_cursor(k, key);
    default: return pick_by_key(k, key);
  }
}

int item_at_line(const Launcher& k, int line) {
  const int index = item_index_of_line(k.table, k.screen.current_menu, line);
  return index < 0 ? k.table.item_count : index;
}

int line_in_menu(const Launcher& k, int menu, int index) { return line_of_item(k.table, menu, index); }

MenuLine parent_menu(const Launcher& k, int menu) {
  for (int i = 0; i < k.table.item_count; ++i)
    if (item(k, i).id == -menu) return {item(k, i).menu_no, line_in_menu(k, item(k, i).menu_no, i)};
  return {0, -1};
}

Origin submenu_origin(const Launcher& k, int menu) {
  // Settled first, because a separator's id 0 would match -menu here.
  if (menu == 0) return {k.settings.locate_col, k.settings.locate_row};
  for (int i = k.table.item_count - 1; i >= 0; --i)
    if (item(k, i).id == -menu) return {item(k, i).pos_x, item(k, i).pos_y};
  return {0, 0};
}

// It stops at the first menu met twice (submenus that open each other) and
// always ends with the top menu.
std::vector<int> open_menu_chain(const Launcher& k, int menu) {
  std::vector<int> chain{menu};
  // Menu 5 opened from 3, itself in the top menu, gives 5, 3, 0. If 2 and 4 open each other, the
  // chain from 2 is 2, 4, then the 0 added below.
  while (chain.back() != 0 && chain.size() <= static_cast<size_t>(kMaxItems)) {
    int parent = parent_menu(k, chain.back()).menu;
    bool seen = false;
    for (int m : chain) seen = seen || m == parent;
    if (seen) break;
    chain.push_back(parent);
  }
  if (chain.back() != 0) chain.push_back(0);
  return chain;
}

void redraw_open_menus(Launcher& k, int menu, LineCheck check) {
  const std::vector<int> chain = open_menu_chain(k, menu);
  for (auto m = chain.rbegin(); m != chain.rend(); ++m) {
    Origin o = submenu_origin(k, *m);
    if (!open_menu_window(k, *m, o.x, o.y, check)) return;
  }
}

void scroll_view_by(Launcher& k, int lines) {
  const MenuWindow& w = k.screen.window;
  if (!scroll_current_window(k, w.first_line + lines)) return;
  const int bar = k.screen.cursor_line;
  if (bar < 0 || (bar >= w.first_line && bar < w.first_line + w.shown_lines)) return;
  const int edge = bar < w.first_line ? w.first_line : w.first_line + w.shown_lines - 1;
  const int line = item_line_near(k, edge, bar < w.first_line ? 1 : -1);
  restore_bar(k);
  if (line >= 0) put_bar_on(k, line);
}

void keep_openers_in_view(Launcher& k) {
  const std::vector<int> chain = open_menu_chain(k, k.screen.current_menu);
  for (size_t i = 0; i + 1 < chain.size(); ++i) {
    const MenuLine opener = parent_menu(k, chain[i]);
    if (opener.line < 0) continue;
    const Origin o = submenu_origin(k, opener.menu);
    const MenuWindow w = menu_window_geometry(k, opener.menu, o.x, o.y);
    int first = w.first_line;
    if (opener.line < first) first = opener.line;
    if (opener.line >= first + w.shown_lines) first = opener.line - w.shown_lines + 1;
    k.screen.view_first.set(opener.menu, static_cast<int16_t>(first));
  }
}

void forget_closed_views(Launcher& k) {
  const std::vector<int> chain = open_menu_chain(k, k.screen.current_menu);
  std::erase_if(k.screen.view_first.views, [&chain](const MenuViews::View& v) {
    for (int m : chain)
      if (m == v.menu) return false;
    return true;
  });
}

int item_result(const Launcher& k, int index) {
  const MenuItem& it = item(k, index);
  // An item with id 40 gives 41 when its check_mode is 2, otherwise 40.
  return it.id + (it.check_mode == 2 ? 1 : 0);
}

}  // namespace karvel

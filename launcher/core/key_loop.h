// The key loop: moves the selection bar, opens and closes submenus, decides.
#pragma once
#include <cstdint>
#include <vector>

#include "launcher/screen/menu_window.h"
#include "launcher/state/context.h"
#include "launcher/timers/schedule.h"

namespace karvel {

// Key codes: a byte, or FF00 plus the scan code of a key without a character.
inline constexpr uint16_t kEscape = 0x1b;
inline constexpr uint16_t kEnter = 0x0d;
inline constexpr uint16_t kCtrlC = 0x03;
inline constexpr uint16_t kUp = 0xff48;
inline constexpr uint16_t kDown = 0xff50;
inline constexpr uint16_t kLeft = 0xff4b;
inline constexpr uint16_t kRight = 0xff4d;
inline constexpr uint16_t kHome = 0xff47;
inline constexpr uint16_t kEnd = 0xff4f;
inline constexpr uint16_t kPageUp = 0xff49;
inline constexpr uint16_t kPageDown = 0xff51;
// Repaints everything, for a screen another program scribbled on; no key of
// the menus uses it.
inline constexpr uint16_t kCtrlL = 0x0c;

// No decision yet; the loop goes on.
inline constexpr int kNoDecision = 999;
// The result when the run must end with exit code 255.
inline constexpr int kRunFailed = 255;

struct MenuLine {
  int menu;
  int line;  // -1 for none
};

struct Origin {
  int x, y;
};

// Runs until a decision: 0 quit, an item's number, or next_start_item.
int run_key_loop(Launcher& k);
// Where the cursor stands while the menu waits, as the user chose: on the
// first caption cell of the highlighted line (of the window's first line
// when none is), hidden, or parked. Called after every drawing.
void show_waiting_cursor(Launcher& k);
int handle_key(Launcher& k, uint16_t key);
int item_at_line(const Launcher& k, int line);
int line_in_menu(const Launcher& k, int menu, int index);
MenuLine parent_menu(const Launcher& k, int menu);
Origin submenu_origin(const Launcher& k, int menu);
// The open menus from menu up to the top menu: menu first, 0 last.
std::vector<int> open_menu_chain(const Launcher& k, int menu);
// One idle pass's clock step: draws the clock and answers whether the next
// start time has come, and whether on time or late.
StartTimeDue clock_tick(Launcher& k);
// Draws the window of menu at (x, y). A window with more lines than the
// screen holds ends the run: the message, one key read, k.fatal set; false.
bool open_menu_window(Launcher& k, int menu, int x, int y, LineCheck check = LineCheck::kFailWhenTooMany);
void redraw_open_menus(Launcher& k, int menu, LineCheck check = LineCheck::kFailWhenTooMany);
int item_result(const Launcher& k, int index);
// The current window's view moved by lines (the wheel, a click on a
// marker); a bar it leaves behind moves to the nearest line in view.
void scroll_view_by(Launcher& k, int lines);
// Each open window's view moved, by as little as it takes, to show the
// line that opened the window above it: for a layout at a new size.
void keep_openers_in_view(Launcher& k);
// The views of menus no longer open are dropped: opened again, they start
// from their first line.
void forget_closed_views(Launcher& k);
// Escape or Left in a submenu: the window closes, the opener is highlighted.
int close_submenu(Launcher& k, uint16_t key);
// Enter: the highlighted line is chosen.
int choose_highlighted(Launcher& k);

}  // namespace karvel

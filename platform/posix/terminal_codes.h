// The shortest control sequences that take the terminal from the state it is
// known to be in to the one wanted: cursor moves and graphic renditions. Every
// byte saved here is saved on each key press over a slow line.
#pragma once
#include <string>

namespace platform {

// The rendition as far as this program sets it.
struct Pen {
  int fg = -1;           // 30-37 or 90-97; -1 the terminal's default
  int bg = -1;           // 40-47; -1 the terminal's default
  bool blink = false;    // SGR 5
  bool reverse = false;  // SGR 7: the terminal shows fg as the background and bg as the text
  bool operator==(const Pen&) const = default;
};

// SGR from `from` (null: not known, so a reset comes first) to `to`: the
// parameters that differ, or a reset and what is not the default, whichever
// is shorter. Empty when nothing differs.
std::string sgr_change(const Pen* from, const Pen& to);

// The cursor from (from_col, from_row) to (col, row), all from 0: a position
// (CUP, with the parameters that are 1 left out), or a step along the row
// (CR, BS, CUF, CUB, CHA) and one up or down the column (CUU, CUD, VPA),
// whichever is shorter. from_col -1: the row is known but not the column;
// from_row -1: nothing is known. Never a line feed, whose meaning depends on
// the terminal's output modes.
std::string cursor_move(int from_col, int from_row, int col, int row);

}  // namespace platform

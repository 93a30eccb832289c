// CP932 cells to terminal output: positions, colours and glyphs, emitted
// only where the terminal's state differs from what is wanted.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/cell_width.h"

namespace platform {

// How one CP932 character is shown: its bytes in the terminal's character
// set and how many cells they take there.
struct Glyph {
  std::string bytes;   // in the terminal's character set
  std::string filler;  // follows a one-cell glyph of a two-cell character
  int cells = 1;       // cells the bytes and filler take together
};

// The PC attribute as SGR: foreground bits 0-2 in PC order to 30-37, bit 3
// to 90-97, background bits 4-6 to 40-47, bit 7 to blink.
std::string sgr_for(uint8_t attr);

class TerminalScreen {
 public:
  // cols and rows: the terminal's size, where every write is clipped.
  TerminalScreen(int cols, int rows, const char* charset);
  ~TerminalScreen();
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  // Whether the terminal draws East Asian ambiguous characters (box
  // drawing, Greek) two cells wide.
  void set_ambiguous_wide(bool wide) { ambiguous_wide_ = wide; glyphs_.clear(); }
  void put(int col, int row, const char* text, size_t length, uint8_t attr);
  void set_cursor(int col, int row);
  // What to send now: the changes since the last call, and the cursor back
  // where set_cursor put it. Empty when nothing changed.
  std::string take_output();
  // The terminal's colour, cursor and content are unknown (a command wrote).
  void forget();

  const Glyph& glyph_of(uint16_t code);  // code: a byte, or lead << 8 | trail

 private:
  struct Cell {
    int32_t content = -1;  // -1 unknown; byte, or 0x10000|code and 0x20000|code for the halves
    uint8_t attr = 0;
  };
  void draw(int col, int row, uint16_t code, int cells, uint8_t attr);
  void move_to(int col, int row);
  void use_attr(uint8_t attr);
  Cell& at(int col, int row) { return cells_[static_cast<size_t>(row * cols_ + col)]; }
  void unhook_neighbours(int col, int row);

  int cols_, rows_;
  std::string charset_;  // the terminal's character set
  void* to_charset_;  // iconv CP932 -> terminal charset
  void* to_ucs4_;     // iconv CP932 -> UCS-4, for the width of a glyph
  bool ambiguous_wide_ = false;
  std::vector<Cell> cells_;
  std::unordered_map<uint16_t, Glyph> glyphs_;
  std::string out_;
  int cur_col_ = -1, cur_row_ = -1;  // the terminal's cursor, -1 unknown
  int attr_ = -1;                     // the terminal's colours, -1 unknown
  int want_col_ = 0, want_row_ = 0;   // where set_cursor put it
};

}  // namespace platform

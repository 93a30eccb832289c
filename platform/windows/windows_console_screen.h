// CP932 cells to console cells: the grid holds the bytes as written, each row
// is composed into UTF-16 console cells (pairs, widths and fillers decided per
// row) and only what differs from the console is handed out for writing.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// One console cell as WriteConsoleOutputW takes it.
struct ConsoleCell {
  wchar_t ch = L' ';
  uint16_t attr = 0x07;  // the PC attribute, with the console's lead/trail flags
  bool operator==(const ConsoleCell& o) const { return ch == o.ch && attr == o.attr; }
};

// A run of cells to write at (col, row) of the window.
struct ConsoleWrite {
  int col = 0, row = 0;
  std::vector<ConsoleCell> cells;
};

class WindowsConsoleScreen {
 public:
  // cols and rows: the console window, where every write is clipped. wine:
  // the console is wine's, whose terminal backend needs two work-arounds.
  WindowsConsoleScreen(int cols, int rows, bool wine);

  // Whether the console's font draws East Asian ambiguous characters (box
  // drawing, Greek) two cells wide.
  void set_ambiguous_wide(bool wide) { ambiguous_wide_ = wide; }
  void put(int col, int row, const char* text, size_t length, uint8_t attr);
  void set_cursor(int col, int row) { want_col_ = col, want_row_ = row; }
  int cursor_col() const { return want_col_; }
  int cursor_row() const { return want_row_; }
  // What to write now, in order: the changed part of every changed row.
  std::vector<ConsoleWrite> take_writes();
  // The console's content is unknown (a command wrote to it): only what is
  // written from now on is shown again.
  void forget();

  // The cells a row shows; a cell never written holds ch 0.
  std::vector<ConsoleCell> compose_row(int row) const;

 private:
  // A cell as written. A double-byte character written whole keeps its code
  // in both halves, so that a half later overwritten leaves the other half
  // as a terminal shows it.
  struct ByteCell {
    int16_t byte = -1;   // -1: never written
    uint8_t attr = 0;
    uint8_t half = 0;    // 0 a byte of its own, 1 first half, 2 second half
    uint16_t code = 0;   // the double-byte character, in both halves
  };
  ConsoleCell orphan_half(const ByteCell& cell) const;
  void add_writes(int row, const std::vector<ConsoleCell>& cells, int from, int to, std::vector<ConsoleWrite>& out);

  int cols_, rows_;
  bool wine_;
  bool ambiguous_wide_ = false;
  std::vector<ByteCell> bytes_;
  std::vector<ConsoleCell> shown_;  // what the console holds; ch 0 unknown
  int want_col_ = 0, want_row_ = 0;
};

}  // namespace platform

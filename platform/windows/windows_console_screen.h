// The cell grid's composed rows to console character cells: UTF-16, widths
// and fillers decided per character, and only what differs from the console
// handed out for writing. Which bytes pair up is the grid's rule.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/cell_grid.h"
#include "platform/cluster_codes.h"

namespace platform {

// One console character cell as WriteConsoleOutputW takes it.
struct ConsoleChar {
  wchar_t ch = L' ';
  uint16_t attr = 0x07;  // the PC attribute, with the console's lead/trail flags
  uint16_t code = 0;     // a cell of a cluster code's: written as its text
  bool first = false;    // the code's first cell
  bool operator==(const ConsoleChar& o) const {
    return ch == o.ch && attr == o.attr && code == o.code && first == o.first;
  }
};

// A run of cells to write at (col, row) of the window.
struct ConsoleWrite {
  int col = 0, row = 0;
  std::vector<ConsoleChar> cells;
  // Not empty: a cluster code's text, which only WriteConsoleW shows whole
  // (a cell holds one UTF-16 unit). It is to take the cells; those the
  // console leaves get cells' characters from there on, and a console that
  // goes further has the writes after it (the rest of the row) put right.
  std::wstring text;
};

class WindowsConsoleScreen {
 public:
  // cols and rows: the console window, where every write is clipped; the
  // cells kept are the grid's part of it (kMaxGridCols x kMaxGridRows). wine:
  // the console is wine's, whose terminal backend needs two work-arounds.
  WindowsConsoleScreen(int cols, int rows, bool wine);

  // Whether the console's font draws East Asian ambiguous characters (box
  // drawing, Greek) two cells wide.
  void set_ambiguous_wide(bool wide) {
    if (wide != ambiguous_wide_) grid_.mark_all_changed();
    ambiguous_wide_ = wide;
  }
  // NO_COLOR: every cell grey on black but the choice's, in reverse.
  void set_no_color(bool no_color) {
    if (no_color != no_color_) grid_.mark_all_changed();
    no_color_ = no_color;
  }
  void set_choice_attr(uint8_t attr) {
    if (no_color_ && attr != choice_attr_) grid_.mark_all_changed();
    choice_attr_ = attr;
  }
  // The run's cluster codes (null: none), shown as what they stand for.
  void set_cluster_codes(const ClusterCodes* codes) {
    codes_ = codes;
    texts_.clear();
    grid_.mark_all_changed();
  }
  void put(int col, int row, const char* text, size_t length, uint8_t attr) { grid_.put(col, row, text, length, attr); }
  void put_row_text(int row, const char* text, size_t length, size_t from, size_t count, uint8_t attr) {
    grid_.put_row_text(row, text, length, from, count, attr);
  }
  // Every cell kept blank in 07 (the rest of a larger window is the caller's).
  void erase() { grid_.erase(0x07); }
  void set_cursor(int col, int row) { want_col_ = col, want_row_ = row; }
  int cursor_col() const { return want_col_; }
  int cursor_row() const { return want_row_; }
  // What to write now, in order: the changed part of every changed row.
  std::vector<ConsoleWrite> take_writes();
  // The console's content is unknown (a command wrote to it): only what is
  // written from now on is shown again.
  void forget();
  // A new size: nothing written, the console's content unknown.
  void resize(int cols, int rows);

  // The console characters a row shows; a cell never written holds ch 0.
  std::vector<ConsoleChar> compose_row(int row) const;

 private:
  void add_writes(int row, const std::vector<ConsoleChar>& cells, int from, int to, std::vector<ConsoleWrite>& out);
  void add_cluster_writes(int row, const std::vector<ConsoleChar>& cells, int from, int to,
                          std::vector<ConsoleWrite>& out);
  // The cells of a cluster code from col on; false for a code that is no cluster's.
  bool put_cluster(uint16_t code, uint16_t attr, uint16_t second_attr, int col, std::vector<ConsoleChar>& cells) const;
  const std::wstring& text_of(uint16_t code, const ClusterCodes::Entry& e) const;

  int cols_, rows_;
  bool wine_;
  bool ambiguous_wide_ = false;
  bool no_color_ = false;
  int choice_attr_ = -1;
  uint16_t look_of(uint8_t attr) const { return !no_color_ ? attr : attr == choice_attr_ ? 0x70 : 0x07; }
  CellGrid grid_;
  const ClusterCodes* codes_ = nullptr;
  mutable std::map<uint16_t, std::wstring> texts_;  // each code's UTF-16, composed
  std::vector<ConsoleChar> shown_;  // what the console holds; ch 0 unknown
  int want_col_ = 0, want_row_ = 0;
};

}  // namespace platform

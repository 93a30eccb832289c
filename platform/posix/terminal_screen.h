// The cell grid's composed rows to terminal output: positions, colours and
// glyphs, emitted only where the terminal's state differs from what is
// wanted. Which bytes pair up into one character is the grid's rule.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/cell_grid.h"
#include "platform/cell_width.h"
#include "platform/cluster_codes.h"
#include "platform/posix/terminal_codes.h"

namespace platform {

// How one CP932 character is shown: its bytes in the terminal's character
// set and how many cells they take there.
struct Glyph {
  std::string bytes;   // in the terminal's character set
  std::string filler;  // follows a one-cell glyph of a two-cell character
  int cells = 1;       // cells the bytes and filler take together
  // The terminal may give the bytes another width than cells (a sequence of
  // emoji joined into one that it does not know): the cursor's column after
  // them is not taken for known.
  bool width_unsure = false;
};

// The PC attribute as SGR: foreground bits 0-2 in PC order to 30-37, bit 3
// to 90-97, background bits 4-6 to 40-47, bit 7 to blink; after a reset,
// as it goes to a terminal whose rendition is not known.
std::string sgr_for(uint8_t attr);

class TerminalScreen {
 public:
  // cols and rows: the terminal's size, where every write is clipped; the
  // cells kept are the grid's part of it (kMaxGridCols x kMaxGridRows).
  TerminalScreen(int cols, int rows, const char* charset);
  ~TerminalScreen();
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  // Whether the terminal draws East Asian ambiguous characters (box
  // drawing, Greek) two cells wide: the one place the decision is made.
  void set_ambiguous_wide(bool wide) {
    ambiguous_wide_ = wide;
    width_known_ = true;
    glyphs_.clear();
  }
  // Not known yet: such a character is drawn so that it shows right either
  // way (its filler first, then the glyph over it), so that the answer,
  // whenever it comes, has nothing on the screen to correct.
  void set_ambiguous_width_unknown() { width_known_ = false; }
  bool ambiguous_width_known() const { return width_known_; }
  // No colours at all: the terminal's default ones, and reverse video for
  // cells in the choice attribute.
  void set_no_color(bool no_color) { no_color_ = no_color; attr_ = -1; }
  void set_choice_attr(uint8_t attr);
  // The run's cluster codes: their cells show the text they stand for.
  void set_cluster_codes(const ClusterCodes* codes) {
    codes_ = codes;
    glyphs_.clear();
  }
  void put(int col, int row, const char* text, size_t length, uint8_t attr) { grid_.put(col, row, text, length, attr); }
  void put_row_text(int row, const char* text, size_t length, size_t from, size_t count, uint8_t attr) {
    grid_.put_row_text(row, text, length, from, count, attr);
  }
  // Every cell blank in 07: one erase of the display, not a space a cell.
  void erase();
  void set_cursor(int col, int row);
  // What to send now: the changes since the last call, and the cursor back
  // where set_cursor put it. Empty when nothing changed. With probe_col, the
  // width question goes out too, after the changes (see append_width_probe);
  // *probe_col is where it asked, -1 when no glyph to ask with is shown.
  std::string take_output(int* probe_col = nullptr);
  // The terminal's colour, cursor and content are unknown, and so are the
  // cells (a command wrote over them).
  void forget();
  // The terminal's content is unknown but the cells are right (the screen
  // was scribbled on, or the program was away): all of them are sent again.
  void resend();
  // The same on an erased display: what was written while the program was
  // away (a shell's lines, their scrolling) goes with it.
  void resend_erased();
  // A new size: every cell unknown.
  void resize(int cols, int rows);

  const Glyph& glyph_of(uint16_t code);  // code: a byte, or lead << 8 | trail
  // Cells held (the grid's and what the terminal shows in each), whatever its size.
  size_t cell_count() const { return grid_.cell_count() + shown_.size(); }

 private:
  // What the terminal shows in a column.
  struct Shown {
    int32_t content = -1;  // -1 unknown; a byte, or 0x10000|code and 0x20000|code for a pair's cells
    int16_t look = -1;     // the colours, as look_of gives them
  };
  // What composing the given rows changes, kept to try another order.
  struct ComposeState {
    int cur_col, cur_row, attr;
    Pen pen;
    bool pen_known;
    std::vector<Shown> shown;  // the rows' cells, one after the other
    std::string out;
  };
  ComposeState compose_state(const std::vector<int>& rows) const;
  void set_compose_state(const std::vector<int>& rows, ComposeState&& s);
  void compose_changed_rows();
  void compose_row(int row);
  bool cursor_wanted() const;
  // Appends the width question to the output: a glyph already on the screen
  // written again where it stands, then a cursor position request. The
  // screen looks the same for either width. The answer's column minus
  // probe_col is 2 for a narrow terminal, 3 for a wide one. False (and
  // nothing appended) while no such glyph is on the screen.
  bool append_width_probe(int& probe_col);
  void show(int col, int row, uint16_t code, int cells, uint8_t attr);
  void move_to(int col, int row);
  void use_attr(uint8_t attr);
  int16_t look_of(uint8_t attr) const;
  Shown& shown_at(int col, int row) { return shown_[static_cast<size_t>(row * cols_ + col)]; }

  int cols_, rows_;
  std::string charset_;  // the terminal's character set
  bool utf8_;            // UTF-8: glyphs by the CP932 table
  void* to_charset_ = reinterpret_cast<void*>(-1);  // iconv CP932 -> terminal charset
  void* to_ucs4_ = reinterpret_cast<void*>(-1);     // iconv CP932 -> UCS-4, for the width of a glyph
  bool ambiguous_wide_ = false;
  bool width_known_ = true;
  bool no_color_ = false;
  int choice_attr_ = -1;      // shown in reverse video without colours
  const ClusterCodes* codes_ = nullptr;
  CellGrid grid_;
  std::vector<ScreenChar> row_;  // the row being composed
  std::vector<Shown> shown_;
  std::unordered_map<uint16_t, Glyph> glyphs_;
  std::string out_;
  int cur_col_ = -1, cur_row_ = -1;  // the terminal's cursor, -1 unknown (the column alone, on a known row)
  int attr_ = -1;                     // the look the terminal's rendition shows, -1 unknown
  Pen pen_;                           // the terminal's rendition, when pen_known_
  bool pen_known_ = false;
  int want_col_ = 0, want_row_ = 0;   // where set_cursor put it
};

}  // namespace platform

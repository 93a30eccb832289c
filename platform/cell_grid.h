// The screen as the program wrote it, one grid for every platform: the byte
// and attribute the last write left in each column, which rows changed, and
// the one rule by which two bytes show as one double-byte character. Each
// platform only shows the composed rows it hands out (a terminal encodes
// them, a console writes them as cells, video memory takes them as they are).
//
// The pairing rule: two neighbouring bytes show as one character only where
// they belong together, that is where one write put them there as one
// character, or where both are bytes of the same row text (see put_row_text)
// at their own columns. A half whose partner was overwritten shows as a blank
// in its own colours; it never pairs with a byte of another text.
//
// Portable: no system header, no allocation after a size is set.
//
// The grid holds only the cells that can be drawn: a display of any size
// (a terminal may report 32767 x 32767) costs the same few hundred KiB. The
// launcher draws in 127 columns and kMaxGridRows rows at most; the columns
// up to kMaxGridCols are the POSIX screen's column after the last drawn one
// (where its cursor stands) and the DOS text modes' 160, whose every column
// the DOS screen writes from the grid. What lies past the grid is never
// drawn, only erased, and erasing it is the platform's (a terminal's erase
// of the display, a fill of the console).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

inline constexpr int kMaxGridCols = 160;
// The tallest menu window (256 lines, its frame, its shadow and the row
// kept below it) and the information box's 256 kept lines both fit.
inline constexpr int kMaxGridRows = 260;

// What the program wrote into one column, as it wrote it.
struct WrittenByte {
  int16_t byte = -1;  // -1: nothing written since the grid was sized or forgotten
  uint8_t attr = 0;
};

// What one column shows: the composition of the written bytes by the rule above.
struct ScreenChar {
  enum class Part : uint8_t {
    kUnwritten,  // nothing written: the display keeps what it has there
    kWhole,      // a one-column character; a lone half comes as a space
    kLeftHalf,   // the first column of a two-column character
    kRightHalf,  // its second column (code and attribute repeated)
  };
  uint16_t code = 0;  // a byte, or first << 8 | second for both columns of a pair
  uint8_t attr = 0;
  Part part = Part::kUnwritten;
  bool operator==(const ScreenChar&) const = default;
};

class CellGrid {
 public:
  // cols x rows: the display's size; the grid keeps the part of it within
  // kMaxGridCols x kMaxGridRows.
  CellGrid(int cols, int rows);

  // The columns and rows kept, at most kMaxGridCols and kMaxGridRows.
  int cols() const { return cols_; }
  int rows() const { return rows_; }
  // Cells held, whatever the display's size.
  size_t cell_count() const { return slots_.size(); }

  // length bytes of Shift-JIS text from (col, row) rightwards, every byte
  // with attr. 07, 08, 0A and 0D act on the write position and are never
  // stored; bytes past the right edge are dropped, a line feed below the
  // last row ends the write, and a write that starts outside changes nothing.
  void put(int col, int row, const char* text, size_t length, uint8_t attr);
  // The bytes from .. from + count - 1 of a text that lies along row from
  // column 0 (byte i belongs at column i), written as put writes them. Its
  // bytes are classified from the start of the whole text, so a piece that
  // begins or ends inside a character joins that character's other half
  // where an earlier piece of the same text left it in place.
  void put_row_text(int row, const char* text, size_t length, size_t from, size_t count, uint8_t attr);
  // Every column a written space in attr.
  void erase(uint8_t attr);
  // Nothing written anywhere: the display keeps its own content.
  void forget();
  // A new size (kept within the bounds); nothing written anywhere.
  void resize(int cols, int rows);

  // Rows whose composition may have changed since their flag was cleared.
  bool row_changed(int row) const { return changed_[static_cast<size_t>(row)] != 0; }
  void clear_changed(int row) { changed_[static_cast<size_t>(row)] = 0; }
  void mark_all_changed();

  // The row as it shows, one entry per column; out is resized to cols().
  void compose_row(int row, std::vector<ScreenChar>& out) const;
  // The raw view: what was written into the column, pairs or not.
  WrittenByte written(int col, int row) const;

 private:
  // One column as written, with what the pairing rule needs to know.
  struct Slot {
    int16_t byte = -1;
    uint8_t attr = 0;
    uint8_t half = 0;     // 0 a byte of its own, 1 first byte, 2 second byte of a pair
    uint32_t source = 0;  // which character put it there: one of a write, or a row text's at its places
  };
  void store(int col, int row, unsigned char byte, uint8_t attr, uint8_t half, uint32_t source);
  uint32_t next_write();
  Slot& at(int col, int row) { return slots_[static_cast<size_t>(row * cols_ + col)]; }
  const Slot& at(int col, int row) const { return slots_[static_cast<size_t>(row * cols_ + col)]; }

  int cols_, rows_;
  std::vector<Slot> slots_;
  std::vector<char> changed_;
  uint32_t writes_ = 0;  // characters written, the source of the next one
};

}  // namespace platform

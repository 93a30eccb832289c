// Any sequence of writes, row text pieces, erases, forgets and resizes
// leaves the cell grid consistent: every composed row equals a slow
// composition from the list of writes since the last resize, which finds the
// last write of every column and pairs two bytes only where one write put a
// character's bytes side by side, or where both are bytes of equal row texts
// at their own columns.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/cell_grid.h"
#include "platform/sjis_class.h"
#include "platform/write_position.h"

namespace {

using platform::ScreenChar;
using platform::SjisClass;

// One operation on the grid, kept so that it can be replayed. Only kRowText uses from and count,
// and kErase uses nothing but attr.
struct Record {
  enum Kind { kPut, kRowText, kErase } kind;
  int col, row;
  std::string text;
  size_t from = 0, count = 0;
  uint8_t attr;
};

// Who wrote a column last, as the slow composition sees it.
struct LastWrite {
  int record = -1;  // -1 never written
  // Position of the byte in its record's text; two neighbours from one write pair only when these
  // positions are consecutive.
  size_t index = 0;
  SjisClass cls = SjisClass::kSingle;
  // True for a byte of a row text that stands at the column equal to its position in that text.
  bool placed = false;
  unsigned char byte = 0;
  uint8_t attr = 0;
};

// The slow model the grid is compared with. It holds no cells, only the records in order, and
// works out a row by replaying all of them.
class Reference {
 public:
  Reference(int cols, int rows) : cols_(cols), rows_(rows) {}
  void add(Record r) { records_.push_back(std::move(r)); }

  std::vector<ScreenChar> compose(int row) const {
    std::vector<LastWrite> last(static_cast<size_t>(cols_));
    // Oldest first, so that a later record overwrites what an earlier one left in a column.
    for (size_t n = 0; n < records_.size(); ++n) replay(static_cast<int>(n), row, last);
    std::vector<ScreenChar> out(static_cast<size_t>(cols_));
    for (int c = 0; c < cols_; ++c) {
      const LastWrite& w = last[static_cast<size_t>(c)];
      if (w.record < 0) continue;
      out[static_cast<size_t>(c)] = {w.byte, w.attr, ScreenChar::Part::kWhole};
      if (w.cls == SjisClass::kSingle || w.cls == SjisClass::kNone) continue;
      // Half of a two-byte character shows as a blank unless its partner is found below. This
      // covers a second byte on its own and a first byte in the last column.
      out[static_cast<size_t>(c)].code = ' ';
      if (w.cls != SjisClass::kFirst || c + 1 >= cols_) continue;
      const LastWrite& n = last[static_cast<size_t>(c + 1)];
      if (n.record < 0 || n.cls != SjisClass::kSecond) continue;
      const bool one_write = n.record == w.record && n.index == w.index + 1 && !w.placed && !n.placed;
      // Pieces of the same text pair across records. If a character fills bytes 2 and 3, a piece
      // with from 0 and count 3 leaves its first byte in column 2, a piece with from 3 leaves the
      // second in column 3, and the two join.
      const bool one_text = w.placed && n.placed && records_[static_cast<size_t>(w.record)].text ==
                                                        records_[static_cast<size_t>(n.record)].text;
      if (!one_write && !one_text) continue;
      const auto code = static_cast<uint16_t>(w.byte << 8 | n.byte);
      // Both cells carry the whole code, 0x82 and 0xA0 giving 0x82A0, but each half keeps the
      // attribute it was written with.
      out[static_cast<size_t>(c)] = {code, w.attr, ScreenChar::Part::kLeftHalf};
      out[static_cast<size_t>(c + 1)] = {code, n.attr, ScreenChar::Part::kRightHalf};
      ++c;
    }
    return out;
  }

 private:
  // What record n leaves in the columns of row.
  void replay(int n, int row, std::vector<LastWrite>& last) const {
    const Record& r = records_[static_cast<size_t>(n)];
    if (r.kind == Record::kErase) {
      // An erase counts as a write of blanks in every row, so it is handled before the row is
      // looked at.
      for (auto& w : last) w = {n, 0, SjisClass::kSingle, false, ' ', r.attr};
      return;
    }
    // Only the grid's bounds are tested here. A record that starts in another row must still be
    // replayed, since a control byte can move it into this one.
    if (r.row < 0 || r.row >= rows_) return;
    size_t first = 0, end = r.text.size();
    int col = r.col, at_row = r.row;
    if (r.kind == Record::kRowText) {
      if (r.from >= r.text.size() || r.from >= static_cast<size_t>(cols_) || r.count == 0) return;
      first = r.from;
      // Comparing count with what remains avoids adding first: for 10 bytes and from 4, a count of
      // 3 ends at 7 and a count of 20 at 10.
      end = r.count < r.text.size() - r.from ? r.from + r.count : r.text.size();
      col = static_cast<int>(r.from);
    } else if (r.col < 0 || r.col >= cols_) {
      return;
    }
    SjisClass cls = SjisClass::kNone;
    bool moved = false;
    // Starts at byte 0 even for a later piece, because whether a byte is the first or second of a
    // character depends on the bytes before it.
    for (size_t i = 0; i < end; ++i) {
      const auto b = static_cast<unsigned char>(r.text[i]);
      // Bytes before the piece work on throwaway positions, so a control byte among them does not
      // shift the piece. It still resets the class and sets moved, which keeps the later bytes
      // from counting as placed.
      int c = i < first ? 0 : col, rr = i < first ? 0 : at_row;
      if (platform::apply_control_byte(b, c, rr)) {
        cls = SjisClass::kNone;
        moved = true;
        if (i < first) continue;
        col = c;
        at_row = rr;
        if (at_row >= rows_) return;
        continue;
      }
      cls = platform::sjis_next_class(b, cls);
      if (i < first) continue;
      // Past the right edge nothing is stored, but col goes on counting, so a later control byte
      // starts from the true position.
      if (at_row == row && col < cols_) {
        const bool placed = r.kind == Record::kRowText && !moved && static_cast<size_t>(col) == i;
        last[static_cast<size_t>(col)] = {n, i, cls, placed, b, r.attr};
      }
      ++col;
    }
  }

  int cols_, rows_;
  std::vector<Record> records_;
};

struct Input {
  const uint8_t* p;
  size_t left;
  // Gives 0 once the input is used up, so the operations need no length checks of their own.
  uint8_t byte() {
    if (left == 0) return 0;
    --left;
    return *p++;
  }
  std::string text(size_t n) {
    std::string s;
    while (n-- > 0 && left > 0) s.push_back(static_cast<char>(byte()));
    return s;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  // Zero columns or zero rows are possible and must work too.
  int cols = in.byte() % 40, rows = in.byte() % 8;
  platform::CellGrid grid(cols, rows);
  Reference ref(cols, rows);
  std::vector<ScreenChar> shown;
  // The cap bounds the run time, since every operation replays all records for each row.
  for (int op = 0; op < 200 && in.left > 0; ++op) {
    const uint8_t what = in.byte() % 8;
    const uint8_t attr = in.byte();
    if (what <= 2) {
      // Columns and rows a little outside the grid as well.
      const int col = in.byte() % 48 - 4, row = in.byte() % 12 - 2;
      const std::string text = in.text(in.byte() % 24);
      grid.put(col, row, text.data(), text.size(), attr);
      ref.add({Record::kPut, col, row, text, 0, 0, attr});
    } else if (what <= 4) {
      const int row = in.byte() % 12 - 2;
      // Both reach 47 while the grid has at most 39 columns, so pieces also start beyond the right
      // edge or the end of the text.
      const size_t from = in.byte() % 48, count = in.byte() % 48;
      const std::string text = in.text(in.byte() % 48);
      grid.put_row_text(row, text.data(), text.size(), from, count, attr);
      ref.add({Record::kRowText, 0, row, text, from, count, attr});
    } else if (what == 5) {
      grid.erase(attr);
      ref.add({Record::kErase, 0, 0, "", 0, 0, attr});
    } else if (what == 6) {
      grid.forget();
      // A model without records has every cell unwritten, which is what the grid must show after
      // forget, and after a resize even to the same size.
      ref = Reference(cols, rows);
    } else {
      cols = in.byte() % 40;
      rows = in.byte() % 8;
      grid.resize(cols, rows);
      ref = Reference(cols, rows);
    }
    for (int r = 0; r < rows; ++r) {
      // The same vector is reused for all rows, so contents or a length left from an earlier row
      // would show up as a difference.
      grid.compose_row(r, shown);
      const std::vector<ScreenChar> want = ref.compose(r);
      if (shown != want) std::abort();
      for (int c = 0; c < cols; ++c) {
        const platform::WrittenByte w = grid.written(c, r);
        const ScreenChar& s = shown[static_cast<size_t>(c)];
        // The single-cell query must agree with the composed row on which cells were never
        // written.
        if ((w.byte < 0) != (s.part == ScreenChar::Part::kUnwritten)) std::abort();
      }
    }
    if (grid.cols() != cols || grid.rows() != rows) std::abort();
  }
  return 0;
}

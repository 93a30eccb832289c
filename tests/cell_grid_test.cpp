/*
 * Checks how a grid of single-byte cells joins Shift-JIS halves into characters when writes
 * overlap, cut a character or run past the edges. A table case lists its writes, apply() lays them
 * into a small CellGrid in order, and shown() composes one row back into UTF-8 for the comparison.
 * Order matters, since a later write changes how the bytes left by an earlier one are shown. The
 * tests after the table drive the grid directly for colours, changed rows, resizing and the size
 * limit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/cell_grid.h"
#include "tests/sjis_helper.h"

using platform::CellGrid;
using platform::ScreenChar;

namespace {

// One write: ordinary text at (col, 0), or a piece of a row text.
struct Write {
  // For a row text piece this is the offset into the text and the screen column at once.
  int col;
  std::string text;  // UTF-8 unless raw
  bool row_text = false;
  size_t count = 0;  // of a row text piece; its first byte is text[col]
  // Taken as it stands, so a case can write half a character, which text converted from UTF-8
  // could not give.
  bool raw = false;
};

Write text(int col, const char* utf8) { return {col, utf8}; }
Write bytes(int col, std::string b) { return {col, std::move(b), false, 0, true}; }
// Offset and count are Shift-JIS bytes: piece("・・・・・", 3, 4) covers columns 3 to 6, from the
// second half of the second character to the first half of the fourth.
Write piece(const char* utf8, int from, size_t count) { return {from, utf8, true, count}; }

// Row 0 as shown, in UTF-8: a lone half is a space, a cell never written '~'.
std::string shown(const CellGrid& g, int row = 0) {
  std::vector<ScreenChar> chars;
  g.compose_row(row, chars);
  std::string cp932;
  // The cell after a left half adds nothing, since both bytes of the code were added at the left
  // half.
  for (const ScreenChar& c : chars) {
    if (c.part == ScreenChar::Part::kUnwritten) cp932 += '~';
    if (c.part == ScreenChar::Part::kWhole) cp932 += static_cast<char>(c.code);
    if (c.part == ScreenChar::Part::kLeftHalf) cp932 += {static_cast<char>(c.code >> 8), static_cast<char>(c.code)};
  }
  return utf8(cp932);
}

// A row text is handed over whole with its offset and count, because the grid tells first bytes
// from second ones by reading from the start of the text.
void apply(CellGrid& g, const Write& w, uint8_t attr = 0x07) {
  const std::string b = w.raw ? w.text : sjis(w.text);
  if (w.row_text)
    g.put_row_text(0, b.data(), b.size(), static_cast<size_t>(w.col), w.count, attr);
  else
    g.put(w.col, 0, b.data(), b.size(), attr);
}

}  // namespace

TEST(CellGrid, TwoBytesShowAsOneCharacterOnlyWhereTheyBelongTogether) {
  struct Case {
    const char* what;
    std::vector<Write> writes;
    // A full-width character fills two columns, so "x い~~~~~~" is 1 + 1 + 2 + 6 = 10.
    const char* row;  // 10 columns
  } cases[] = {
      {"a character written whole", {text(2, "あい")}, "~~あい~~~~"},
      {"a write over the first half leaves the second blank", {text(0, "あい"), text(0, "x")}, "x い~~~~~~"},
      {"a write over the second half leaves the first blank", {text(0, "あい"), text(1, "x")}, " xい~~~~~~"},
      {"a write over the halves of two characters", {text(0, "あい"), text(1, "xy")}, " xy ~~~~~~"},
      {"a lone first byte never pairs with the write beside it",
       {text(0, "・・"), text(3, "Next")}, "・ Next~~~"},
      {"a second byte beside a lone first byte is a character of its own",
       {text(0, "・・"), bytes(3, "E")}, "・ E~~~~~~"},
      {"the shadow over a border's second half", {text(0, "│ab│"), bytes(5, "\x20")}, "│ab  ~~~~"},
      {"half a character at the right edge is a blank", {text(9, "あ")}, "~~~~~~~~~ "},
      {"a control byte between the bytes breaks the pair", {bytes(0, "\x82\x07\xb1")}, " ｱ~~~~~~~~"},
      {"the same text written again", {text(0, "あい"), text(0, "あい")}, "あい~~~~~~"},
      {"a carriage return puts a first byte beside another character's second byte in one write",
       {bytes(0, "\x82\xa0\r\x88")}, "  ~~~~~~~~"},
      {"and so do backspaces", {bytes(2, "\x82\xa0\x08\x08\x88")}, "~~  ~~~~~~"},
      {"a span of wallpaper repainted from a second half to a first half joins both ends",
       {piece("・・・・・", 0, 9), text(3, "xyzw"), piece("・・・・・", 3, 4)}, "・・・・ ~"},
      {"a span repainted from a second half whose first half was overwritten",
       {piece("・・・・・", 0, 9), text(2, "xyzw"), piece("・・・・・", 3, 3)}, "・x ・・ ~"},
      {"the pieces of a row text laid at once", {piece("ab・・・", 0, 3), piece("ab・・・", 3, 5)}, "ab・・・~~"},
      {"pieces of two different texts do not join",
       {piece("・・・・・", 0, 9), piece("ab・・・・", 3, 3)}, "・  ・・ ~"},
      {"a row text piece over a lone half", {text(0, "あい"), piece("ab・・", 1, 3)}, " b・~~~~~~"},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh grid, so its '~' cells are those its own writes never reached.
    CellGrid g(10, 2);
    for (const auto& w : c.writes) apply(g, w);
    EXPECT_EQ(shown(g), c.row) << c.what;
  }
}

// Classes come from the whole row text: a second byte that could begin a
// character (9F of 亜) does not pair with the first byte of the next one.
TEST(CellGrid, ARowTextPieceIsClassifiedFromTheStartOfTheText) {
  CellGrid g(10, 1);
  const std::string pattern = sjis("亜亜亜亜");  // 88 9F 88 9F ...
  ASSERT_EQ(pattern.substr(0, 2), "\x88\x9f");
  g.put_row_text(0, pattern.data(), pattern.size(), 1, 4, 0x07);
  EXPECT_EQ(shown(g), "~ 亜 ~~~~~") << "the cut halves at both ends are blanks, not 9F 88";
  // The single byte 88 at column 0 now completes the 9F left in column 1, so two pieces of the
  // same text join although they were written in separate calls.
  g.put_row_text(0, pattern.data(), pattern.size(), 0, 1, 0x07);
  EXPECT_EQ(shown(g), "亜亜 ~~~~~");
}

TEST(CellGrid, ALoneHalfKeepsItsOwnColours) {
  CellGrid g(4, 1);
  const std::string a = sjis("あ");
  g.put(0, 0, a.data(), 2, 0x1f);
  g.put(1, 0, "x", 1, 0x70);
  std::vector<ScreenChar> row;
  g.compose_row(0, row);
  EXPECT_EQ(row[0], (ScreenChar{' ', 0x1f, ScreenChar::Part::kWhole}));
  EXPECT_EQ(row[1], (ScreenChar{'x', 0x70, ScreenChar::Part::kWhole}));
  EXPECT_EQ(g.written(0, 0).byte, 0x82) << "the raw view keeps the byte";
}

TEST(CellGrid, ChangedRowsEraseForgetAndResize) {
  CellGrid g(6, 3);
  g.put(0, 1, "ab", 2, 0x07);
  EXPECT_FALSE(g.row_changed(0));
  EXPECT_TRUE(g.row_changed(1));
  g.clear_changed(1);
  g.put(0, 1, "ab", 2, 0x07);
  EXPECT_FALSE(g.row_changed(1)) << "the same bytes again change nothing";
  // The literal is split because "\x0ac" would be read as one longer hex escape. The line feed
  // keeps the column, so 'c' lands in column 1 of row 2.
  g.put(0, 1, "a\x0a" "c", 3, 0x07);
  EXPECT_TRUE(g.row_changed(2)) << "a line feed goes on in the next row";
  g.put(0, 2, "x\x0a\x0ay", 4, 0x07);
  EXPECT_EQ(shown(g, 2), "xc~~~~") << "below the last row nothing";
  g.erase(0x07);
  EXPECT_EQ(shown(g, 1), "      ");
  EXPECT_TRUE(g.row_changed(0));
  g.forget();
  EXPECT_EQ(shown(g, 1), "~~~~~~");
  EXPECT_FALSE(g.row_changed(1));
  g.resize(3, 2);
  EXPECT_EQ(g.cols(), 3);
  // Columns 1 and 2 take the first character; the second starts past the right edge of 3 columns
  // and is dropped without wrapping.
  g.put(1, 1, sjis("あい").data(), 4, 0x07);
  EXPECT_EQ(shown(g, 1), "~あ");
  g.put(-1, 0, "q", 1, 0x07);
  g.put(0, 5, "q", 1, 0x07);
  g.put_row_text(0, "abc", 3, 7, 1, 0x07);
  EXPECT_EQ(shown(g, 0), "~~~") << "writes that start outside change nothing";
}

// The cells that can be drawn, whatever size the display reports: a write
// inside them is kept, one past them changes nothing.
TEST(CellGrid, AHugeDisplayKeepsOnlyTheCellsThatCanBeDrawn) {
  for (auto [cols, rows] : {std::pair{32767, 32767}, std::pair{4000, 4000}, std::pair{32767, 25}}) {
    platform::CellGrid grid(80, 25);
    grid.resize(cols, rows);
    EXPECT_LE(grid.cell_count(), size_t{1} << 16) << "a few hundred KiB";
    const int last_row = std::min(rows, platform::kMaxGridRows) - 1;
    grid.put(126, last_row, "ab", 2, 0x1f);
    EXPECT_EQ(grid.written(126, last_row).byte, 'a') << cols << "x" << rows;
    grid.put(0, platform::kMaxGridRows, "c", 1, 0x1f);
    grid.put(platform::kMaxGridCols, 0, "c", 1, 0x1f);
    EXPECT_EQ(grid.written(0, platform::kMaxGridRows).byte, -1);
    // The constructor has to apply the same limits as resize().
    EXPECT_EQ(platform::CellGrid(cols, rows).cell_count(), grid.cell_count());
  }
}

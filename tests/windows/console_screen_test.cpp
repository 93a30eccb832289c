// The console screen: rows composed from the bytes written, the same widths
// and fillers as on a terminal, only changes handed out, wine's two faults
// worked around.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/text_encoding.h"
#include "platform/windows/windows_console_screen.h"
#include "tests/sjis_helper.h"

namespace {

using platform::ConsoleChar;
using platform::WindowsConsoleScreen;

// The two flags a Windows console sets on the cells of a double-width character. They share the
// attribute word with the colours, so a lead cell in 0x07 is expected as 0x07 | kLead, and
// comparing the whole word also catches a flag set where none belongs.
constexpr uint16_t kLead = COMMON_LVB_LEADING_BYTE, kTrail = COMMON_LVB_TRAILING_BYTE;

// Columns count Shift-JIS bytes, one byte a cell, so the text is converted first: "あ" takes two
// columns and "ｱ" one. Tests that need broken or control bytes call s.put directly.
void put(WindowsConsoleScreen& s, int col, int row, std::string_view utf8_text, uint8_t attr = 0x07) {
  std::string b = sjis(utf8_text);
  s.put(col, row, b.data(), b.size(), attr);
}

// A row's characters, cells never written as '.'.
std::wstring chars(const WindowsConsoleScreen& s, int row) {
  std::wstring w;
  for (const ConsoleChar& c : s.compose_row(row)) w.push_back(c.ch ? c.ch : L'.');
  return w;
}

}  // namespace

TEST(ConsoleScreen, WidthsAndFillersAsOnATerminal) {
  WindowsConsoleScreen s(10, 2, false);
  put(s, 0, 0, "┌─あ》ｱ");
  // The text is 2+2+2+2+1 = 9 bytes, so the tenth cell stays unwritten. The first 2500 is the
  // filler behind ┌; the next two are ─ and its own filler.
  EXPECT_EQ(chars(s, 0), L"\x250c\x2500\x2500\x2500\x3042\x3042\x300b\x300b\xff71.")
      << "one-cell box glyphs get a line, wide glyphs fill both cells";
  std::vector<ConsoleChar> row = s.compose_row(0);
  EXPECT_EQ(row[4].attr, 0x07 | kLead);
  EXPECT_EQ(row[5].attr, 0x07 | kTrail);
  EXPECT_EQ(row[0].attr, 0x07) << "a one-cell glyph has no lead flag";
  put(s, 0, 1, "│ν");
  EXPECT_EQ(chars(s, 1), L"\x2502 \x03bd ......") << "other one-cell glyphs get a blank";
  // Nothing is put again after this: the row must be composed anew from the bytes already held.
  s.set_ambiguous_wide(true);
  row = s.compose_row(0);
  EXPECT_EQ(row[0].ch, 0x250c);
  EXPECT_EQ(row[1].ch, 0x250c) << "a font with wide box glyphs: a pair like any wide glyph";
  EXPECT_EQ(row[1].attr, 0x07 | kTrail);
}

TEST(ConsoleScreen, AHalfOverwrittenIsABlankAsOnATerminal) {
  WindowsConsoleScreen s(8, 1, false);
  put(s, 0, 0, "│─あ", 0x1f);
  // The bytes lie in pairs at 0-1, 2-3 and 4-5. The blank takes the second byte of │, x the first
  // of ─ and y the second of あ, which leaves lone halves at 0, 3 and 4.
  put(s, 1, 0, " ");
  put(s, 2, 0, "x");
  put(s, 5, 0, "y");
  EXPECT_EQ(chars(s, 0), L"  x  y..") << "a lone half, of a one-cell glyph or a wide one, is a blank";
  EXPECT_EQ(s.compose_row(0)[0].attr, 0x1f) << "in its own colours";
}

// The pattern is one text across the row: a piece of it repainted from a
// second byte joins the first byte left in place, never an earlier write's.
TEST(ConsoleScreen, AWallpaperPieceJoinsItsOwnHalvesOnly) {
  WindowsConsoleScreen s(6, 1, false);
  const std::string pattern = sjis("あいう");
  // The last numbers are the first column and the count. Five cells stop after the first byte of
  // う, whose second would be in column 5.
  s.put_row_text(0, pattern.data(), pattern.size(), 0, 5, 0x07);
  EXPECT_EQ(chars(s, 0), L"\x3042\x3042\x3044\x3044 .") << "the half at the end of the row is a blank";
  put(s, 1, 0, "ab");
  EXPECT_EQ(chars(s, 0), L" ab  .");
  // Columns 1 and 2 get back the second byte of あ and the first of い, which must pair with the
  // bytes still in columns 0 and 3.
  s.put_row_text(0, pattern.data(), pattern.size(), 1, 2, 0x07);
  EXPECT_EQ(chars(s, 0), L"\x3042\x3042\x3044\x3044 .");
}

TEST(ConsoleScreen, UnderWineATrailingCellHoldsAZeroWidthSpace) {
  WindowsConsoleScreen s(4, 1, true);
  put(s, 0, 0, "あ", 0x1f);
  std::vector<ConsoleChar> row = s.compose_row(0);
  EXPECT_EQ(row[0].ch, 0x3042);
  // No lead flag here, nor a trail flag on the next cell, unlike the same glyph on Windows.
  EXPECT_EQ(row[0].attr, 0x1f);
  EXPECT_EQ(row[1].ch, 0x200b);
  EXPECT_EQ(row[1].attr, 0x1f);
}

TEST(ConsoleScreen, ControlBytesArePlaceholdersAndBytesOfNoCharacterBlanks) {
  WindowsConsoleScreen s(8, 1, false);
  // The space ends the hex escape and also cannot be a second byte, so 82 stays alone. The escape
  // byte is the one that shows as a question mark.
  s.put(0, 0, "\x82 A\x80\x1b\xfd", 6, 0x07);
  EXPECT_EQ(chars(s, 0), L"  A ? ..") << "a lone first byte and 80 and FD are blanks, as on a terminal";
  // CR goes back to column 0, where c replaces a; the backspace steps back onto c, and d replaces
  // it. Later cells still hold the first put, hence the substr.
  s.put(0, 0, "ab\rc\bd", 6, 0x07);
  EXPECT_EQ(chars(s, 0).substr(0, 2), L"db") << "control bytes act on the write position";
}

TEST(ConsoleScreen, OnlyChangedRunsAreWrittenAndUnwrittenCellsAreLeftAlone) {
  WindowsConsoleScreen s(10, 3, false);
  put(s, 2, 1, "abc");
  // Taking the writes also marks them as shown, so each later call reports only what changed since
  // the one before.
  auto w = s.take_writes();
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(w[0].col, 2);
  EXPECT_EQ(w[0].row, 1);
  EXPECT_EQ(w[0].cells.size(), 3u);
  EXPECT_TRUE(s.take_writes().empty()) << "nothing changed";
  put(s, 3, 1, "b");
  EXPECT_TRUE(s.take_writes().empty()) << "the same byte again";
  // The two bytes replace a and b in columns 2 and 3; the c in column 4 is unchanged and must not
  // go out.
  put(s, 2, 1, "あ");
  w = s.take_writes();
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(w[0].col, 2);
  EXPECT_EQ(w[0].cells.size(), 2u);
  s.forget();
  EXPECT_TRUE(s.take_writes().empty()) << "after a command only new writes are shown";
  put(s, 9, 2, "xyz");
  w = s.take_writes();
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(w[0].cells.size(), 1u) << "clipped at the right edge";
}

TEST(ConsoleScreen, UnderWineGreyOnColourGoesOutOnBlackFirst) {
  WindowsConsoleScreen s(6, 1, true);
  s.put(0, 0, "abcd", 4, 0x1f);
  // Grey on blue over the middle of a bright run. The first write carries those cells as 0x07 and
  // the second as 0x17, so that between the two only the background changes. wine sends light grey
  // as the terminal's default colours, which would reset the background too.
  s.put(1, 0, "bc", 2, 0x17);
  auto w = s.take_writes();
  ASSERT_EQ(w.size(), 2u);
  EXPECT_EQ(w[0].cells[1].attr, 0x07);
  EXPECT_EQ(w[0].cells[0].attr, 0x1f);
  EXPECT_EQ(w[1].col, 1);
  ASSERT_EQ(w[1].cells.size(), 2u);
  EXPECT_EQ(w[1].cells[0].attr, 0x17);
  WindowsConsoleScreen windows(6, 1, false);
  windows.put(0, 0, "ab", 2, 0x17);
  EXPECT_EQ(windows.take_writes().size(), 1u) << "Windows itself needs one write";
}

// A UTF-8 file's clusters: each code goes out as its text, in the cells the
// conversion gave it, before the cells after it on the row (which put right
// a console that draws the cluster wider); the codes of one-cell clusters
// keep their pair of cells; the text is composed where Unicode can.
TEST(ConsoleScreen, ClusterCodesGoOutAsTextBeforeTheCellsAfterThem) {
  // The conversion records here what each code stands for, and the screen gets a pointer to it, so
  // it must be the same object and outlive the screens below.
  platform::ClusterCodes codes;
  codes.enable(platform::ClusterCodes::Ambiguous::kNarrow);
  const std::string text = platform::utf8_to_cp932(
      "\xF0\x9F\x8D\xA3|Cafe\xCC\x81|\xCE\x95\xCE\xBB|\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA7|", codes);
  ASSERT_EQ(text.size(), 14u) << "🍣 2, Café 4, Ελ 2, the family 2, and the bars";
  for (bool wine : {false, true}) {
    SCOPED_TRACE(wine ? "wine" : "Windows");
    WindowsConsoleScreen s(20, 1, wine);
    s.set_cluster_codes(&codes);
    s.put(0, 0, text.data(), text.size(), 0x1f);
    std::vector<ConsoleChar> row = s.compose_row(0);
    // U+1F363 less 0x10000 is 0xF363: its upper ten bits, 0x3C, give D83C and its lower ten,
    // 0x363, give DF63.
    EXPECT_EQ(row[0].ch, 0xd83c);
    EXPECT_EQ(row[1].ch, 0xdf63) << "a surrogate pair in the cells of its character";
    EXPECT_EQ(row[2].ch, L'|');
    std::vector<platform::ConsoleWrite> writes = s.take_writes();
    std::vector<std::wstring> texts;
    // Starts past the end, meaning no plain cells seen yet. The first write without text lowers it
    // to its index, and a cluster that comes later then fails the comparison.
    size_t first_cells = writes.size();
    for (size_t i = 0; i < writes.size(); ++i) {
      if (!writes[i].text.empty()) {
        texts.push_back(writes[i].text);
        EXPECT_EQ(writes[i].cells[0].attr, 0x1f);
        EXPECT_LT(i, first_cells) << "every cluster before the other cells";
      } else if (first_cells == writes.size()) {
        first_cells = i;
      }
    }
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"\U0001F363", L"\x00e9", L"\x0395\x03bb",
                                                 L"\U0001F468\x200d\U0001F467"}))
        << "the accent composed with its letter; Ελ one code of two narrow letters";
    int covered = 0;
    for (const auto& w : writes)
      if (w.text.empty()) covered += static_cast<int>(w.cells.size());
    // Of the 14 cells the clusters take 2+1+2+2 = 7, which leaves four bars and C, a, f.
    EXPECT_GE(covered, 7) << "the bars and the ASCII letters as cells";
    // Column 2 is the bar right after the sushi in columns 0 and 1. A first write at column 0
    // would mean the cluster was sent again.
    s.put(2, 0, "!", 1, 0x1f);
    writes = s.take_writes();
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes[0].col, 2) << "a change beside a cluster: only its own cells";
  }
}

/*
 * Checks byte for byte what goes to a terminal when CP932 text with PC colour attributes is drawn
 * on a grid of cells. Many tests write through put, which draws and at once collects the pending
 * output, so an expected string is only the difference from what earlier calls left on the screen,
 * and the order of calls within a test matters. An output typically holds a jump, a change of
 * rendition if one is needed, the changed characters and the move back to the cursor's place. Two
 * tables check cursor_move and sgr_change on their own.
 */
#include <gtest/gtest.h>
#include <utility>

#include "platform/posix/terminal_codes.h"
#include "platform/posix/terminal_screen.h"
#include "tests/sjis_helper.h"

namespace {

// Draws and drains in one step: nothing stays pending between calls, so writing the same cells
// twice yields an empty string the second time.
std::string put(platform::TerminalScreen& t, int col, int row, const std::string& cp932, uint8_t attr = 0x07) {
  t.put(col, row, cp932.data(), cp932.size(), attr);
  return t.take_output();
}

}  // namespace

TEST(TerminalScreen, PcAttributesAsSgrColours) {
  // The low four bits are the foreground, the next three the background, bit 7 is blinking. PC
  // colours count blue as 1 and red as 4, SGR the other way round: 0x1f is foreground 15, bright
  // white, 97, on background 1, blue, 44. In 0x8c the top bit adds the 5.
  struct Case {
    uint8_t attr;
    const char* sgr;
  } cases[] = {{0x07, "\033[0;37;40m"}, {0x70, "\033[0;30;47m"}, {0x1f, "\033[0;97;44m"},
               {0x06, "\033[0;33;40m"}, {0x8c, "\033[0;91;40;5m"}, {0x43, "\033[0;36;41m"}};
  for (const auto& c : cases) EXPECT_EQ(platform::sgr_for(c.attr), c.sgr) << int(c.attr);
}

TEST(TerminalScreen, FramesStayClosedForEitherAmbiguousWidth) {
  // A box glyph is two bytes in CP932 and so two cells of the grid. A narrow terminal needs a
  // filler after each, a dash where the line goes on to the right and a blank otherwise: three
  // glyphs fill six columns, and text beside a frame keeps its place.
  platform::TerminalScreen narrow(80, 25, "UTF-8");
  EXPECT_EQ(put(narrow, 0, 1, sjis("┌─┐")), "\033[2H\033[0;37;40m┌───┐ \033[H");
  EXPECT_EQ(put(narrow, 0, 2, sjis("│ν│")), "\033[3H│ ν │ \033[H");
  platform::TerminalScreen wide(80, 25, "UTF-8");
  wide.set_ambiguous_wide(true);
  EXPECT_EQ(put(wide, 0, 1, sjis("┌─┐")), "\033[2H\033[0;37;40m┌─┐\033[H");
  EXPECT_EQ(put(narrow, 4, 5, sjis("あ")), "\033[6;5Hあ\033[H") << "kana are two cells everywhere";
}

TEST(TerminalScreen, SendsOnlyWhatChanged) {
  platform::TerminalScreen t(80, 25, "UTF-8");
  t.set_cursor(0, 23);
  EXPECT_EQ(put(t, 2, 2, "File", 0x70), "\033[3;3H\033[0;30;47mFile\033[24H");
  EXPECT_EQ(put(t, 2, 2, "File", 0x70), "") << "the same cells again: nothing";
  // The words differ at index 2 alone, so the jump goes to column 2 + 2 = 4, written 5 because
  // codes count from 1.
  EXPECT_EQ(put(t, 2, 2, "Fire", 0x70), "\033[3;5Hr\033[24H") << "one changed cell";
  EXPECT_EQ(put(t, 2, 2, "File", 0x07), "\033[3;3H\033[7mFile\033[24H")
      << "the swapped colours in reverse video look the same and cost one parameter";
  t.forget();
  EXPECT_EQ(put(t, 2, 2, "File", 0x07), "\033[3;3H\033[0;37;40mFile\033[24H") << "after a command";
}

TEST(TerminalScreen, ClipsAndShowsPlaceholders) {
  platform::TerminalScreen t(6, 3, "UTF-8");
  t.set_cursor(0, 0);
  EXPECT_EQ(put(t, 3, 0, "abcdef"), "\033[;4H\033[0;37;40mabc\r");
  EXPECT_EQ(put(t, 5, 1, sjis("あ")), "\033[2;6H \033[H") << "half a character at the edge is a blank";
  EXPECT_EQ(put(t, 0, 2, std::string("\x1b[\x80\xa0\xfd\x82 ", 7)), "\033[3H?[    \033[H")
      << "a control byte is a placeholder; bytes that are no character, and a lone first byte, are blanks";
  // y replaces z after the backspace, and x replaces y after the carriage return. The line feed
  // leaves the last row, so w is dropped; only column 0 differs from before, ? to x.
  EXPECT_EQ(put(t, 0, 2, "z\x08y\x0dx\x0a\x07w"), "\033[3Hx\033[H")
      << "control bytes move the write position, never print; below the last row nothing";
  EXPECT_EQ(put(t, -1, 0, "q") + put(t, 0, 3, "q"), "") << "writes that start outside change nothing";
}

// Before the terminal has said how wide it draws box characters, each is
// drawn so that it shows right either way: its filler first, then the glyph,
// which a wide terminal draws over the filler.
TEST(TerminalScreen, UnknownAmbiguousWidthDrawsForEither) {
  platform::TerminalScreen t(80, 25, "UTF-8");
  t.set_ambiguous_width_unknown();
  const std::string corner = sjis("┌あ");
  t.put(0, 1, corner.data(), corner.size(), 0x07);
  int col = -2;
  // The dash goes to column 1 before the corner goes to column 0, so a wide corner covers it and a
  // narrow one leaves it standing. The jump before あ is needed because the cursor's place after
  // the corner depends on the width. Drawing the corner again puts the cursor just behind it, so
  // the position report asked for by 6n tells the width.
  EXPECT_EQ(t.take_output(&col), "\033[2;2H\033[0;37;40m─\r┌\033[3Gあ\r┌\033[6n\033[H")
      << "the glyph again where it stands, then the question";
  EXPECT_EQ(col, 0);
  t.set_ambiguous_wide(true);
  EXPECT_EQ(put(t, 0, 1, sjis("┌あ")), "") << "nothing on the screen to correct";
  EXPECT_EQ(put(t, 4, 1, sjis("─")), "\033[2;5H─\033[H");

  platform::TerminalScreen top(80, 25, "UTF-8");
  top.set_ambiguous_width_unknown();
  const std::string first_row = sjis("┌") + "ab" + sjis("あ");
  top.put(0, 0, first_row.data(), first_row.size(), 0x07);
  top.take_output(&col);
  EXPECT_EQ(col, -1) << "no box glyph below row 0: no question yet";
}

namespace {

struct Write {
  int col;
  std::string cp932;
  size_t row_text_count = 0;  // > 0: that many bytes of a row text from its byte col
};

// What a fresh 12-column terminal is sent for row 0 after the writes, as
// UTF-8 text with "@n" for a jump to column n (the cursor's return to row 1
// left out).
std::string row_shown(std::initializer_list<Write> writes) {
  platform::TerminalScreen t(12, 2, "UTF-8");
  // With the cursor on row 1 the closing move names row 2, so the loop below can tell it from a
  // jump within row 0 and drop it.
  t.set_cursor(0, 1);
  for (const auto& w : writes) {
    if (w.row_text_count > 0)
      t.put_row_text(0, w.cp932.data(), w.cp932.size(), static_cast<size_t>(w.col), w.row_text_count, 0x07);
    else
      t.put(w.col, 0, w.cp932.data(), w.cp932.size(), 0x07);
  }
  std::string out = t.take_output(), text;
  for (size_t i = 0; i < out.size();) {
    if (out[i] != '\033') {
      text += out[i++];
      continue;
    }
    // A sequence is taken to run up to the first H or m. A new case must not need a step inside
    // the row in another form, such as CSI C or G, or the text after it is swallowed too.
    size_t end = out.find_first_of("Hm", i);
    std::string params = out.substr(i + 2, end - i - 2);  // row;col, either left out when 1
    size_t semi = params.find(';');
    bool row0 = params.empty() || semi == 0 || params.substr(0, semi) == "1";
    if (out[end] == 'H' && row0) text += "@" + std::to_string(semi == std::string::npos ? 0 : std::stoi(params.substr(semi + 1)) - 1);
    i = end + 1;
  }
  return text;
}

}  // namespace

TEST(TerminalScreen, PairsOnlyWhatBelongsTogether) {
  const std::string dot = sjis("・");  // 81 45
  // The second byte 45 is also the letter E, which makes a wrong pairing visible. With columns 1
  // to 4 blanked, a repaint from byte 1 joins its 45 to the 81 still in column 0, and its last 81
  // to the 45 in column 5. An ordinary write of the same bytes leaves both ends blank.
  const std::string dots = dot + dot + dot;
  struct Case {
    const char* what;
    std::initializer_list<Write> writes;
    std::string shown;
  } cases[] = {
      {"a first byte and a second byte written apart are no character", {{0, "\x82"}, {1, "\xa0"}}, "@0  "},
      {"a span of a row text repainted from a second byte shows whole characters again",
       {{0, dots, dots.size()}, {1, "    "}, {1, dots, 4}}, "@0・・・"},
      {"an ordinary write of the same bytes does not join them", {{0, dots, dots.size()}, {1, "    "}, {1, dots.substr(1, 4)}},
       "@0 E・  "},
      {"a first byte whose partner was overwritten is a blank", {{0, dot}, {1, " "}}, "@0  "},
      {"a first byte in the last column is a blank", {{10, "a\x82"}}, "@10a "},
      {"a first byte before a cell never written is a blank", {{3, "\x82"}}, "@3 "},
      {"a second byte whose first byte was overwritten is a blank", {{0, dot}, {0, "a"}}, "@0a "},
      {"a first byte never pairs with the first byte of another text", {{1, sjis("あ")}, {0, "\x81"}}, "@0 あ"},
  };
  for (const auto& c : cases) EXPECT_EQ(row_shown(c.writes), c.shown) << c.what;
}

TEST(TerminalScreen, AChangedRowSendsOnlyTheCharactersThatChanged) {
  platform::TerminalScreen t(20, 3, "UTF-8");
  t.set_cursor(0, 2);
  const std::string pattern = sjis("・・karvel・・");
  t.put_row_text(1, pattern.data(), pattern.size(), 0, pattern.size(), 0x07);
  t.take_output();
  EXPECT_EQ(put(t, 3, 1, "123"), "\033[2;3H 123\033[3H")
      << "a write over the second byte: the first byte's character goes blank";
  // Bytes 3 to 5 are the second half of the second ・, then k and a. That half joins the first byte
  // still held in column 2, so sending starts one column left of the repaint.
  t.put_row_text(1, pattern.data(), pattern.size(), 3, 3, 0x07);
  EXPECT_EQ(t.take_output(), "\033[2;3H・ka\033[3H")
      << "the repaint from the second byte sends those characters, nothing else";
  t.put_row_text(1, pattern.data(), pattern.size(), 0, pattern.size(), 0x07);
  EXPECT_EQ(t.take_output(), "") << "nothing changed, nothing sent";
}

TEST(TerminalScreen, WithoutColoursOnlyTheChoiceStandsOut) {
  platform::TerminalScreen t(20, 2, "UTF-8");
  t.set_no_color(true);
  t.set_choice_attr(0x1f);
  t.set_cursor(0, 1);
  EXPECT_EQ(put(t, 0, 0, "ab", 0x07) + put(t, 2, 0, "cd", 0x1f) + put(t, 4, 0, "ef", 0x4e),
            "\033[H\033[0mab\033[2H\033[;3H\033[7mcd\033[2H\033[;5H\033[0mef\033[2H");
  EXPECT_EQ(put(t, 0, 0, "ab", 0x70), "") << "another colour looks the same";
}

TEST(TerminalScreen, AsciiFramesWhereTheCharsetHasNoBoxCharacters) {
  // This is the GNU C library's name for plain ASCII. A replacement fills both cells of its
  // character, such as << for 《 or v and a blank for ν, so the columns stay where they are in
  // UTF-8.
  platform::TerminalScreen t(40, 4, "ANSI_X3.4-1968");
  EXPECT_EQ(put(t, 0, 0, sjis("┌─┐")), "\033[H\033[0;37;40m+---+ \r");
  EXPECT_EQ(put(t, 0, 1, sjis("│《ab》ν│")), "\033[B| <<ab>>v | \033[H");
  EXPECT_EQ(put(t, 0, 2, sjis("├─┤└─┘")), "\033[3H+---+ +---+ \033[H");
  EXPECT_EQ(put(t, 0, 3, sjis("メ")), "\033[4H??\033[H") << "other double-byte characters stay unknown";
  EXPECT_EQ(put(t, 0, 3, sjis("▲▼…")), "\033[4H^-v-..\033[H") << "the markers of hidden lines and the ellipsis";
}

TEST(TerminalScreen, ResendAndResize) {
  platform::TerminalScreen t(10, 3, "UTF-8");
  t.set_cursor(0, 2);
  put(t, 0, 0, "ab");
  t.resend();
  EXPECT_EQ(t.take_output(), "\033[H\033[0;37;40mab\033[3H") << "the cells are sent again";
  // Row 2, where the cursor rested, no longer exists, so the output ends without a move back. The
  // rendition is sent in full, as for a terminal in an unknown state.
  t.resize(4, 2);
  EXPECT_EQ(put(t, 2, 0, "abcdef"), "\033[;3H\033[0;37;40mab") << "clipped at the new edge; the cursor row is gone";
}

// --- The shortest codes ------------------------------------------------------

TEST(TerminalCodes, CursorMovesInTheirShortestForm) {
  // Places count from 0, with -1 for an unknown one; codes count from 1. The fewest bytes win:
  // from column 30 to 36 CSI 6C takes four and CSI 37G five. Relative moves need a known start, so
  // an unknown column leaves CR, CHA or a position.
  struct Case {
    int from_col, from_row, col, row;
    const char* code;
    const char* why;
  } cases[] = {
      {5, 3, 5, 3, "", "already there"},
      {-1, -1, 0, 0, "\033[H", "nothing known: a position, both 1s left out"},
      {-1, -1, 0, 23, "\033[24H", "the column 1 left out"},
      {-1, -1, 78, 0, "\033[;79H", "the row 1 left out"},
      {-1, -1, 2, 2, "\033[3;3H", "both"},
      {8, 2, 2, 3, "\033[4;3H", "a position beats a step down and back"},
      {8, 2, 0, 2, "\r", "to the first column"},
      {8, 2, 6, 2, "\b\b", "two back: backspaces"},
      {9, 2, 6, 2, "\b\b\b", "three back: backspaces"},
      {9, 2, 5, 2, "\033[6G", "four back: CHA, as short as CUB or four backspaces"},
      {20, 2, 3, 2, "\033[4G", "far back: CHA"},
      {3, 2, 4, 2, "\033[C", "one forward, the 1 left out"},
      {3, 2, 40, 2, "\033[41G", "CHA, as short as CUF"},
      {30, 2, 36, 2, "\033[6C", "CUF shorter than CHA"},
      {-1, 2, 3, 2, "\033[4G", "the row known, the column not: CHA"},
      {-1, 2, 0, 2, "\r", "or CR"},
      {-1, 2, 0, 3, "\033[4H", "another row, the column not known"},
      {7, 2, 7, 3, "\033[B", "straight down"},
      {7, 12, 7, 2, "\033[3d", "straight up far: VPA"},
      {7, 12, 7, 11, "\033[A", "one up"},
      {0, 10, 0, 23, "\033[24H", "a position ties CUD and beats VPA"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::cursor_move(c.from_col, c.from_row, c.col, c.row), c.code) << c.why;
}

TEST(TerminalCodes, RenditionChangesSendOnlyWhatDiffers) {
  using platform::Pen;
  const Pen grey{37, 40, false, false}, bar{30, 47, false, false}, bar_reversed{37, 40, false, true};
  const Pen blinking{91, 40, true, false}, plain{}, reverse{-1, -1, false, true};
  // A null from means the rendition is not known, so the code opens with a reset. Otherwise the
  // shorter way wins: from grey to plain, 39;49 would take eight bytes and the reset takes four.
  struct Case {
    const Pen* from;
    Pen to;
    const char* code;
    const char* why;
  } cases[] = {
      {nullptr, grey, "\033[0;37;40m", "not known: a reset first"},
      {nullptr, plain, "\033[0m", "the terminal's own colours"},
      {&grey, grey, "", "nothing differs"},
      {&grey, bar, "\033[30;47m", "both colours"},
      {&grey, bar_reversed, "\033[7m", "reverse video alone"},
      {&bar_reversed, grey, "\033[27m", "and off again"},
      {&grey, blinking, "\033[91;5m", "foreground and blink"},
      {&blinking, grey, "\033[37;25m", "blink off"},
      {&plain, reverse, "\033[7m", "without colours: reverse on"},
      {&reverse, plain, "\033[0m", "a reset is shorter than 27"},
      {&grey, plain, "\033[0m", "back to the defaults: a reset beats 39;49"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::sgr_change(c.from, c.to), c.code) << c.why;
}

// The selection bar moved down one line, as the key loop draws it: the old
// line in the window's colours, the new one in the bar's.
TEST(TerminalScreen, TheBarMovedDownCostsOneChangeOfRendition) {
  platform::TerminalScreen t(80, 25, "UTF-8");
  t.set_cursor(0, 23);
  put(t, 2, 2, "Item 1", 0x07);
  put(t, 2, 3, "Item 2", 0x07);
  put(t, 2, 4, "Item 3", 0x07);
  EXPECT_EQ(put(t, 2, 2, "Item 1", 0x70), "\033[3;3H\033[7mItem 1\033[24H");
  EXPECT_EQ(put(t, 2, 2, "Item 1", 0x07), "\033[3;3H\033[27mItem 1\033[24H") << "a line at a time, each in its own batch";
  EXPECT_EQ(put(t, 2, 3, "Item 2", 0x70), "\033[4;3H\033[7mItem 2\033[24H");
  // The terminal is still in reverse video from the last output. Row 4 goes first because it can
  // use that as it stands, and row 3 then needs the single change 27; top to bottom would take two
  // changes.
  t.put(2, 3, "Item 2", 6, 0x07);
  t.put(2, 4, "Item 3", 6, 0x70);
  EXPECT_EQ(t.take_output(), "\033[5;3HItem 3\033[4;3H\033[27mItem 2\033[24H")
      << "in one batch the row already in the terminal's rendition goes first";
  t.put(2, 4, "Item 3", 6, 0x07);
  t.put(2, 5, "Item 4", 6, 0x70);
  EXPECT_EQ(t.take_output(), "\033[5;3HItem 3\033[6;3H\033[7mItem 4\033[24H") << "or the top one";
}

TEST(TerminalScreen, UnchangedCellsAreSteppedOverNeverSentAgain) {
  platform::TerminalScreen t(40, 3, "UTF-8");
  t.set_cursor(0, 2);
  put(t, 0, 0, "abcdefghij" + sjis("あ") + "klmnop");
  // A, C and H differ, in columns 0, 2 and 7: one step over b, then a jump over defg.
  EXPECT_EQ(put(t, 0, 0, "AbCdefgHij"), "\033[HA\033[CC\033[8GH\033[3H")
      << "even a one-cell gap is a move, however short resending it would be";
  EXPECT_EQ(put(t, 9, 0, "J" + sjis("あ") + "K"), "\033[;10HJ\033[2CK\033[3H") << "an unchanged double-width character too";
}

// A terminal may report any size up to 32767 x 32767, at start or by a
// resize: the cells held stay those the launcher can draw, and what is
// drawn goes out byte for byte as on a terminal just large enough for it.
TEST(TerminalScreen, AHugeTerminalHoldsOnlyTheCellsThatCanBeDrawn) {
  const size_t most = size_t{1} << 17;  // the grid's and the shown cells: well under a MiB
  auto draw = [](platform::TerminalScreen& t) {
    t.erase();
    t.put(0, 0, "top left", 8, 0x1f);
    // Eight bytes from column 119 end in column 126, the last of the 127-column terminal below,
    // and row 259 is the last of 260. A limit on the held cells that cut into either would change
    // the output.
    t.put(119, 259, "\x84\xa1\x84\x9f\x84\xa2 e", 8, 0x70);  // up to the last row and column the launcher uses
    t.set_cursor(0, 258);
    return t.take_output();
  };
  platform::TerminalScreen fits(128, 260, "UTF-8");
  const std::string expected = draw(fits);
  // Without this check, outputs that all lack the frame would pass as equal; the bytes are ┐ in
  // UTF-8.
  ASSERT_NE(expected.find("\xe2\x94\x90"), std::string::npos) << "the frame is drawn";
  for (auto [cols, rows] : {std::pair{32767, 32767}, std::pair{4000, 4000}, std::pair{127, 32767}}) {
    platform::TerminalScreen huge(cols, rows, "UTF-8");
    EXPECT_LE(huge.cell_count(), most) << cols << "x" << rows;
    EXPECT_EQ(draw(huge), expected) << cols << "x" << rows;
    platform::TerminalScreen resized(80, 25, "UTF-8");
    resized.resize(cols, rows);
    EXPECT_LE(resized.cell_count(), most) << cols << "x" << rows << " by a resize";
    EXPECT_EQ(draw(resized), expected) << cols << "x" << rows << " by a resize";
  }
}

#include <gtest/gtest.h>

#include "platform/terminal_screen.h"
#include "tests/sjis_helper.h"

namespace {

std::string put(platform::TerminalScreen& t, int col, int row, const std::string& cp932, uint8_t attr = 0x07) {
  t.put(col, row, cp932.data(), cp932.size(), attr);
  return t.take_output();
}

}  // namespace

TEST(TerminalScreen, PcAttributesAsSgrColours) {
  struct Case {
    uint8_t attr;
    const char* sgr;
  } cases[] = {{0x07, "\033[0;37;40m"}, {0x70, "\033[0;30;47m"}, {0x1f, "\033[0;97;44m"},
               {0x06, "\033[0;33;40m"}, {0x8c, "\033[0;91;40;5m"}, {0x43, "\033[0;36;41m"}};
  for (const auto& c : cases) EXPECT_EQ(platform::sgr_for(c.attr), c.sgr) << int(c.attr);
}

TEST(TerminalScreen, FramesStayClosedForEitherAmbiguousWidth) {
  platform::TerminalScreen narrow(80, 25, "UTF-8");
  EXPECT_EQ(put(narrow, 0, 1, sjis("┌─┐")), "\033[2;1H\033[0;37;40m┌───┐ \033[1;1H");
  EXPECT_EQ(put(narrow, 0, 2, sjis("│ν│")), "\033[3;1H│ ν │ \033[1;1H");
  platform::TerminalScreen wide(80, 25, "UTF-8");
  wide.set_ambiguous_wide(true);
  EXPECT_EQ(put(wide, 0, 1, sjis("┌─┐")), "\033[2;1H\033[0;37;40m┌─┐\033[1;1H");
  EXPECT_EQ(put(narrow, 4, 5, sjis("あ")), "\033[6;5Hあ\033[1;1H") << "kana are two cells everywhere";
}

TEST(TerminalScreen, SendsOnlyWhatChanged) {
  platform::TerminalScreen t(80, 25, "UTF-8");
  t.set_cursor(0, 23);
  EXPECT_EQ(put(t, 2, 2, "File", 0x70), "\033[3;3H\033[0;30;47mFile\033[24;1H");
  EXPECT_EQ(put(t, 2, 2, "File", 0x70), "") << "the same cells again: nothing";
  EXPECT_EQ(put(t, 2, 2, "Fire", 0x70), "\033[3;5Hr\033[24;1H") << "one changed cell";
  EXPECT_EQ(put(t, 2, 2, "File", 0x07), "\033[3;3H\033[0;37;40mFile\033[24;1H");
  t.forget();
  EXPECT_EQ(put(t, 2, 2, "File", 0x07), "\033[3;3H\033[0;37;40mFile\033[24;1H") << "after a command";
}

TEST(TerminalScreen, ClipsAndShowsPlaceholders) {
  platform::TerminalScreen t(6, 3, "UTF-8");
  t.set_cursor(0, 0);
  EXPECT_EQ(put(t, 3, 0, "abcdef"), "\033[1;4H\033[0;37;40mabc\033[1;1H");
  EXPECT_EQ(put(t, 5, 1, sjis("あ")), "\033[2;6H?\033[1;1H") << "half a character at the edge";
  EXPECT_EQ(put(t, 0, 2, std::string("\x1b[\x80\xa0\xfd\x82 ", 7)), "\033[3;1H?[????\033[1;1H");
  EXPECT_EQ(put(t, 0, 2, "z\x08y\x0dx\x0a\x07w"), "\033[3;1Hz\033[3;1Hy\033[3;1Hx\033[1;1H")
      << "control bytes move the write position, never print; below the last row nothing";
  EXPECT_EQ(put(t, -1, 0, "q") + put(t, 0, 3, "q"), "") << "writes that start outside change nothing";
}

// Before the terminal has said how wide it draws box characters, each is
// drawn so that it shows right either way: its filler first, then the glyph,
// which a wide terminal draws over the filler.
TEST(TerminalScreen, UnknownAmbiguousWidthDrawsForEither) {
  platform::TerminalScreen t(80, 25, "UTF-8");
  t.set_ambiguous_width_unknown();
  EXPECT_EQ(put(t, 0, 1, sjis("┌あ")), "\033[2;2H\033[0;37;40m─\033[2;1H┌\033[2;3Hあ\033[1;1H");
  int col = -1, row = -1;
  ASSERT_TRUE(t.append_width_probe(col, row));
  EXPECT_EQ(col * 100 + row, 1);
  EXPECT_EQ(t.take_output(), "\033[2;1H┌\033[6n\033[1;1H") << "the glyph again where it stands, then the question";
  t.set_ambiguous_wide(true);
  EXPECT_EQ(put(t, 0, 1, sjis("┌あ")), "") << "nothing on the screen to correct";
  EXPECT_EQ(put(t, 4, 1, sjis("─")), "\033[2;5H─\033[1;1H");

  platform::TerminalScreen top(80, 25, "UTF-8");
  top.set_ambiguous_width_unknown();
  put(top, 0, 0, sjis("┌") + "ab" + sjis("あ"));
  EXPECT_FALSE(top.append_width_probe(col, row)) << "no box glyph below row 0: no question yet";
  EXPECT_EQ(top.take_output(), "");
}

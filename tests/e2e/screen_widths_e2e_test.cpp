// The demo at the widths where double-byte characters of the background
// are cut by the texts laid over it: what a real terminal shows.
#include <gtest/gtest.h>

#include <regex>

#include "tests/e2e/demo_screen.h"
#include "tests/e2e/clock_text.h"
#include "tests/e2e/pty_session.h"
#include "tests/sjis_helper.h"

namespace {

const std::string kKarvel = KARVEL_E2E_BINARY;
const std::string kSource = KARVEL_SOURCE_DIR;
const std::regex kClock(kClockCells);

std::string screen(PtySession& s, int rows) {
  std::string text = "\n";
  for (int row = 0; row < rows; ++row) text += s.row_text(row) + "\n";
  return text;
}

// What no text of the demo holds, with the row: empty when there is none.
std::string strangers(PtySession& s, int rows) {
  static const std::set<std::string> allowed = demo_characters(kSource);
  std::string found;
  for (int row = 0; row < rows; ++row)
    for (const auto& c : utf8_characters(s.row_text(row)))
      if ((c.size() > 1 && !allowed.count(c)) || c == "?") found += c + " (row " + std::to_string(row) + ") ";
  return found;
}

struct Demo {
  explicit Demo(int cols, int rows = 25)
      : state(write_temp_file("widths-state.txt", "")),
        session({"/bin/sh", "-c", "cd '" + kSource + "/examples' && exec '" + kKarvel + "' karvel-demo.sh '" + state + "'"},
                cols, rows, {"KARVEL_E2E_START=10:00:00", "KARVEL_E2E_WAKEALARM=" + temp_dir() + "widths-alarm"}) {}
  // The clock is drawn by the key loop, after the first frame.
  bool ready() {
    return session.wait_until([&] {
      const std::string top = session.row_text(0);
      return top.find("Next Timer 10:03") != std::string::npos && std::regex_search(top, kClock);
    });
  }
  std::string state;
  PtySession session;
};

}  // namespace

TEST(ScreenWidths, TheDemoShowsOnlyWhatItsTextsHold) {
  for (int cols : {60, 79, 80, 81, 100, 110, 127}) {
    SCOPED_TRACE("at " + std::to_string(cols) + " columns");
    Demo demo(cols);
    PtySession& s = demo.session;
    ASSERT_TRUE(demo.ready()) << screen(s, 25);
    const std::string top = s.row_text(0);
    const std::string expected = demo_row0_before_clock(cols, "Next Timer 10:03");
    ASSERT_GE(top.size(), expected.size()) << top;
    EXPECT_EQ(top.substr(0, expected.size()), expected) << "Next Timer whole, the pattern around it as it is";
    EXPECT_TRUE(std::regex_match(top.substr(expected.size()), kClock)) << "the clock whole: " << top;
    // The information box: five lines, its right border on the last columns.
    int left = -1;
    for (int col = 0; col < cols; ++col)
      if (s.cell_text(col, 1) == "┌") left = col;
    ASSERT_GE(left, 0) << screen(s, 25);
    EXPECT_EQ(s.cell_text(left, 7), "└");
    for (int row = 2; row <= 6; ++row) {
      EXPECT_EQ(s.cell_text(left, row), "│") << "the box's left border, row " << row;
      EXPECT_EQ(s.cell_text(cols - 2, row), "│") << "its right border, row " << row;
    }
    EXPECT_EQ(strangers(s, 25), "") << screen(s, 25);
    s.send("\003");
    ASSERT_TRUE(s.wait_for_text(13, "終了しますか"));
    s.send("y");
    EXPECT_EQ(s.wait_exit(), 0);
  }
}

// A resize to a small size lays everything out afresh: no row of
// characters made of bytes of different texts.
TEST(ScreenWidths, AResizeToASmallSizeShowsOnlyWhatTheTextsHold) {
  Demo demo(80);
  PtySession& s = demo.session;
  ASSERT_TRUE(demo.ready());
  s.resize(49, 14);
  ASSERT_TRUE(s.wait_until([&] { return s.row_text(0).size() < 60 && std::regex_search(s.row_text(0), kClock); }))
      << screen(s, 14);
  ASSERT_TRUE(s.wait_until([&] { return strangers(s, 14).empty(); })) << strangers(s, 14) << screen(s, 14);
  int left = -1;
  for (int col = 0; col < 49; ++col)
    if (s.cell_text(col, 1) == "┌") left = col;
  ASSERT_GE(left, 0) << screen(s, 14);
  EXPECT_EQ(s.cell_text(47, 1), "┐") << "the box ends on the last column" << screen(s, 14);
  for (int row : {0, 8, 10, 13})
    EXPECT_EQ(s.cell_text(48, row), " ") << "the last column erased, row " << row << screen(s, 14);
  s.send("\003y");
  EXPECT_EQ(s.wait_exit(), 0);
}

// The demo at the widths where double-byte characters of the background
// are cut by the texts laid over it: what a real terminal shows.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "tests/e2e/pty_session.h"
#include "tests/sjis_helper.h"

namespace {

const std::string kKarvel = KARVEL_E2E_BINARY;
const std::string kSource = KARVEL_SOURCE_DIR;
const std::regex kClock(R"( ?\d+/\d\d [ \d]\d:\d\d:\d\d)");

// The UTF-8 characters of a text, one string each.
std::vector<std::string> characters(const std::string& utf8_text) {
  std::vector<std::string> out;
  for (size_t i = 0; i < utf8_text.size();) {
    auto b = static_cast<unsigned char>(utf8_text[i]);
    size_t n = b < 0x80 ? 1 : b < 0xe0 ? 2 : b < 0xf0 ? 3 : 4;
    out.push_back(utf8_text.substr(i, n));
    i += n;
  }
  return out;
}

// Every character other than ASCII that the demo's screen may show: those
// of its menu (pattern and captions), of its information file, and the frames.
std::set<std::string> demo_characters() {
  std::string texts = utf8(read_file_bytes(kSource + "/examples/karvel-demo.sh")) +
                      utf8(read_file_bytes(kSource + "/examples/karvel-info.txt")) + "┌┐└┘─│├┤《》ν";
  std::set<std::string> chars;
  for (const auto& c : characters(texts))
    if (c.size() > 1) chars.insert(c);
  return chars;
}

// Row 0 as a user should see it: the pattern's row, with "Next Timer 10:03"
// at column cols - 35 and the clock at cols - 15 over it; a character of the
// pattern that either cuts shows its other half as a blank. The clock's own
// 14 columns are left out.
std::string expected_row0(int cols) {
  const std::string pattern = sjis("karvel・・・・");
  std::string row;
  while (row.size() < static_cast<size_t>(cols)) row += pattern;
  row.resize(static_cast<size_t>(cols - 1));
  std::vector<char> over(row.size(), 0);
  const std::string timer = "Next Timer 10:03";
  for (size_t i = 0; i < timer.size(); ++i) {
    row[static_cast<size_t>(cols - 35) + i] = timer[i];
    over[static_cast<size_t>(cols - 35) + i] = 1;
  }
  const size_t clock = static_cast<size_t>(cols - 15);
  std::string shown;
  // Characters of the pattern in its own order, each kept whole or not at all.
  for (size_t i = 0; i < clock;) {
    const bool two = static_cast<unsigned char>(pattern[i % pattern.size()]) >= 0x81;
    if (!two) {
      shown += row[i++];
      continue;
    }
    const bool whole = i + 1 < clock && !over[i] && !over[i + 1];
    if (whole) shown += utf8(row.substr(i, 2));
    else for (size_t j = i; j < i + 2 && j < clock; ++j) shown += over[j] ? row[j] : ' ';
    i += 2;
  }
  return shown;
}

std::string screen(PtySession& s, int rows) {
  std::string text = "\n";
  for (int row = 0; row < rows; ++row) text += s.row_text(row) + "\n";
  return text;
}

// What no text of the demo holds, with the row: empty when there is none.
std::string strangers(PtySession& s, int rows) {
  static const std::set<std::string> allowed = demo_characters();
  std::string found;
  for (int row = 0; row < rows; ++row)
    for (const auto& c : characters(s.row_text(row)))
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
    const std::string expected = expected_row0(cols);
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
  s.send("\003y");
  EXPECT_EQ(s.wait_exit(), 0);
}

// Menus taller or wider than the terminal, in a real one: the view and its
// markers, the keys and the wheel that scroll it, cut captions, new sizes,
// and what a scroll costs in bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>

#include "tests/e2e/clock_text.h"
#include "tests/e2e/pty_session.h"
#include "tests/sjis_helper.h"

namespace {

const std::string kKarvel = KARVEL_E2E_BINARY;
// The wheel report is in the SGR form, which counts cells from 1: button 65 at 3;3 is a wheel-down
// notch over column 2, row 2, the first caption cell of a top menu.
const std::string kDown = "\033[B", kEnd = "\033[F", kPgDn = "\033[6~", kF2 = "\033OQ", kWheelDown = "\033[<65;3;3M";

// A menu file of its lines; n numbered items ("Item 001", ID=1 ...) where a line is "#n".
std::string menu_path(std::vector<std::string> lines) {
  // The clock must be switched on here, because wait_ready() takes its appearance as the sign that
  // keys are read.
  std::string s = ":KARVEL_INI\r\ncurrenttimedisp=on\r\n";
  for (const auto& l : lines) {
    if (l[0] != '#') {
      s += sjis(l) + "\r\n";
      continue;
    }
    // Numbering starts again at 1 for each "#n" line, and the ID equals the number, so the exit
    // status tells which item was chosen.
    for (int i = 1; i <= std::stoi(l.substr(1)); ++i) s += "[" + item_caption(i) + "]\r\nID=" + std::to_string(i) + "\r\n";
  }
  return write_temp_file("scroll.bat", s + ":END_KARVEL_INI\r\n");
}

// The leading line feed sets the dump off in a failure message and also marks where row 0 starts,
// which the resize test uses to cut that row away.
std::string screen(PtySession& s, int rows = 25) {
  std::string text = "\n";
  for (int row = 0; row < rows; ++row) text += s.row_text(row) + "\n";
  return text;
}

// The clock is drawn by the key loop only: once it shows, keys are read.
bool wait_ready(PtySession& s) {
  static const std::regex clock(kClockCells + "$");
  return s.wait_until([&] { return std::regex_search(s.row_text(0), clock); });
}

// The text as the emulator shows it: it draws the frame characters, the
// markers and the ellipsis one cell wide, each followed by its filler.
std::string n(const std::string& text) {
  // The filler of a left corner or a horizontal is another horizontal; the others take a blank. So
  // "┌─┐" becomes "┌───┐" once the last blank is dropped.
  static const std::pair<const char*, const char*> fillers[] = {
      {"┌", "┌─"}, {"─", "──"}, {"└", "└─"}, {"┐", "┐ "}, {"┘", "┘ "}, {"│", "│ "}, {"▲", "▲ "}, {"▼", "▼ "}, {"…", "… "}};
  std::string out;
  for (size_t i = 0; i < text.size();) {
    bool done = false;
    for (auto [from, to] : fillers) {
      if (text.compare(i, std::string(from).size(), from) != 0) continue;
      out += to;
      i += std::string(from).size();
      done = true;
      break;
    }
    // Other text is copied byte by byte. No match can begin in the middle of a character, since
    // UTF-8 lead and continuation bytes differ.
    if (!done) out += text[i++];
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();  // as row_text drops them
  return out;
}

// Since n() drops trailing blanks, a text ending in a frame character is matched without its
// filler.
bool starts(PtySession& s, int row, const std::string& text) {
  return s.wait_until([&] { return s.row_text(row).starts_with(n(text)); });
}

}  // namespace

TEST(ScrollingE2E, ATallTopMenuShowsAViewAndScrolls) {
  // Row 0, the two frame rows and the last row leave rows - 4 lines for items: 21 on 25 rows, so
  // Item 021 stands on row 22, and 20 on 24 rows.
  for (int rows : {25, 24}) {
    PtySession s({kKarvel, menu_path({"{ 0}", "#30"})}, 80, rows);
    ASSERT_TRUE(starts(s, 2, "│Item 001") && wait_ready(s)) << screen(s, rows);
    EXPECT_EQ(s.row_text(1), n("┌─────┐"));
    EXPECT_EQ(s.row_text(rows - 2), n("└────▼┘")) << screen(s, rows);
    EXPECT_EQ(s.row_text(rows - 3), n("│" + item_caption(rows - 4) + "  │"));
    s.send(kEnd);
    ASSERT_TRUE(starts(s, 1, "┌────▲┐")) << screen(s, rows);
    EXPECT_EQ(s.row_text(rows - 3), n("│Item 030  │"));
    // Column 3 is the second letter of the caption, after the two cells of the frame.
    EXPECT_TRUE(s.reverse(3, rows - 3));
    s.send("\r");
    EXPECT_EQ(s.wait_exit(), 30) << rows;
  }
}

TEST(ScrollingE2E, ASubmenuOfTwentyTwoLinesOnTwentyFiveRows) {
  PtySession s({kKarvel, menu_path({"{ 0}", "[&Big]", "SUB=1", "[E&xit]", "ID=99", "{ 1}", "#22"})});
  ASSERT_TRUE(starts(s, 2, "│Big") && wait_ready(s)) << screen(s);
  s.send("b");
  // The submenu stands to the right of its parent, so its frame is looked for at the end of the
  // row.
  ASSERT_TRUE(s.wait_until([&] { return s.row_text(23).ends_with(n("└────▼┘")); })) << screen(s);
  // A menu opens without a bar and the first Down puts it on item 1, so 22 Downs reach item 22,
  // one more than the view's 21 lines.
  s.send(repeat(kDown, 22));
  ASSERT_TRUE(s.wait_until([&] { return s.row_text(1).ends_with(n("┌────▲┐")); })) << screen(s);
  EXPECT_TRUE(s.row_text(22).ends_with(n("│Item 022  │"))) << screen(s);
  s.send("\r");
  EXPECT_EQ(s.wait_exit(), 22);
}

// With 21 lines in view, the last page starts at 256 - 21 + 1 = 236. Three wheel notches move the
// view one line each, from Item 001 to Item 004.
TEST(ScrollingE2E, TheMenuOfTheMostItemsTopToBottom) {
  struct Case {
    const char* what;
    std::string keys;
    const char* first_shown;
    int bar_row;  // -1: no bar
  } cases[] = {
      {"End", kEnd, "│Item 236", 22},
      {"Page Down", repeat(kPgDn, 13), "│Item 236", 22},
      {"the wheel", repeat(kWheelDown, 3), "│Item 004", -1},
  };
  for (const auto& c : cases) {
    PtySession s({kKarvel, menu_path({"{ 0}", "#256"})});
    ASSERT_TRUE(starts(s, 2, "│Item 001") && wait_ready(s)) << c.what;
    s.send(c.keys);
    ASSERT_TRUE(starts(s, 2, c.first_shown)) << c.what << screen(s);
    if (c.bar_row >= 0) {
      EXPECT_TRUE(starts(s, c.bar_row, "│Item 256") && s.reverse(2, c.bar_row)) << c.what << screen(s);
    }
    s.send("\033");  // item 256's exit code would read as 0
    EXPECT_EQ(s.wait_exit(), 0) << c.what;
  }
}

TEST(ScrollingE2E, AHotkeyOrAnAcceleratorOpensTheSubmenuOfAnItemOutOfView) {
  const std::string menu =
      menu_path({"{ 0}", "#27", "[&Zed]", "SUB=1", "ACCEL=F2", "{ 1}", "[&Inner]", "ID=77"});
  for (const std::string& key : {std::string("z"), kF2}) {
    PtySession s({kKarvel, menu});
    ASSERT_TRUE(starts(s, 2, "│Item 001") && wait_ready(s));
    s.send(key);
    ASSERT_TRUE(starts(s, 22, "│Zed     》│Inner")) << screen(s);
    EXPECT_TRUE(s.row_text(2).starts_with(n("│Item 008"))) << "scrolled to it first" << screen(s);
    s.send("i");
    EXPECT_EQ(s.wait_exit(), 77);
  }
}

TEST(ScrollingE2E, ACaptionWiderThanTheScreenIsCut) {
  // The 49 letters make the cut fall inside a double-byte character. Inside the frame are 27 x 2 =
  // 54 cells: 49 letters, 2 for the ellipsis, 1 blank where half of あ would have stood, and the 2
  // blanks that end the other captions too.
  const std::string caption = std::string(49, 'a') + repeat("あ", 25) + "b";
  PtySession s({kKarvel, menu_path({"{ 0}", "[" + caption + "]", "ID=4"})}, 60, 25);
  ASSERT_TRUE(starts(s, 2, "│aaaa") && wait_ready(s)) << screen(s);
  EXPECT_EQ(s.row_text(2), n("│" + std::string(49, 'a') + "…   │")) << screen(s);
  EXPECT_EQ(s.row_text(1), n("┌" + repeat("─", 27) + "┐"));
  s.send(kDown + "\r");
  EXPECT_EQ(s.wait_exit(), 4);
}

TEST(ScrollingE2E, AResizeToAViewAndBackWithASubmenuOpen) {
  PtySession s({kKarvel, menu_path({"{ 0}", "#24", "[&Zed]", "SUB=1", "{ 1}", "#15"})}, 100, 40);
  ASSERT_TRUE(starts(s, 2, "│Item 001") && wait_ready(s));
  s.send("z" + repeat(kDown, 3));
  // Fifteen lines do not fit below Zed on row 26, so the submenu is moved up: item 1 is on row 23
  // and the bar, on item 3, on row 25. Column 17 lies in the submenu's caption, which starts at
  // column 14.
  ASSERT_TRUE(s.wait_until([&] { return s.reverse(17, 25); })) << screen(s, 40);
  const std::string before = screen(s, 40);
  s.resize(60, 12);
  ASSERT_TRUE(starts(s, 9, "│Zed     》│Item 008")) << screen(s, 12);
  EXPECT_TRUE(s.row_text(2).starts_with(n("│Item 018  │Item 001"))) << screen(s, 12);
  EXPECT_TRUE(s.reverse(17, 4)) << "the bar kept" << screen(s, 12);
  s.resize(100, 40);
  ASSERT_TRUE(s.wait_until([&] { return s.reverse(17, 25) && s.row_text(2).starts_with(n("│Item 001")); })) << screen(s, 40);
  // The clock may have moved on: the rows under it are compared.
  const std::string after = screen(s, 40);
  // The search from position 1 skips the leading line feed and finds the end of row 0, where the
  // clock is.
  EXPECT_EQ(after.substr(after.find('\n', 1)), before.substr(before.find('\n', 1)));
  s.send("\r");
  EXPECT_EQ(s.wait_exit(), 3);
}

TEST(ScrollingE2E, AScreenOfThreeRowsEndsWithTheMessageAnd255) {
  PtySession s({kKarvel, menu_path({"{ 0}", "#3"})}, 80, 3);
  ASSERT_TRUE(s.wait_until([&] { return screen(s, 3).find("行数が多すぎます。") != std::string::npos; })) << screen(s, 3);
  s.send("x");
  EXPECT_EQ(s.wait_exit(), 255);
}

// A Down that scrolls rewrites the window's rows, only the cells that
// differ; one that only moves the bar rewrites two lines.
TEST(ScrollingE2E, BytesPerDown) {
  auto bytes_for_down = [](int rows, int downs_before) {
    PtySession s({kKarvel, menu_path({"{ 0}", "#30"})}, 80, rows);
    // EXPECT and not ASSERT, as a fatal assertion returns without a value and this lambda returns
    // a count.
    EXPECT_TRUE(starts(s, 2, "│Item 001") && wait_ready(s));
    s.send(repeat(kDown, downs_before));
    const int bar_row = 1 + (downs_before < rows - 4 ? downs_before : rows - 4);
    // The earlier Downs must have been drawn before the count starts, or their bytes would be
    // added to the measured one.
    EXPECT_TRUE(s.wait_until([&] { return s.reverse(3, bar_row); })) << screen(s, rows);
    const size_t before = s.output().size();
    const std::string next = item_caption(downs_before + 1);
    s.send(kDown);
    // After 5 Downs on 25 rows the bar goes from row 6 to 7. After 21 it is on the last line, row
    // 22, and stays there while the items move; that row is in reverse already, so the new caption
    // is what shows the key was handled.
    const int row = downs_before < rows - 4 ? bar_row + 1 : bar_row;
    EXPECT_TRUE(s.wait_until([&] { return s.reverse(3, row) && s.row_text(row).starts_with(n("│" + next)); }))
        << screen(s, rows);
    const size_t bytes = s.output().size() - before;
    s.send("\033");
    EXPECT_EQ(s.wait_exit(), 0);
    return bytes;
  };
  // Thirty items fit in the 36 lines of a 40-row screen but not in the 21 of a 25-row one. The
  // scrolling cost is printed, not checked.
  const size_t fits = bytes_for_down(40, 5), inside = bytes_for_down(25, 5), scrolls = bytes_for_down(25, 21);
  std::printf("bytes per Down: window that fits %zu, inside a view %zu, at the view's edge (scrolls) %zu\n", fits,
              inside, scrolls);
  EXPECT_EQ(inside, fits) << "a Down inside a view costs what it costs in a window that fits";
}

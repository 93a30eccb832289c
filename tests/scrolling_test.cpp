// Whole runs on the in-memory platform with menus taller or wider than the
// screen: views with their markers, the keys and the wheel that move them,
// cut captions, and new sizes.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "launcher/core/run.h"
#include "platform/memory/memory_platform.h"
#include "tests/sjis_helper.h"

namespace {

// The extended keys are two bytes, a NUL and a code, so the length 2 is given: without it the
// string would end at the NUL and be empty. Enter, Esc and Ctrl-L are one byte each, which matters
// where a test counts bytes.
const std::string kUp("\0H", 2), kDown("\0P", 2), kHome("\0G", 2), kEnd("\0O", 2), kPgUp("\0I", 2),
    kPgDn("\0Q", 2), kRight("\0M", 2), kLeft("\0K", 2), kF2("\0<", 2), kEnter = "\r", kEsc = "\x1b",
    kCtrlL = "\x0c";

// Items "Item 001" ... with IDs from 1; `extra` lines follow item `at`.
std::vector<std::string> numbered(int n, int at = 0, std::vector<std::string> extra = {}) {
  // Each item gives a caption line and an ID line, and `extra` goes in after the ID line, so it
  // belongs to that item. The default `at` of 0 matches no item, as i starts at 1. IDs restart at
  // 1 on each call, so two calls within one menu repeat IDs.
  std::vector<std::string> lines;
  for (int i = 1; i <= n; ++i) {
    lines.push_back("[" + item_caption(i) + "]");
    lines.push_back("ID=" + std::to_string(i));
    if (i == at) lines.insert(lines.end(), extra.begin(), extra.end());
  }
  return lines;
}

// The parts are joined in the order given between the two marker lines, with CR LF after each
// line. A part is a run of plain lines, so a menu header, generated items and hand-written items
// can be mixed freely.
std::string menu_of(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> all{":KARVEL_INI"};
  for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  all.push_back(":END_KARVEL_INI");
  std::string s;
  for (auto& l : all) s += l + "\r\n";
  return s;
}

// One input for a run. Only kKeys uses `keys`; a and b are column and row for a click, columns and
// rows for a new size, and stay 0 for the wheel.
struct Step {
  enum { kKeys, kWheelUp, kWheelDown, kClick, kResize } what;
  std::string keys;
  int a = 0, b = 0;
};
Step keys(std::string k) { return {Step::kKeys, std::move(k)}; }
Step wheel(bool up) { return {up ? Step::kWheelUp : Step::kWheelDown, ""}; }
Step click(int col, int row) { return {Step::kClick, "", col, row}; }
Step resize(int cols, int rows) { return {Step::kResize, "", cols, rows}; }

// A run until the steps are used up: the launcher then waits (code -1) or
// has decided.
struct MenuRun {
  // The whole run happens in the constructor, so a test only reads `code` and the screen left in
  // `p`. Each MenuRun starts from nothing: to look at a state and then act on it, a test makes a
  // second run with the same steps and more.
  MenuRun(const std::string& menu, std::vector<Step> steps, int cols = 80, int rows = 25, const char* cursor = nullptr)
      : p(cols, rows) {
    p.clock.month = 3;
    p.clock.day = 9;
    p.clock.hour = 10;
    // A run with no input left ends in IdleTooLong because of this limit; the catch below depends
    // on it.
    p.idle_limit_seconds = 1;
    // The same descriptor as env.result_fd names below; the caption test reads the result line
    // back from here.
    p.descriptors[3];
    // All steps are queued, in their order, before the launcher starts, since run_karvel does not
    // come back between them.
    for (const auto& s : steps) {
      switch (s.what) {
        case Step::kKeys: p.type_later(s.keys); break;
        case Step::kWheelUp: p.wheel_later(true); break;
        case Step::kWheelDown: p.wheel_later(false); break;
        case Step::kClick: p.click_later(s.a, s.b); break;
        case Step::kResize: p.resize_later(s.a, s.b); break;
      }
    }
    karvel::UserEnvironment env;
    env.result_fd = "3";
    if (cursor) env.cursor = cursor;
    const std::string path = write_temp_file("menu.bat", menu);
    const char* argv[] = {"karvel", path.c_str()};
    try {
      code = karvel::run_karvel(2, argv, p, nullptr, env);
    } catch (const platform::IdleTooLong&) {
      // Running out of steps is an expected end, not a failure. The platform outlives the
      // exception, so the screen can still be read as it was while the launcher waited.
      code = -1;
    }
  }
  // Rows from..to as UTF-8, trailing blanks dropped.
  std::string rows(int from, int to) const {
    // A line break goes between rows but not after the last, so the result compares directly with
    // a joined literal.
    std::string s;
    for (int r = from; r <= to; ++r) s += utf8(p.row_text(r)) + (r < to ? "\n" : "");
    return s;
  }
  platform::MemoryPlatform p;
  // A value that neither a finished run nor a waiting one is given here, so it is told apart from
  // both.
  int code = -2;
};

// The lines of a window at column 0 of "Item nnn" captions, first..last.
std::string item_rows(int first, int last) {
  // Each border character takes two columns, so the caption is in columns 2 to 9, two blanks
  // follow, and the right border is in columns 12 and 13. That is why the tests read a caption
  // with substr(2, 8).
  std::string s;
  for (int i = first; i <= last; ++i) s += "│" + item_caption(i) + "  │" + (i < last ? "\n" : "");
  return s;
}

}  // namespace

// --- Taller than the screen ---------------------------------------------

TEST(TallMenu, ShowsAViewWithMarkersInItsBorders) {
  // The window leaves the first and the last row free and has two borders, so a view has four
  // lines fewer than the screen has rows: 21 on 25 rows, 20 on 24. At the end, 30 items on 25 rows
  // start at 30 - 21 + 1 = 10. On 24 rows, 22 Downs put the bar on Item 022, and the view is 3 to
  // 22.
  const std::string menu = menu_of({{"{ 0}"}, numbered(30)});
  struct Case {
    int rows;
    std::string keys;
    std::string screen;  // rows 1 to rows - 2
  } cases[] = {
      {25, "", "┌─────┐\n" + item_rows(1, 21) + "\n└────▼┘"},
      {24, "", "┌─────┐\n" + item_rows(1, 20) + "\n└────▼┘"},
      {25, kEnd, "┌────▲┐\n" + item_rows(10, 30) + "\n└─────┘"},
      {24, repeat(kDown, 22), "┌────▲┐\n" + item_rows(3, 22) + "\n└────▼┘"},
  };
  for (const auto& c : cases) {
    MenuRun r(menu, {keys(c.keys)}, 80, c.rows);
    EXPECT_EQ(r.code, -1);
    EXPECT_EQ(r.rows(1, c.rows - 2), c.screen) << c.rows << " rows, keys " << c.keys.size();
    EXPECT_EQ(r.p.row_text(c.rows - 1), "") << "the last row stays free";
  }
  // With 20 lines from row 2 on, the last line of the view is row 21. attr_row gives two hex
  // digits for each column, here 70 under the bar and 07 elsewhere, for the eight columns of the
  // caption.
  MenuRun bar(menu, {keys(repeat(kDown, 22))}, 80, 24);
  EXPECT_EQ(bar.p.attr_row(21, 2, 8), "7070707070707070") << "the bar on the view's last line";
  EXPECT_EQ(bar.p.attr_row(20, 2, 8), "0707070707070707");
}

TEST(TallMenu, KeysMoveTheBarAndTheViewFollows) {
  // A view of 21 lines over 30 items, so the first line shown is between 1 and 10. A page moves
  // the bar by 21 and stops at the ends: from Item 002 it goes to 23, while the view stops at 10;
  // from Item 030 Page Up goes to 9, and the view goes back to 1.
  const std::string menu = menu_of({{"{ 0}"}, numbered(30)});
  struct Case {
    const char* what;
    std::string keys;
    int code;
    const char* first_shown;  // the caption on row 2
  } cases[] = {
      {"Down at the view's edge scrolls by one line", repeat(kDown, 22), 22, "Item 002"},
      {"Up from the first line wraps to the last", kUp, 30, "Item 010"},
      {"Up at the view's top edge scrolls by one", kEnd + repeat(kUp, 21), 9, "Item 009"},
      {"End", kEnd, 30, "Item 010"},
      {"Home after End", kEnd + kHome, 1, "Item 001"},
      {"Page Down from no bar: the view's last line", kPgDn, 21, "Item 001"},
      {"Page Down twice: the last line", kPgDn + kPgDn, 30, "Item 010"},
      {"Page Up from the last line", kEnd + kPgUp, 9, "Item 001"},
      {"Page Down a view further, the view stopping at the end", kDown + kDown + kPgDn, 23, "Item 010"},
  };
  for (const auto& c : cases) {
    // Each case runs twice: the first run is left waiting, to read the view; the second adds
    // Enter, and the ID it returns tells which item the bar was on.
    MenuRun waits(menu, {keys(c.keys)});
    EXPECT_EQ(waits.p.row_text(2).substr(2, 8), c.first_shown) << c.what;
    MenuRun chosen(menu, {keys(c.keys + kEnter)});
    EXPECT_EQ(chosen.code, c.code) << c.what;
  }
}

TEST(TallMenu, TheMenuOfTheMostItemsTopToBottom) {
  // The last view starts at 256 - 21 + 1 = 236. Twelve pages reach only 12 * 21 = 252, so the
  // thirteenth is the one that must stop at 256. In the last case the bar is on Item 001 and two
  // wheel steps start the view at 3, so the bar is moved to 3.
  const std::string menu = menu_of({{"{ 0}"}, numbered(256)});
  struct Case {
    const char* what;
    std::vector<Step> steps;
    int code;
    const char* first_shown;
  } cases[] = {
      {"End", {keys(kEnd)}, 256, "Item 236"},
      {"Page Down thirteen times", {keys(repeat(kPgDn, 13))}, 256, "Item 236"},
      {"Down 256 times", {keys(repeat(kDown, 256))}, 256, "Item 236"},
      {"the wheel scrolls the view, no bar", {wheel(false), wheel(false), wheel(false)}, 0, "Item 004"},
      {"and back up", {wheel(false), wheel(false), wheel(true)}, 0, "Item 002"},
      {"a bar the view leaves comes along", {keys(kDown), wheel(false), wheel(false)}, 3, "Item 003"},
  };
  for (const auto& c : cases) {
    MenuRun waits(menu, c.steps);
    EXPECT_EQ(waits.p.row_text(2).substr(2, 8), c.first_shown) << c.what;
    std::vector<Step> then = c.steps;
    then.push_back(keys(kEnter));
    // Code 0 marks the cases without a bar, where only the view is checked and Enter is not tried.
    if (c.code == 0) continue;
    MenuRun chosen(menu, then);
    EXPECT_EQ(chosen.code, c.code) << c.what;
  }
  // At the end only the upper marker is left: the bottom border is plain, as nothing follows
  // below.
  MenuRun end(menu, {keys(kEnd)});
  EXPECT_EQ(end.rows(1, 1), "┌────▲┐");
  EXPECT_EQ(end.rows(23, 23), "└─────┘");
}

TEST(TallMenu, AClickOnAMarkerScrollsByOneLine) {
  const std::string menu = menu_of({{"{ 0}"}, numbered(30)});
  // The marker is the sixth character of the border, so it covers columns 10 and 11. One click on
  // each half must scroll, which takes the view from Item 001 to Item 003.
  MenuRun down(menu, {click(10, 23), click(11, 23)});
  EXPECT_EQ(down.p.row_text(2).substr(2, 8), "Item 003");
  MenuRun up(menu, {keys(kEnd), click(10, 1)});
  EXPECT_EQ(up.p.row_text(2).substr(2, 8), "Item 009");
  MenuRun frame(menu, {click(8, 23), click(5, 1)});
  EXPECT_EQ(frame.p.row_text(2).substr(2, 8), "Item 001") << "the border beside the marker does nothing";
}

TEST(TallMenu, ASubmenuOfTwentyTwoLinesOnTwentyFiveRows) {
  // 22 lines are one more than the view holds, so End scrolls by exactly one and shows 2 to 22.
  // The submenu starts at column 8, over the opener's right border, and its captions at column 10.
  const std::string menu = menu_of({{"{ 0}", "[&Big]", "SUB=1", "[E&xit]", "ID=99", "{ 1}"}, numbered(22)});
  MenuRun r(menu, {keys("b" + kEnd)});
  EXPECT_EQ(r.code, -1);
  EXPECT_EQ(r.rows(1, 3), "┌───┌────▲┐\n│Big 》│Item 002  │\n│Exit  │Item 003  │");
  EXPECT_EQ(r.rows(22, 23), "        │Item 022  │\n        └─────┘");
  EXPECT_EQ(r.p.attr_row(22, 10, 8), "7070707070707070");
  MenuRun chosen(menu, {keys("b" + kEnd + kEnter)});
  EXPECT_EQ(chosen.code, 22);
  MenuRun again(menu, {keys("b" + kEnd + kEsc + "b")});
  EXPECT_EQ(again.rows(1, 1), "┌───┌─────┐") << "opened again, its view starts at the top";
}

// The view of every open window is kept while a submenu is open, and the
// chain is redrawn with them.
TEST(TallMenu, ViewsOfOpenWindowsAreKept) {
  // The top menu has 30 items with Zed last, so End shows 10 to 30 with Zed on row 22. The keys
  // then open menu 1, put the bar on Go, open menu 2 and close it again, which redraws the two
  // windows left.
  const std::string menu =
      menu_of({{"{ 0}"}, numbered(29), {"[&Zed]", "SUB=1", "{ 1}", "[&Go]", "SUB=2", "[&Stay]", "ID=50", "{ 2}", "[&Deep]", "ID=60"}});
  MenuRun r(menu, {keys(kEnd + kRight + kDown + kRight + kLeft)});
  EXPECT_EQ(r.p.row_text(2).substr(2, 8), "Item 010") << "the top menu's view as it was";
  EXPECT_EQ(utf8(r.p.row_text(22)), "│Zed     》│Stay  │") << "the opener on the view's last line";
  MenuRun chosen(menu, {keys(kEnd + kRight + kDown + kRight + kLeft + kEnter)});
  EXPECT_EQ(chosen.code, -1) << "the bar on Go: Enter opens it again";
  EXPECT_EQ(utf8(chosen.p.row_text(22)), "│Zed     》│Stay  │Deep  │") << chosen.rows(20, 24);
}

TEST(TallMenu, AHotkeyOrAnAcceleratorToAnItemOutOfViewScrollsToItFirst) {
  // Zed is the 28th of 31 items and out of the first view. Scrolled just far enough to be the last
  // line, it gives a view from 28 - 21 + 1 = 8. The scroll has to come before the submenu opens,
  // as the submenu is placed beside its opener's row.
  const std::string menu = menu_of({{"{ 0}"}, numbered(27), {"[&Zed]", "SUB=1", "ACCEL=F2"}, numbered(3),
                                    {"{ 1}", "[&Inner]", "ID=77"}});
  for (const std::string& key : {std::string("z"), kF2}) {
    MenuRun r(menu, {keys(key)});
    EXPECT_EQ(r.p.row_text(2).substr(2, 8), "Item 008") << "Zed on the view's last line";
    EXPECT_EQ(utf8(r.p.row_text(22)), "│Zed     》│Inner   │") << "the submenu opens beside it";
    MenuRun chosen(menu, {keys(key + "i")});
    EXPECT_EQ(chosen.code, 77);
  }
}

TEST(TallMenu, TheDefaultItemAndTheWaitingCursorAreInView) {
  // DEFAULT=on follows the ID line of item 25, so the run starts with the bar there, without a
  // key: the view starts at 25 - 21 + 1 = 5 and the item is on row 22, where the cursor waits too.
  const std::string menu = menu_of({{"{ 0}"}, numbered(25, 25, {"DEFAULT=on"}), numbered(5)});
  MenuRun r(menu, {}, 80, 25, "bar");
  EXPECT_EQ(r.p.row_text(2).substr(2, 8), "Item 005");
  EXPECT_EQ(r.p.attr_row(22, 2, 8), "7070707070707070") << "Item 025 on the view's last line";
  EXPECT_EQ(r.p.waiting_row, 22);
  MenuRun redrawn(menu, {keys(kCtrlL)}, 80, 25, "bar");
  EXPECT_EQ(redrawn.p.screen_text(), r.p.screen_text()) << "Ctrl-L keeps the view";
}

TEST(TallMenu, OnlyAScreenWithoutRoomForOneLineEndsTheRun) {
  const std::string menu = menu_of({{"{ 0}"}, numbered(3)});
  // Two free rows and two borders use up four rows, so 3 and 4 leave no line for an item. The run
  // must then end with 255 and the message, and five rows are the least that work.
  for (int rows : {3, 4}) {
    platform::MemoryPlatform p(80, rows);
    p.type("q");
    const std::string path = write_temp_file("menu.bat", menu);
    const char* argv[] = {"karvel", path.c_str()};
    EXPECT_EQ(karvel::run_karvel(2, argv, p), 255) << rows;
    EXPECT_EQ(p.out.bytes, sjis("行数が多すぎます。\n")) << rows;
  }
  MenuRun five(menu, {keys(kEnd + kEnter)}, 80, 5);
  EXPECT_EQ(five.code, 3) << "five rows: a view of one line";
}

// Scrolling writes the window's rows and nothing else of the screen.
TEST(TallMenu, ScrollingRewritesOnlyTheWindowsRows) {
  // Notes every cell written once the key bytes before the scroll are read.
  struct Watching : platform::MemoryPlatform {
    // Key bytes that must have been read before writes are noted; 0 would note the first drawing
    // too.
    size_t from_byte = 0;
    std::vector<std::pair<int, int>> written;  // row, last column
    void put_attr_text(int col, int row, const char* text, size_t length, uint8_t attr) override {
      // The end column is inclusive, hence the - 1. The call is still passed on, or the screen
      // would stay empty and the check that it scrolled would fail.
      if (bytes_read >= from_byte) written.push_back({row, col + static_cast<int>(length) - 1});
      MemoryPlatform::put_attr_text(col, row, text, length, attr);
    }
  } p;
  p.clock.hour = 10;
  p.idle_limit_seconds = 1;
  // A Down is two bytes, so 21 of them are 42, and the 22nd is the one that scrolls.
  p.from_byte = 42;  // 21 Downs: the bar on the view's last line
  p.type_later(repeat(kDown, 22));
  const std::string path = write_temp_file("menu.bat", menu_of({{"wallpaper=\"-\"", "{ 0}"}, numbered(30)}));
  const char* argv[] = {"karvel", path.c_str()};
  EXPECT_THROW(karvel::run_karvel(2, argv, p), platform::IdleTooLong);
  EXPECT_EQ(p.row_text(2).substr(2, 8), "Item 002") << "it scrolled";
  // Without this the loop below would pass when nothing was noted at all.
  ASSERT_FALSE(p.written.empty());
  for (auto [row, last_col] : p.written) {
    EXPECT_TRUE(row >= 1 && row <= 23) << row;
    // The window is 14 columns wide from column 0, so 13 is its last.
    EXPECT_LE(last_col, 13) << row << ": the window's columns";
  }
}

// --- Wider than the screen ----------------------------------------------

TEST(WideMenu, ACaptionPastTheEdgeIsCutWithAnEllipsis) {
  // 49 single bytes and then double-byte characters: the cut falls in one.
  const std::string caption = std::string(49, 'a') + repeat(sjis("あ"), 25) + "b";
  // 49 single bytes, 25 characters of two bytes and one more byte.
  ASSERT_EQ(caption.size(), 100u);
  const std::string menu = ":KARVEL_INI\r\n{ 0}\r\n[" + caption + "]\r\nID=4\r\n[&Short]\r\nID=5\r\n:END_KARVEL_INI\r\n";
  MenuRun r(menu, {keys(kDown)}, 60, 25);
  // The caption gets 52 columns here. The ellipsis takes two of them, which leaves 50 for text: 49
  // letters fit, but the next character would need columns 50 and 51, so it is dropped whole and a
  // blank fills the column.
  const std::string cut = std::string(49, 'a') + "… ";
  EXPECT_EQ(r.rows(1, 3), "┌" + repeat("─", 27) + "┐\n│" + cut + "  │\n│Short" + std::string(47, ' ') + "  │");
  EXPECT_EQ(r.p.attr_row(2, 2, 52), repeat("70", 52)) << "the bar shows the same cut";
  // The caption starts at column 2, so the ellipsis after 49 letters is at byte 51.
  EXPECT_EQ(r.p.raw_row_text(2).substr(51, 2), sjis("…")) << "never half a character";
  MenuRun chosen(menu, {keys(kDown + kEnter)}, 60, 25);
  EXPECT_EQ(chosen.code, 4);
  EXPECT_EQ(chosen.p.descriptors[3], "4 key " + caption.substr(0, 79) + "\n")
      << "the caption in the result as the menu file's reader keeps it, uncut by the screen";
}

// --- New sizes ------------------------------------------------------------

TEST(Resize, AWindowGoesFromFittingToAViewAndBackWithASubmenuOpen) {
  // Zed is the 25th of 30 items. 40 rows have room for 36 lines, so both windows fit; 12 rows
  // leave 8, so both become views. The top menu then shows 18 to 25 with Zed last, and the submenu
  // 1 to 8.
  const std::string menu = menu_of({{"{ 0}"}, numbered(24), {"[&Zed]", "SUB=1"}, numbered(5), {"{ 1}"}, numbered(15)});
  const std::string open = "z" + repeat(kDown, 3);
  MenuRun before(menu, {keys(open)}, 100, 40);
  MenuRun small(menu, {keys(open), resize(60, 12)}, 100, 40);
  std::string both = "┌────▲┌─────┐\n";
  // Seven rows pair Item 018 with Item 001 up to Item 024 with Item 007; the eighth is Zed's own
  // row, beside Item 008.
  for (int i = 18; i <= 24; ++i) both += "│" + item_caption(i) + "  │" + item_caption(i - 17) + "  │\n";
  EXPECT_EQ(small.rows(1, 10), both + "│Zed     》│Item 008  │\n└────▼└────▼┘")
      << "the opener in view beside its submenu, the bar kept: " << small.rows(0, 11);
  // Three Downs put the bar on Item 003, the third line of the view and so row 4; the submenu's
  // captions start at column 14.
  EXPECT_EQ(small.p.attr_row(4, 14, 8), "7070707070707070");
  MenuRun back(menu, {keys(open), resize(60, 12), resize(100, 40)}, 100, 40);
  EXPECT_EQ(back.p.screen_text(), before.p.screen_text()) << "as it was before";
  MenuRun chosen(menu, {keys(open), resize(60, 12), resize(100, 40), keys(kEnter)}, 100, 40);
  EXPECT_EQ(chosen.code, 3) << "the highlighted item kept";
}

// The menu behind the prompt must be laid out again as well: with 12 rows its view starts on row
// 2, so row 7 holds Item 006 with the prompt to its right.
TEST(Resize, TheExitPromptIsLaidOutAtOnceOnTop) {
  const std::string menu = menu_of({{"exitprompt=on", "wallpaper=\"-\"", "{ 0}"}, numbered(30)});
  MenuRun shown(menu, {keys(kEsc), resize(60, 12)});
  EXPECT_EQ(shown.code, -1);
  EXPECT_TRUE(utf8(shown.p.row_text(7)).starts_with("│Item 006  │")) << shown.rows(0, 11);
  EXPECT_NE(utf8(shown.p.row_text(7)).find("│終了しますか(Yes/No)？  │"), std::string::npos) << shown.rows(0, 11);
  EXPECT_EQ(shown.p.row_text(11).find('~'), std::string::npos) << "nothing of the old size stays";
  MenuRun repainted(menu, {keys(kEsc), resize(60, 12), keys(kCtrlL)});
  EXPECT_EQ(repainted.code, -1) << "Ctrl-L at the prompt repaints, it does not answer";
  EXPECT_EQ(repainted.p.screen_text(), shown.p.screen_text());
  MenuRun yes(menu, {keys(kEsc), resize(60, 12), keys(kCtrlL + "y")});
  EXPECT_EQ(yes.code, 0);
  // After the n the keys go to the menu again, and End and Enter choose its last item.
  MenuRun no(menu, {keys(kEsc), resize(60, 12), keys("n" + kEnd + kEnter)});
  EXPECT_EQ(no.code, 30);
}

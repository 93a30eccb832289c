/*
 * Draws menus, wallpaper, clock and information box into an in-memory character grid, then
 * compares the cells, their attributes and the launcher's own state with expected values. Most
 * tests build a LauncherAt, whose launcher k holds settings, items and screen state and whose
 * platform p holds the grid, the clock and the queued keys. Order matters: settings come first,
 * then the preparing call (opening directions or wallpaper), then the drawing. The window drawn
 * last is kept in k.screen.window, and the box and repaint tests build on it. Positions are
 * counted in bytes, so a line-drawing glyph takes two columns.
 */
#include <gtest/gtest.h>

#include "launcher/core/key_loop.h"
#include "launcher/state/texts.h"
#include "launcher/screen/clock.h"
#include "launcher/screen/info_box.h"
#include "launcher/screen/menu_window.h"
#include "launcher/screen/screen.h"
#include "launcher/screen/wallpaper.h"
#include "tests/launcher_fixture.h"
#include "tests/sjis_helper.h"

using namespace karvel;

namespace {

// Rows from..to of the grid as UTF-8 text, trailing blanks dropped.
std::string rows(const platform::MemoryPlatform& p, int from, int to) {
  // Newlines stand only between rows, so four blank rows give three newlines.
  std::string s;
  for (int r = from; r <= to; ++r) s += utf8(p.row_text(r)) + (r < to ? "\n" : "");
  return s;
}

void add_item(Launcher& k, const char* caption_utf8, int16_t id, int16_t menu_no, int16_t check = 0) {
  // Items of all menus share one table in the order added, and menu_no alone ties an item to its
  // menu. The slot is reset first, so nothing from an earlier use remains.
  MenuItem& it = k.table.items[static_cast<size_t>(k.table.item_count++)];
  it = MenuItem{};
  it.caption = sjis(caption_utf8);
  it.id = id;
  it.menu_no = menu_no;
  it.check_mode = check;
}

// The top menu File (opens menu 1) and Exit, with Copy files in menu 1.
void file_exit_menu(Launcher& k) {
  // A negative ID opens a submenu: -1 stands for menu 1. Exit's positive ID is a plain choice.
  add_item(k, "File", -1, 0);
  add_item(k, "Exit", 1, 0);
  add_item(k, "Copy files", 3, 1);
}

std::string window_of(const Launcher& k) {
  const MenuWindow& w = k.screen.window;
  char b[64];
  // Width and height include the borders: two lines make a height of 4.
  std::snprintf(b, sizeof b, "%d,%d %dx%d lines %d", w.left, w.top, w.width, w.height, w.line_count);
  return b;
}

}  // namespace

// --- Screen cells -------------------------------------------------------

TEST(Screen, WritesExactlyTheBytesAndControlBytesMoveThePosition) {
  platform::MemoryPlatform p(10, 3);
  p.set_cursor(4, 2);
  p.put_attr_text(1, 0, "a", 1, 0x1f);
  EXPECT_EQ(p.row_text(0), " a");
  EXPECT_EQ(p.written(1, 0).attr, 0x1f);
  EXPECT_EQ(p.written(0, 0).attr, 0x07);
  // x and y land in columns 0 and 1, backspace returns to 1 and z replaces y. The bell shows
  // nothing, the carriage return lets Q replace x, and the line feed keeps column 1, so R lands
  // there one row down.
  p.put_attr_text(0, 1, "xy\x08z\x07\x0dQ\x0aR", 9, 0x02);
  EXPECT_EQ(p.row_text(1), "Qz");
  EXPECT_EQ(p.row_text(2), " R");
  p.put_attr_text(8, 0, "0123", 4, 0x07);   // clipped at the right edge
  // The first line feed already leaves the last row, so the x bytes have no cell to go to.
  p.put_attr_text(0, 2, "\x0a\x0axxx", 5, 0x07);  // below the last row: nothing
  p.put_attr_text(-1, 0, "zz", 2, 0x07);    // starts outside: nothing
  p.put_attr_text(3, 5, "zz", 2, 0x07);
  EXPECT_EQ(p.screen_text(), " a      01\nQz\n R");
  p.put_attr_text(0, 0, "\x08\x08k", 3, 7);
  EXPECT_EQ(p.row_text(0)[0], 'k') << "backspace stops at column 0";
  // Column 4 and row 2 from the start, packed into one number: 4 * 10 + 2.
  EXPECT_EQ(p.cursor_col * 10 + p.cursor_row, 42) << "writes never move the cursor";
}

// --- Menu windows -------------------------------------------------------

TEST(MenuWindow, TopMenuAtTheTopLeft) {
  LauncherAt at;
  file_exit_menu(at.k);
  // Has to precede the drawing: the direction decides on which side the submenu marker goes and
  // which border pos_x refers to.
  compute_opening_directions(at.k);
  ASSERT_TRUE(draw_menu_window(at.k, 0, 0, 0));
  EXPECT_EQ(rows(at.p, 0, 5), "\n┌───┐\n│File》│\n│Exit  │\n└───┘\n");
  // Row 0 was asked for but the window starts at row 1. The width is the longest caption rounded
  // up to an even number plus 6: two borders and the marker column, so 4 + 6 = 10.
  EXPECT_EQ(window_of(at.k), "0,1 10x4 lines 2");
  // This is where File's submenu will open: column 8 is where the right border starts, so the
  // child covers that border, and row 2 is File's own row.
  EXPECT_EQ(at.k.table.items[0].pos_x, 8);
  EXPECT_EQ(at.k.table.items[0].pos_y, 2);
  // -1 means that no line carries the bar yet; drawing the window does not place one.
  EXPECT_EQ(at.k.screen.cursor_line, -1);
  EXPECT_EQ(at.p.attr_row(2, 0, 10), "07070707070707070707");

  draw_item_bar(at.k, 0, at.k.settings.attr_cursor);
  // Two hex digits stand for one cell. Columns 2 to 5 hold File and turn to 70; the marker in
  // columns 6 and 7 keeps 07.
  EXPECT_EQ(at.p.attr_row(2, 0, 10), "07077070707007070707") << "only the caption cells change";
}

TEST(MenuWindow, ShadowInTheRightColumnAndOneRowBelow) {
  LauncherAt at;
  file_exit_menu(at.k);
  at.k.settings.shadow = true;
  compute_opening_directions(at.k);
  ASSERT_TRUE(draw_menu_window(at.k, 0, 0, 0));
  // The shadow takes the right border's second half: its first half is a
  // blank, never half a glyph.
  EXPECT_EQ(rows(at.p, 1, 5), "┌───┐\n│File》\n│Exit\n│\n└|");
  EXPECT_EQ(utf8(at.p.raw_row_text(2)), "│File》?") << "the bytes as written";
  for (int r = 2; r <= 4; ++r) EXPECT_EQ(at.p.attr_row(r, 9, 1), "70") << r;
  EXPECT_EQ(at.p.written(9, 2).byte, ' ');
  // Below the window the shadow starts at column 3; columns 0 to 2 keep their attribute.
  EXPECT_EQ(at.p.attr_row(5, 0, 10), "07070770707070707070");
  EXPECT_EQ(at.p.row_text(5).substr(2), "|");
}

TEST(MenuWindow, OpeningLeftFromTheRightHalf) {
  LauncherAt at;
  file_exit_menu(at.k);
  at.k.settings.locate_col = 60;
  at.k.settings.locate_row = 5;
  compute_opening_directions(at.k);
  // Column 60 of 80 lies in the right half, so submenus open to the left; row 5 of 25 lies in the
  // upper half, so they open down.
  EXPECT_FALSE(at.k.screen.opens_right);
  EXPECT_TRUE(at.k.screen.opens_down);
  ASSERT_TRUE(draw_menu_window(at.k, 0, 60, 5));
  EXPECT_EQ(utf8(at.p.row_text(6).substr(60)), "│《File│");
  EXPECT_EQ(utf8(at.p.row_text(7).substr(60)), "│  Exit│");
  // Two columns left of the window's own left edge at 60, the mirror image of the case that opens
  // right.
  EXPECT_EQ(at.k.table.items[0].pos_x, 58);
  EXPECT_EQ(at.k.table.items[0].pos_y, 6);
  ASSERT_TRUE(draw_menu_window(at.k, 1, 58, 6));
  // The child spans columns 46 to 61 (46 + 16 = 62), so its right border lies over the parent's
  // left border at columns 60 and 61.
  EXPECT_EQ(window_of(at.k), "46,6 16x3 lines 1");
  EXPECT_EQ(utf8(at.p.row_text(7).substr(46, 16)), "│  Copy files│");
  EXPECT_EQ(utf8(at.p.row_text(6).substr(46, 16)), "┌──────┐");
}

TEST(MenuWindow, GeometryAndClamps) {
  // x and y are the requested position, and window is what remains after clamping. Too low: height
  // 4 must end on row 23, so the top is 20. Too far right: width 8 must end on column 77, so the
  // left is 70. Upward: height 5 ending on row 20 starts at 16.
  struct Case {
    const char* what;
    int cols, rows;
    bool opens_down;
    std::vector<const char*> captions;
    int menu, x, y;
    const char* window;
  } cases[] = {
      {"an empty menu", 80, 25, 1, {}, 2, 10, 10, "10,10 6x2 lines 0"},
      {"a 5-byte caption gives width 12", 80, 25, 1, {"abcde"}, 0, 0, 3, "0,3 12x3 lines 1"},
      {"requested at row 0", 80, 25, 1, {"a"}, 0, 5, 0, "5,1 8x3 lines 1"},
      {"too low: bottom border on row rows-2", 80, 25, 1, {"a", "b"}, 0, 5, 30, "5,20 8x4 lines 2"},
      {"too far right: right border ends on column cols-3", 80, 25, 1, {"ab"}, 0, 79, 3, "70,3 8x3 lines 1"},
      {"a negative column", 80, 25, 1, {"ab"}, 0, -9, 3, "0,3 8x3 lines 1"},
      {"an upward submenu ends on its parent's row", 80, 25, 0, {"a", "b", "c"}, 1, 10, 20, "10,16 8x5 lines 3"},
      {"wider than the screen: the widest that fits, at column 0", 40, 25, 1,
       {"0123456789012345678901234567890123456789"}, 0, 9, 3, "0,3 38x3 lines 1"},
  };
  for (const auto& c : cases) {
    LauncherAt at(12, 0, c.cols, c.rows);
    for (const char* cap : c.captions) add_item(at.k, cap, 1, static_cast<int16_t>(c.menu));
    // Set by hand, without compute_opening_directions, so that each case picks its direction
    // independently of the locate settings.
    at.k.screen.opens_down = c.opens_down;
    ASSERT_TRUE(draw_menu_window(at.k, c.menu, c.x, c.y)) << c.what;
    EXPECT_EQ(window_of(at.k), c.window) << c.what;
  }
  LauncherAt empty;
  ASSERT_TRUE(draw_menu_window(empty.k, 7, 0, 5));
  EXPECT_EQ(rows(empty.p, 5, 6), "┌─┐\n└─┘");
}

TEST(MenuWindow, SeparatorsMarkersAndCheckMarks) {
  LauncherAt at;
  add_item(at.k, "Tools", -2, 0);
  // A caption of dashes and an empty caption both become a separator line across the window.
  add_item(at.k, "---]", 0, 0);
  add_item(at.k, "Mark", 4, 0, 1);
  add_item(at.k, "", 0, 0);
  ASSERT_TRUE(draw_menu_window(at.k, 0, 0, 1));
  EXPECT_EQ(rows(at.p, 1, 6), "┌────┐\n│Tools 》│\n├────┤\n│Mark  ν│\n├────┤\n└────┘");
}

// Only where not even a window of one line fits: fewer than 5 rows (4 for
// a menu without lines).
TEST(MenuWindow, TooManyLinesEndsTheRun) {
  LauncherAt ok, empty(12, 0, 80, 4);
  // Rows 1 to 23 hold 21 lines and two borders, so 22 lines are the first count that no longer
  // fits whole.
  for (int i = 0; i < 22; ++i) add_item(ok.k, "x", 1, 0);
  EXPECT_TRUE(open_menu_window(ok.k, 0, 0, 0)) << "taller than the screen: a view";
  EXPECT_TRUE(open_menu_window(empty.k, 3, 0, 0)) << "no lines at all: two rows";
  // Four rows leave only rows 1 and 2 for a window: enough for the two borders, but not for a line
  // between them.
  LauncherAt over(12, 0, 80, 4);
  add_item(over.k, "x", 1, 0);
  over.p.type("q");
  // Opening reports the failure itself: it prints the message, takes one key and sets fatal,
  // unlike draw_menu_window in the next test.
  EXPECT_FALSE(open_menu_window(over.k, 0, 0, 0));
  EXPECT_TRUE(over.k.fatal);
  EXPECT_EQ(over.p.out.bytes, sjis("行数が多すぎます。\n"));
  EXPECT_TRUE(over.p.keys.empty()) << "one key was read";
  EXPECT_EQ(over.p.row_text(1), "") << "nothing drawn";
}

TEST(MenuWindow, TooManyLinesIsOnlyReportedByTheDrawing) {
  LauncherAt over(12, 0, 80, 4);
  add_item(over.k, "x", 1, 0);
  // The key is queued so that an unwanted read would show as an empty queue.
  over.p.type("q");
  EXPECT_FALSE(draw_menu_window(over.k, 0, 0, 0));
  EXPECT_FALSE(over.k.fatal);
  EXPECT_EQ(over.p.out.bytes, "");
  EXPECT_FALSE(over.p.keys.empty()) << "no key read";
  EXPECT_EQ(over.p.row_text(1), "") << "nothing drawn";
}

// --- Wallpaper and Next Timer -------------------------------------------

TEST(Wallpaper, PreparationOfTheValue) {
  // A leading quote marks a pattern, and the last byte is dropped whatever it is, so "abc without
  // its closing quote gives ab. A backslash and n split lines, and an empty line becomes one
  // blank. Any other text is a command and stays in settings.wallpaper, while a pattern clears
  // that field.
  struct Case {
    const char* value;
    std::vector<std::string> lines;
    bool given;
    const char* command;
  } cases[] = {
      {"\"ab\\ncd\"", {"ab", "cd"}, true, ""},
      {"\"\"", {" "}, true, ""},
      {"\"", {" "}, true, ""},
      {"\"ab\\n\"", {"ab", " "}, true, ""},
      {"\"abc", {"ab"}, true, ""},
      {"cat banner.txt", {"    "}, true, "cat banner.txt"},
      {"", {"    "}, false, ""},
  };
  for (const auto& c : cases) {
    LauncherAt at;
    at.k.settings.wallpaper = c.value;
    prepare_wallpaper(at.k);
    EXPECT_EQ(at.k.screen.wallpaper_lines, c.lines) << c.value;
    EXPECT_EQ(at.k.screen.wallpaper_given, c.given) << c.value;
    EXPECT_EQ(at.k.settings.wallpaper, c.command) << c.value;
  }
  LauncherAt at;
  at.k.settings.wallpaper = "\"" + std::string(600, 'w') + "\"";
  prepare_wallpaper(at.k);
  EXPECT_EQ(at.k.screen.wallpaper_lines, std::vector<std::string>{std::string(600, 'w')}) << "kept whole";
}

TEST(Wallpaper, PatternRowsAndARepaintedRectangleMatchTheWholeScreen) {
  LauncherAt at;
  at.k.settings.wallpaper = "\"ab\\ncd\"";
  at.k.settings.attr_wall = 0x17;
  prepare_wallpaper(at.k);
  paint_wallpaper(at.k);
  std::string ab(79, 'a'), cd(79, 'c');
  // The pattern restarts at column 0 of each row, so even columns hold its first letter and odd
  // ones its second; rows alternate between the two pattern lines.
  for (size_t i = 1; i < 79; i += 2) ab[i] = 'b', cd[i] = 'd';
  EXPECT_EQ(at.p.row_text(0), ab);
  EXPECT_EQ(at.p.row_text(1), cd);
  EXPECT_EQ(at.p.row_text(2), ab);
  EXPECT_EQ(at.p.written(79, 0).byte, ' ') << "the last column is never written";
  EXPECT_EQ(at.p.attr_row(0, 78, 2), "1707");
  std::string whole = at.p.screen_text();

  file_exit_menu(at.k);
  at.k.settings.shadow = true;
  ASSERT_TRUE(draw_menu_window(at.k, 0, 0, 0));
  const MenuWindow& w = at.k.screen.window;
  // The arguments run left, top, height, width, height before width. A shadow cell left behind
  // would make the text differ from the picture taken before the window.
  repaint_wallpaper_rect(at.k, w.left, w.top, w.height, w.width);
  EXPECT_EQ(at.p.screen_text(), whole);
}

// A pattern of one double-byte character: 79 bytes a row end in its first
// byte, shown as a blank; a window closed at an odd column gives back the
// pattern's characters whole on both its sides.
TEST(Wallpaper, ADoubleByteCharacterCutByTheRowEndOrASpanIsBlankOrWhole) {
  LauncherAt at;
  at.k.settings.wallpaper = "\"" + sjis("あ") + "\"";
  prepare_wallpaper(at.k);
  paint_wallpaper(at.k);
  std::string row;
  for (int i = 0; i < 39; ++i) row += "あ";
  EXPECT_EQ(utf8(at.p.row_text(3)), row) << "column 78 holds half a character: a blank";
  EXPECT_EQ(static_cast<unsigned char>(at.p.written(78, 3).byte), 0x82);
  // Six bytes from column 9 cover columns 9 to 14, so both ends fall inside a two-byte character.
  put_text(at.k, 9, 3, "window");
  repaint_wallpaper_rect(at.k, 9, 3, 1, 6);
  EXPECT_EQ(utf8(at.p.row_text(3)), row) << "the characters at columns 8-9 and 14-15 whole again";
}

TEST(Wallpaper, LeftspaceKeepsTheColumnsLeftOfTheTopMenu) {
  // Column 10 keeps ten columns free of the pattern; 0 and 40 keep none.
  for (int col : {10, 0, 40}) {
    LauncherAt at;
    at.k.settings.wallpaper = "\"#\"";
    at.k.settings.leftspace = true;
    at.k.settings.locate_col = static_cast<int16_t>(col);
    prepare_wallpaper(at.k);
    paint_wallpaper(at.k);
    size_t first = at.p.row_text(3).find('#');
    EXPECT_EQ(first, col == 10 ? 10u : 0u) << col;
  }
}

TEST(Wallpaper, CommandRunsInsteadOfThePattern) {
  LauncherAt at;
  at.k.settings.wallpaper = "banner --big";
  at.k.schedule = {7, 5, 3};
  prepare_wallpaper(at.k);
  at.p.command_output = {"BANNER"};
  paint_wallpaper(at.k);
  repaint_wallpaper_rect(at.k, 0, 1, 4, 10);
  // The repaint cannot restore a part of the command's output, so it runs the whole command again:
  // two calls, two entries.
  EXPECT_EQ(at.p.commands, (std::vector<std::string>{"banner --big", "banner --big"}));
  // BANNER and 39 blanks fill columns 0 to 44; the next timer follows at column 45, written after
  // the command's output.
  EXPECT_EQ(at.p.row_text(0), "BANNER" + std::string(39, ' ') + "Next Timer 7:05");
  EXPECT_EQ(at.p.row_text(1), "");
}

TEST(Wallpaper, WithoutAnyWallpaperAClosedWindowBecomesBlank) {
  LauncherAt at;
  prepare_wallpaper(at.k);
  file_exit_menu(at.k);
  ASSERT_TRUE(draw_menu_window(at.k, 0, 0, 0));
  // Changed after the drawing, so the attribute check proves that the repaint wrote these ten
  // cells; column 10 keeps 07.
  at.k.settings.attr_wall = 0x20;
  repaint_wallpaper_rect(at.k, 0, 1, 4, 10);
  EXPECT_EQ(rows(at.p, 1, 4), "\n\n\n");
  EXPECT_EQ(at.p.attr_row(1, 0, 11), "2020202020202020202007");
}

TEST(NextTimer, ShownAtColumn45OnEightyColumns) {
  LauncherAt at;
  // With no start time scheduled yet, the row stays blank.
  show_next_timer(at.k);
  EXPECT_EQ(at.p.row_text(0), "");
  at.k.schedule = {7, 5, 3};
  at.k.settings.attr_time = 0x0e;
  show_next_timer(at.k);
  EXPECT_EQ(at.p.row_text(0), std::string(45, ' ') + "Next Timer 7:05");
  EXPECT_EQ(at.p.attr_row(0, 44, 2), "070e");
  // The text has 15 characters and fills columns 45 to 59, so column 60 is the first one after it.
  EXPECT_EQ(at.p.attr_row(0, 60, 1), "07") << "the line feed shows nothing";
}

// --- Clock and due test -------------------------------------------------

TEST(Clock, FillsTheFourteenColumnsBeforeTheLast) {
  LauncherAt at(7, 5);
  at.p.clock.second = 3;
  at.k.settings.currenttimedisp = true;
  EXPECT_EQ(clock_tick(at.k), StartTimeDue::kNo);
  // The 14 characters fill columns 65 to 78. Month and hour are padded with a blank; day, minute
  // and second with a zero.
  EXPECT_EQ(at.p.row_text(0), std::string(65, ' ') + " 3/09  7:05:03");
  EXPECT_EQ(at.p.written(79, 0).byte, ' ');
}

// Due in the minute of the next start time, or at the first look after the
// clock passed over it (a sleep, a stop, a clock set forward), never in the
// run's first minute and never when the clock was set back.
TEST(Clock, DueInItsMinuteOrLateOnceTheClockPassedOverIt) {
  using enum StartTimeDue;
  // The last look itself is excluded from the span tested: from 6:59 to 7:01, 7:00 was passed over
  // and is late, but from 7:00 to 7:01 it was already seen. Days count too: 23:58 to 0:02 passes
  // 23:59 and 0:00, but not 0:05.
  struct Case {
    const char* what;
    int start_h, start_m, start_day;
    int look_h, look_m, look_day;  // the last look
    int now_h, now_m, now_day;
    int next_h, next_m;
    StartTimeDue due;
  } cases[] = {
      {"started 6:59, now 7:00", 6, 59, 9, 6, 59, 9, 7, 0, 9, 7, 0, kOnTime},
      {"started 7:00, now 7:00", 7, 0, 9, 7, 0, 9, 7, 0, 9, 7, 0, kNo},
      {"started 7:00 yesterday, now 7:00", 7, 0, 8, 6, 59, 9, 7, 0, 9, 7, 0, kOnTime},
      {"7:00 looked at, now 7:01", 6, 59, 9, 7, 0, 9, 7, 1, 9, 7, 0, kNo},
      {"no next start time", 6, 59, 9, 6, 59, 9, 7, 0, 9, -1, -1, kNo},
      {"a minute skipped: 6:59 to 7:01", 6, 50, 9, 6, 59, 9, 7, 1, 9, 7, 0, kLate},
      {"an hour's sleep over it", 6, 50, 9, 6, 30, 9, 7, 30, 9, 7, 0, kLate},
      {"an hour's sleep that ends before it", 6, 0, 9, 6, 0, 9, 6, 59, 9, 7, 0, kNo},
      {"past midnight: 23:58 to 0:02, at 0:00", 23, 0, 8, 23, 58, 8, 0, 2, 9, 0, 0, kLate},
      {"past midnight: 23:58 to 0:02, at 23:59", 23, 0, 8, 23, 58, 8, 0, 2, 9, 23, 59, kLate},
      {"past midnight, before it", 23, 0, 8, 23, 58, 8, 0, 2, 9, 0, 5, kNo},
      {"the clock set back over it", 7, 10, 9, 7, 10, 9, 6, 50, 9, 7, 0, kNo},
      {"the clock set back a day", 7, 10, 9, 7, 10, 9, 7, 30, 8, 7, 20, kNo},
      {"more than a day passed", 7, 10, 9, 7, 10, 9, 7, 5, 11, 7, 0, kLate},
      {"it was the last look's own minute", 7, 0, 9, 7, 0, 9, 7, 5, 9, 7, 0, kNo},
      {"back in the run's first minute", 7, 0, 9, 7, 2, 9, 7, 0, 9, 6, 59, kNo},
  };
  for (const auto& c : cases) {
    LauncherAt at(c.now_h, c.now_m);
    at.p.clock.day = c.now_day;
    at.k.start_minute = static_cast<int16_t>(c.start_h * 60 + c.start_m);
    at.k.start_day = static_cast<int16_t>(c.start_day);
    // Copied from the clock so that the year and month agree, and only day, hour and minute
    // differ.
    platform::LocalTime look = at.p.clock;
    look.day = c.look_day;
    look.hour = c.look_h;
    look.minute = c.look_m;
    at.k.last_look = clock_look(look);
    at.k.schedule = {c.next_h, c.next_m, 4};
    EXPECT_EQ(clock_tick(at.k), c.due) << c.what;
    // Minutes since midnight. Each tick moves the last look on, whatever it returns, so the same
    // passed time is not reported twice.
    EXPECT_EQ(at.k.last_look.minute, c.now_h * 60 + c.now_m) << c.what << ": this look is the last one now";
    EXPECT_EQ(at.p.row_text(0), "") << "no clock without currenttimedisp=";
  }
}

// --- Information box ----------------------------------------------------

TEST(InfoBox, BesideAWindowAtColumnZero) {
  LauncherAt at;
  file_exit_menu(at.k);
  ASSERT_TRUE(draw_menu_window(at.k, 0, 0, 0));
  at.k.settings.attr_infotxt = 0x06;
  load_info_text(at.k, write_temp_file("info.txt", crlf_lines({"abc", "あいう", ""})));
  // The widest line has 6 bytes, and info_width is 2 more. The box itself takes 10 columns, 70 to
  // 79, and so ends at the screen's right edge.
  EXPECT_EQ(at.k.screen.info_width, 8);
  draw_info_box(at.k);
  EXPECT_EQ(at.k.screen.info_box_col, 70);
  EXPECT_EQ(utf8(at.p.row_text(1).substr(70)), "┌───┐");
  EXPECT_EQ(utf8(at.p.row_text(2).substr(70)), "│abc   │");
  EXPECT_EQ(utf8(at.p.row_text(3).substr(70)), "│あいう│");
  EXPECT_EQ(utf8(at.p.row_text(4).substr(70)), "│      │");
  EXPECT_EQ(utf8(at.p.row_text(5).substr(70)), "└───┘");
  EXPECT_EQ(at.p.attr_row(3, 70, 10), "06060606060606060606");
}

TEST(InfoBox, CutsToTheRoomAndFixesItsColumnOnce) {
  LauncherAt at(12, 0, 40, 25);
  add_item(at.k, "abcdefghijklmnopqrstuvwxyz", 1, 0);  // width 32 at column 0: R = 8, W = 10
  ASSERT_TRUE(draw_menu_window(at.k, 0, 0, 0));
  std::string info = sjis("abcdefgh\nxあいう\nxyzあ\n");
  // Dropping the last newline checks that an unfinished last line still counts as a line.
  load_info_text(at.k, write_temp_file("cut.txt", info.substr(0, info.size() - 1)));  // no final line end
  draw_info_box(at.k);
  EXPECT_EQ(at.k.screen.info_box_col, 32);
  // The window leaves 8 columns, and the borders take 4 of them, so 4 bytes of text remain. In the
  // next row x and one two-byte character use 3, the next character would need 5, and a blank
  // fills the gap.
  EXPECT_EQ(utf8(at.p.row_text(2).substr(32)), "│abcd│");
  EXPECT_EQ(utf8(at.p.row_text(3).substr(32)), "│xあ │") << "cut before a character, not through it";
  EXPECT_EQ(utf8(at.p.row_text(4).substr(32)), "│xyz │");
  // A later window elsewhere does not move the box.
  ASSERT_TRUE(draw_menu_window(at.k, 0, 20, 5));
  // The column was fixed by the first drawing and is reused here.
  draw_info_box(at.k);
  EXPECT_EQ(at.k.screen.info_box_col, 32);
}

TEST(InfoBox, NoBoxWithoutRoomOrFile) {
  LauncherAt narrow(12, 0, 40, 25);
  add_item(narrow.k, "0123456789012345678901234567890123456789", 1, 0);
  ASSERT_TRUE(draw_menu_window(narrow.k, 0, 0, 0));  // W = 2
  load_info_text(narrow.k, write_temp_file("n.txt", "text\n"));
  draw_info_box(narrow.k);
  // The window is 38 columns wide, and the 2 left over cannot hold even the borders, so the lines
  // are given up.
  EXPECT_TRUE(narrow.k.screen.info_lines.empty());
  for (const char* path : {"", "/no/such/file"}) {
    LauncherAt at;
    load_info_text(at.k, path);
    draw_info_box(at.k);
    // Twenty-five blank rows joined by 24 newlines: no box and no message on the screen.
    EXPECT_EQ(at.p.screen_text(), std::string(24, '\n'));
  }
}

TEST(InfoBox, AsManyLinesAsTheScreenAllows) {
  LauncherAt at(12, 0, 80, 40);
  add_item(at.k, "a", 1, 0);
  ASSERT_TRUE(draw_menu_window(at.k, 0, 0, 0));
  std::string info;
  for (int i = 0; i < 60; ++i) info += "line\n";
  load_info_text(at.k, write_temp_file("many.txt", info));
  // Checked without drawing the box, so the limit is already applied on loading: 60 lines in the
  // file, 40 - 4 = 36 kept.
  EXPECT_EQ(at.k.screen.info_lines.size(), 36u);  // rows - 4 at the right edge
}

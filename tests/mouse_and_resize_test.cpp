// Whole runs on the in-memory platform: clicks, the wheel, a resized screen,
// Ctrl-L and the declined exit prompt.
#include <gtest/gtest.h>

#include "launcher/core/run.h"
#include "platform/memory/memory_platform.h"
#include "tests/sjis_helper.h"

namespace {

// kDown starts with a NUL byte, so its length has to be given: built from the literal alone, the
// string would be empty.
const std::string kDown("\0P", 2), kEsc = "\x1b", kEnter = "\r", kCtrlC = "\x03", kCtrlL = "\x0c";

// Top menu at column 0, row 1: File (row 2, opens menu 1 at column 8),
// Edit (row 3), a separator (row 4), Exit (row 5). Menu 1: Copy (row 3),
// More (row 4, opens menu 2 at column 16).
std::string menu_file(std::initializer_list<std::string_view> settings) {
  std::string s = ":KARVEL_INI\r\n";
  // The settings go in before the first menu header, because after it they are no longer read.
  for (auto l : settings) s += std::string(l) + "\r\n";
  return s + crlf_lines({"{ 0}", "[&File]", "SUB=1", "[&Edit]", "ID=5", "[---]", "[E&xit]", "ID=9", "{ 1}",
                         "[&Copy]", "ID=3", "[&More]", "SUB=2", "{ 2}", "[&Deep]", "ID=42", ":END_KARVEL_INI"});
}

// One step of what the user does: keys, or a mouse or screen event.
struct Step {
  enum { kKeys, kClick, kWheelUp, kWheelDown, kResize } what;
  std::string keys;
  // Column and row for a click, columns and rows for a resize; unused by keys and the wheel.
  int a = 0, b = 0;
};
Step keys(std::string k) { return {Step::kKeys, std::move(k)}; }
Step click(int col, int row) { return {Step::kClick, "", col, row}; }
Step wheel(bool up) { return {up ? Step::kWheelUp : Step::kWheelDown, ""}; }
Step resize(int cols, int rows) { return {Step::kResize, "", cols, rows}; }

// One run of the program on a platform that outlives it, so that a test can look at the screen,
// the cursor and the commands afterwards, even when the run was ended by an exception.
struct Session {
  explicit Session(int cols = 80, int rows = 25) : p(cols, rows) {}
  platform::MemoryPlatform p;
  // Stays -1 when run_karvel throws instead of returning, as the runs ended by IdleTooLong do.
  int code = -1;
  // Queues every step before the program starts, and the run then takes them in that order. The
  // clock is set to 9 March, 10:00, which the clock display is compared with.
  Session& run(const std::string& menu, std::initializer_list<Step> steps) {
    p.clock.month = 3;
    p.clock.day = 9;
    p.clock.hour = 10;
    for (const auto& s : steps) {
      switch (s.what) {
        case Step::kKeys: p.type_later(s.keys); break;
        case Step::kClick: p.click_later(s.a, s.b); break;
        case Step::kWheelUp: p.wheel_later(true); break;
        case Step::kWheelDown: p.wheel_later(false); break;
        case Step::kResize: p.resize_later(s.a, s.b); break;
      }
    }
    // argv holds a pointer into path, so path has to live until run_karvel returns.
    std::string path = write_temp_file("menu.bat", menu);
    const char* argv[] = {"karvel", path.c_str()};
    code = karvel::run_karvel(2, argv, p);
    return *this;
  }
};

int exit_code(std::initializer_list<std::string_view> settings, std::initializer_list<Step> steps) {
  Session s;
  return s.run(menu_file(settings), steps).code;
}

}  // namespace

// A frame character is two columns wide, so the top menu covers columns 0 to 9 with its text in 2
// to 7, and column 7 still belongs to a line. Menu 1 starts at column 8, over its parent's right
// frame. Cases in which a click must do nothing go on with a key, whose exit code shows that the
// menus are still as they were: after the click on the submenu's frame, "c" still finds Copy and
// gives 3.
TEST(Mouse, ClicksActAsTheKeysWould) {
  struct Case {
    const char* what;
    std::initializer_list<Step> steps;
    int code;
  } cases[] = {
      {"a click on a line chooses it", {click(3, 3)}, 5},
      {"anywhere on the line, its marker column too", {click(7, 5)}, 9},
      {"a click on a submenu line opens it", {click(2, 2), click(11, 3)}, 3},
      {"two levels deep", {click(2, 2), click(11, 4), click(19, 5)}, 42},
      {"a click on a window further up closes the ones above it", {click(2, 2), click(11, 4), click(3, 3)}, 5},
      {"and on the line that opened them, opens it again", {click(2, 2), click(11, 4), click(2, 2), click(11, 3)}, 3},
      {"a separator does nothing", {click(3, 4), keys("x")}, 9},
      {"a frame does nothing", {click(0, 3), click(4, 1), click(8, 3), click(4, 6), keys("x")}, 9},
      {"outside every window nothing happens", {click(40, 12), click(79, 0), keys("x")}, 9},
      {"a submenu's frame over its parent does nothing", {click(2, 2), click(8, 3), keys("c")}, 3},
      {"the wheel moves the bar as the arrows do", {wheel(false), wheel(false), keys(kEnter)}, 5},
      {"and up from nothing to the last line", {wheel(true), keys(kEnter)}, 9},
  };
  for (const auto& c : cases) EXPECT_EQ(exit_code({}, c.steps), c.code) << c.what;
}

// Esc brings up the prompt. A click kept for later would choose Edit and end with 5; after "n",
// only the "x" counts and gives 9. With "y" the run ends with 0.
TEST(Mouse, AtTheExitPromptOnlyKeysAnswer) {
  EXPECT_EQ(exit_code({"exitprompt=on"}, {keys(kEsc), click(3, 3), keys("n"), keys("x")}), 9)
      << "the click at the prompt is not kept for the menu";
  EXPECT_EQ(exit_code({"exitprompt=on"}, {keys(kEsc), click(3, 3), wheel(false), keys("y")}), 0);
}

TEST(DeclinedExitPrompt, PaintsTheWholeScreenAndTheTopMenu) {
  Session s;
  // "f" and "m" open menus 1 and 2, Ctrl-C asks whether to leave and "n" declines. The "x" then
  // ends the run from the top menu.
  s.run(menu_file({"exitprompt=on", "wallpaper=\"-\""}), {keys("fm" + kCtrlC + "n"), keys("x")});
  EXPECT_EQ(s.code, 9);
  // The menu's 10 columns and 69 of wallpaper make 79: the last column of the 80 is not painted.
  EXPECT_EQ(utf8(s.p.row_text(3)), "│Edit  │" + std::string(69, '-')) << "menus 1 and 2 are gone";
  EXPECT_EQ(s.p.row_text(13), std::string(79, '-')) << "so is the prompt";
}

// With leftspace= on the whole-screen painting leaves the columns left of
// the top menu alone, the prompt's left edge among them: its own rectangle
// is repainted first.
TEST(DeclinedExitPrompt, WithLeftspaceLeavesNothingOfThePrompt) {
  Session s;
  s.run(menu_file({"exitprompt=on", "wallpaper=\"-\"", "leftspace=on", "locate=30,5"}), {keys(kEsc + "n"), keys("x")});
  EXPECT_EQ(s.code, 9);
  // The wallpaper starts at column 30 here, so column 29, the prompt's left edge, gets its '-'
  // only from the repaint of the prompt's rectangle. The 50 characters are columns 29 to 78.
  for (int row = 12; row <= 14; ++row) EXPECT_EQ(s.p.raw_row_text(row).substr(29), std::string(50, '-')) << row;
  // A byte of -1 marks a cell that nothing has written.
  EXPECT_EQ(s.p.grid.written(28, 13).byte, -1) << "left of the prompt, what was there stays";
}

// The screens after the run has waited once: a resize gives what a start
// at the new size gives, the information box laid out for it included.
TEST(Resize, GivesTheScreenAStartAtTheNewSizeGives) {
  const std::string info = write_temp_file("info.txt", "a line of the information file that is long\r\nshort\r\n");
  const std::string menu = menu_file({"wallpaper=\"-\"", "info=" + info});
  Session fresh(49, 14), resized;
  // With no keys left to read, a run would go on waiting; the limit ends it with IdleTooLong after
  // one second, with the menu still on the screen.
  fresh.p.idle_limit_seconds = resized.p.idle_limit_seconds = 1;
  EXPECT_THROW(fresh.run(menu, {}), platform::IdleTooLong);
  EXPECT_THROW(resized.run(menu, {resize(49, 14)}), platform::IdleTooLong);
  EXPECT_EQ(resized.p.screen_text(), fresh.p.screen_text());
  // The text alone would not show a part painted in the wrong colours.
  for (int row = 0; row < 14; ++row) EXPECT_EQ(resized.p.attr_row(row, 0, 49), fresh.p.attr_row(row, 0, 49)) << row;
  // 34 characters of the line between two frames of two columns make 38 columns, 11 to 48 of the
  // 49.
  EXPECT_TRUE(utf8(fresh.p.row_text(2)).ends_with("│a line of the information file tha│"))
      << "cut to the room beside the menu, on the last column: " << utf8(fresh.p.row_text(2));
}

TEST(CtrlL, ErasesWhatNoPartOfTheLayoutPaints) {
  Session s;
  s.p.idle_limit_seconds = 1;
  EXPECT_THROW(s.run(menu_file({"wallpaper=\"-\"", "leftspace=on", "locate=10,2"}), {keys(kCtrlL)}),
               platform::IdleTooLong);
  EXPECT_EQ(s.p.erased, 1);
  for (int row : {0, 12, 24}) {
    // Neither the wallpaper nor a window reaches these columns under leftspace=on, so a blank here
    // can only come from the erasing.
    EXPECT_EQ(s.p.grid.written(0, row).byte, ' ') << "left of the top menu, erased: row " << row;
    EXPECT_EQ(s.p.grid.written(79, row).byte, ' ') << "the last column, erased: row " << row;
  }
  EXPECT_EQ(s.p.row_text(12), std::string(10, ' ') + std::string(69, '-'));
}

TEST(Resize, TheWholeScreenIsPaintedAtTheNewSize) {
  Session s;
  s.p.idle_limit_seconds = 1;  // the run is looked at while it waits
  EXPECT_THROW(s.run(menu_file({"wallpaper=\"-\"", "currenttimedisp=on"}), {keys("f" + kDown), resize(100, 30)}),
               platform::IdleTooLong);
  EXPECT_EQ(s.p.erased, 1) << "the display is erased before the repaint";
  // Three frame characters of two columns and two captions of six make 18, and 81 of wallpaper
  // fill up to 99.
  EXPECT_EQ(utf8(s.p.row_text(3)), "│Edit  │Copy  │" + std::string(81, '-'))
      << "both windows, the wallpaper to the last column but one";
  EXPECT_EQ(s.p.written(99, 3).byte, ' ') << "the last column blank, nothing of what was there before";
  // Four cells of Copy, from column 10 on: Down had put the bar there before the resize.
  EXPECT_EQ(s.p.attr_row(3, 10, 4), "70707070") << "the bar where it was";
  EXPECT_EQ(s.p.row_text(29), std::string(99, '-'));
  // The text is 14 characters long and ends on column 98, the last but one; the second shown is
  // the one spent waiting.
  EXPECT_EQ(s.p.row_text(0).substr(85), " 3/09 10:00:01") << "the clock at the new right edge";
  EXPECT_EQ(s.p.cursor_row, 28) << "the cursor parked as at start-up";
}

// The limits of max= hold on a larger screen: 90 columns give 89 of wallpaper, and row 27 is the
// last of 28. On 5 rows the bottom frame moves up to row 3 and its mark tells of lines further
// down. On 3 rows "x" must still choose Exit.
TEST(Resize, KeepsMaxAndNeverEndsTheRun) {
  Session s;
  s.run(menu_file({"wallpaper=\"-\"", "max=90,28"}), {resize(100, 30), keys("x")});
  EXPECT_EQ(s.p.row_text(27), std::string(89, '-')) << "max= as at start-up, beyond it blank";
  EXPECT_EQ(s.p.raw_row_text(28), "");

  Session small;
  small.run(menu_file({"wallpaper=\"-\""}), {resize(40, 5), keys("x")});
  EXPECT_EQ(small.code, 9) << "a window taller than the screen shows a view";
  EXPECT_EQ(utf8(small.p.row_text(3)), "└──▼┘" + std::string(29, '-')) << "one line of four in view";
  Session tiny;
  tiny.run(menu_file({"wallpaper=\"-\""}), {resize(40, 3), keys("x")});
  EXPECT_EQ(tiny.code, 9) << "too small for any window: clipped, the run goes on";
}

// The only key ends the run at once, so the attribute has to be known by the time the first window
// is drawn.
TEST(NoColour, ThePlatformKnowsTheBarsAttribute) {
  Session s;
  s.run(menu_file({"attr_cursor=1f"}), {keys("x")});
  EXPECT_EQ(s.p.choice_attr, 0x1f) << "told before the first frame, with the first window";
}

// Ctrl-L keeps the open submenu: "c" still chooses Copy, hence the 3. The wallpaper command runs
// once at the start and once for the key.
TEST(CtrlL, PaintsEverythingAgain) {
  Session s;
  s.p.command_output = {"wall"};
  s.run(menu_file({"wallpaper=paint-it"}), {keys("f" + kCtrlL + "c")});
  EXPECT_EQ(s.code, 3);
  EXPECT_EQ(s.p.commands.size(), 2u) << "the wallpaper command runs again";
  EXPECT_GE(s.p.forgotten, 1) << "the terminal's content is sent again";
  EXPECT_EQ(utf8(s.p.row_text(3)), "│Edit  │Copy  │");
}

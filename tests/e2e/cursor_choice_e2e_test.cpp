// KARVEL_CURSOR in a real terminal: the cursor on the highlighted line for
// screen readers, or hidden; parked and shown on every way out, so that a
// script's next output appears where it always did.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <regex>

#include "tests/e2e/clock_text.h"
#include "tests/e2e/pty_session.h"
#include "tests/sjis_helper.h"

namespace {

const std::string kKarvel = KARVEL_E2E_BINARY;
const std::string kDown = "\033[B", kUp = "\033[A", kEsc = "\033";

// Top menu at column 0, row 1: File (row 2, opens menu 1 beside it), Edit
// (row 3), a separator, Exit (row 5); menu 1: Copy files, Paste.
std::string menu_path(std::initializer_list<std::string_view> settings = {}) {
  std::string s = ":KARVEL_INI\r\n";
  // Settings go ahead of "{ 0}", one to a line; with none given, the menu has no clock and
  // wait_ready cannot be used on it.
  for (auto l : settings) s += sjis(l) + "\r\n";
  s += crlf_lines({"{ 0}", "[&File]", "SUB=1", "[&Edit]", "ID=5", "[---]", "[E&xit]", "ID=9", "{ 1}",
                   "[&Copy files]", "ID=3", "[&Paste]", "ID=4", ":END_KARVEL_INI"});
  return write_temp_file("cursor.bat", s);
}

// The text for a failed check: a newline first, so that row 0 starts a line of its own, then the
// cursor's place and visibility, which the rows alone do not show.
std::string screen(PtySession& s) {
  std::string text = "\n";
  for (int row = 0; row < 25; ++row) text += s.row_text(row) + "\n";
  return text + "cursor at " + std::to_string(s.cursor_col()) + "," + std::to_string(s.cursor_row()) +
         (s.cursor_visible() ? ", shown" : ", hidden");
}

// The clock is drawn by the key loop only: once it shows, keys are read.
bool wait_ready(PtySession& s) {
  static const std::regex clock(kClockCells + "$");
  return s.wait_until([&] { return std::regex_search(s.row_text(0), clock); });
}

// Polls, because the terminal's output arrives some time after the key; column and row must both
// match at the same moment.
bool cursor_at(PtySession& s, int col, int row) {
  return s.wait_until([&] { return s.cursor_col() == col && s.cursor_row() == row; });
}

std::string read_text(const std::string& path) {
  // Drops the line end that echo puts after the pid.
  std::string s = read_file_bytes(path);
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

}  // namespace

TEST(CursorChoice, BarStandsOnTheFirstCaptionCellOfTheHighlightedLine) {
  PtySession s({"/usr/bin/env", "KARVEL_CURSOR=bar", kKarvel, menu_path({"currenttimedisp=on", "exitprompt=on"})});
  ASSERT_TRUE(s.wait_for_text(3, "Edit") && wait_ready(s)) << screen(s);
  // One session runs through the steps, each starting where the one before it ended, so their
  // order matters. The first Down highlights File, where the cursor already stands, and the next
  // one moves it. In the wheel's report 65 is a turn downwards and 3;3 counts from one: the
  // pointer is over cell 2,2, and the bar goes from File to Edit.
  struct Step {
    const char* what;
    std::string keys;
    int col, row;
    const char* caption;  // what the row shows from there on
  } steps[] = {
      {"nothing highlighted: the first line", "", 2, 2, "File"},
      {"Down", kDown, 2, 2, "File"},
      {"Down again", kDown, 2, 3, "Edit"},
      {"over the separator", kDown, 2, 5, "Exit"},
      {"Up", kUp, 2, 3, "Edit"},
      {"a submenu", "f", 10, 3, "Copy files"},
      {"its second line", kDown + kDown, 10, 4, "Paste"},
      {"closed: its opener", kEsc, 2, 2, "File"},
      {"the wheel", "\033[<65;3;3M", 2, 3, "Edit"},
  };
  for (const auto& step : steps) {
    s.send(step.keys);
    EXPECT_TRUE(cursor_at(s, step.col, step.row)) << step.what << screen(s);
    EXPECT_NE(s.row_text(step.row).find(step.caption), std::string::npos) << step.what << screen(s);
    EXPECT_TRUE(s.cursor_visible()) << step.what;
  }
  // The clock's second changes: the cursor is back on the line after it.
  std::string clock = s.row_text(0);
  ASSERT_TRUE(s.wait_until([&] { return s.row_text(0) != clock; }));
  EXPECT_TRUE(cursor_at(s, 2, 3)) << "after a clock tick" << screen(s);
  // The cursor was at 2,3 before the resize as well, so the check after it proves something only
  // once the new size has been painted; the clock at its new column shows that.
  s.resize(70, 22);
  static const std::regex clock_at_new_edge(kClockCells);
  ASSERT_TRUE(s.wait_until([&] {
    std::string row = s.row_text(0);
    // At 70 columns the clock's 14 cells start at 70 - 15 = 55 and end before 69, hence the size
    // check ahead of substr.
    return row.size() >= 69 && std::regex_match(row.substr(55, 14), clock_at_new_edge);
  })) << "the clock at the new right edge" << screen(s);
  EXPECT_TRUE(cursor_at(s, 2, 3)) << "after a resize" << screen(s);
  s.send(kEsc);  // the exit prompt
  ASSERT_TRUE(s.wait_until([&] { return s.row_text(s.cursor_row()).find("終了しますか") != std::string::npos; }))
      << "on the prompt's line" << screen(s);
  // Declining drops the highlight too: the cursor goes to File on row 2, not back to Edit on row
  // 3.
  s.send("n");
  EXPECT_TRUE(cursor_at(s, 2, 2)) << "declined: the top menu's first line" << screen(s);
  s.send("x");
  EXPECT_EQ(s.wait_exit(), 9);
}

TEST(CursorChoice, EveryWayOutShowsTheCursorParkedWhereTheScriptsOutputFollows) {
  struct Case {
    const char* value;
    const char* what;
    std::string keys;
    // 0 when the keys end the run and no signal is sent.
    int signal;
  } cases[] = {
      {"bar", "Escape", kEsc, 0},          {"bar", "a choice", "x", 0},       {"bar", "SIGTERM", "", SIGTERM},
      {"hidden", "Escape", kEsc, 0},       {"hidden", "SIGHUP", "", SIGHUP},
  };
  for (const auto& c : cases) {
    // A directory for each case, so that a pid file left by the case before is not taken for this
    // one's.
    static int runs = 0;
    std::string dir = temp_dir() + "way-out-" + std::to_string(++runs) + "/";
    std::filesystem::create_directories(dir);
    // The launcher runs in the background so that the shell can note its pid. The mv makes the
    // file appear under its final name with the pid already in it, and wait holds NEXT back until
    // the launcher has ended.
    PtySession s({"/usr/bin/env", std::string("KARVEL_CURSOR=") + c.value, "/bin/sh", "-c",
                  "cd '" + dir + "'; '" + kKarvel + "' '" + menu_path({"currenttimedisp=on"}) +
                      "' & echo $! > pid.new; mv pid.new pid; wait $!; printf NEXT"});
    std::string what = std::string(c.value) + ", " + c.what;
    ASSERT_TRUE(s.wait_for_text(3, "Edit") && wait_ready(s)) << what << screen(s);
    ASSERT_TRUE(s.wait_until([&] { return std::filesystem::exists(dir + "pid"); })) << what;
    // The highlight on Edit shows that the keys were handled; with "bar" the cursor then stands up
    // in the menu, and the way out has to move it to the parked row.
    s.send(kDown + kDown);
    ASSERT_TRUE(s.wait_until([&] { return s.reverse(2, 3); })) << what;
    EXPECT_EQ(s.cursor_visible(), std::string(c.value) == "bar") << what << ": while the menu waits";
    s.send(c.keys);
    if (c.signal) ::kill(std::stoi(read_text(dir + "pid")), c.signal);
    // The shell may say first how the launcher ended ("Terminated"): that
    // is the script's output too.
    ASSERT_TRUE(s.wait_until([&] {
      return s.row_text(23).starts_with("NEXT") ||
             (c.signal && s.row_text(24).starts_with("NEXT") && std::isalpha(s.row_text(23)[0]));
    })) << what << ": the script's output follows on the parked row" << screen(s);
    EXPECT_TRUE(s.cursor_visible()) << what;
  }
}

TEST(CursorChoice, HiddenWhileTheMenuWaitsAndShownWhileTheWallpaperCommandRuns) {
  std::string dir = temp_dir() + "hidden-command/";
  std::filesystem::create_directories(dir);
  // Each run of the command waits for the test to look at the screen.
  PtySession s({"/usr/bin/env", "KARVEL_CURSOR=hidden", "/bin/sh", "-c",
                "cd '" + dir + "' && exec '" + kKarvel + "' '" +
                    menu_path({"currenttimedisp=on",
                               "wallpaper=printf RUNNING; while [ ! -e go ]; do sleep 0.01; done; rm -f go"}) + "'"});
  // Counts in all the bytes sent since the start, not on the screen, where the menu is later drawn
  // over the word.
  auto runs = [&] {
    size_t n = 0;
    for (size_t at = s.output().find("RUNNING"); at != std::string::npos; at = s.output().find("RUNNING", at + 1)) ++n;
    return n;
  };
  // The command runs once before the first menu and once more when the submenu closes.
  for (size_t run = 1; run <= 2; ++run) {
    ASSERT_TRUE(s.wait_until([&] { return runs() == run; })) << screen(s);
    EXPECT_TRUE(s.cursor_visible()) << "shown while the command runs, run " << run;
    EXPECT_EQ(s.cursor_row(), 0) << "from the top left, run " << run;
    // Ends the command's loop; the command removes the file itself, so its next run waits again.
    write_temp_file("hidden-command/go", "1");
    ASSERT_TRUE(s.wait_for_text(3, "Edit") && wait_ready(s)) << screen(s);
    EXPECT_TRUE(s.wait_until([&] { return !s.cursor_visible(); })) << "hidden while the menu waits" << screen(s);
    EXPECT_TRUE(cursor_at(s, 0, 23)) << "and parked" << screen(s);
    if (run == 1) {
      s.send("f");
      // Escape must find the submenu open: in the top menu, with no exit prompt set, it would end
      // the launcher.
      ASSERT_TRUE(s.wait_for_text(3, "Copy files")) << screen(s);
      s.send(kEsc);  // closing runs the command again
    }
  }
  s.send("x");
  EXPECT_EQ(s.wait_exit(), 9);
  EXPECT_TRUE(s.cursor_visible());
}

TEST(CursorChoice, AValueItDoesNotKnowIsAMessageAnd255) {
  PtySession s({"/usr/bin/env", "KARVEL_CURSOR=blink", kKarvel, menu_path()});
  EXPECT_EQ(s.wait_exit(), 255);
  EXPECT_NE(s.row_text(0).find("KARVEL_CURSOR"), std::string::npos) << screen(s);
  // This sequence turns line wrap off, which the launcher does when it starts to draw.
  EXPECT_EQ(s.output().find("\033[?7l"), std::string::npos) << "nothing drawn";
}

namespace {

// The bytes a Down key costs once the menu waits without a clock, the bar
// moved from File to Edit.
size_t bytes_for_down(const char* cursor_value) {
  // No clock here: its ticks would add bytes of their own to the count.
  PtySession s({"/usr/bin/env", std::string("KARVEL_CURSOR=") + cursor_value, kKarvel, menu_path()});
  // EXPECT and not ASSERT, since a fatal assertion needs a function that returns void and this one
  // returns the count.
  EXPECT_TRUE(s.wait_for_text(3, "Edit"));
  // The first Down highlights File. Waiting for that and for the cursor to settle keeps its bytes
  // out of the count and shows that keys are read.
  s.send(kDown);
  EXPECT_TRUE(s.wait_until([&] { return s.reverse(2, 2); }));
  int col = std::string(cursor_value) == "bar" ? 2 : 0, row = std::string(cursor_value) == "bar" ? 2 : 23;
  EXPECT_TRUE(cursor_at(s, col, row));
  size_t before = s.output().size();
  s.send(kDown);
  row = std::string(cursor_value) == "bar" ? 3 : 23;
  // Highlight and cursor are awaited together, so the count is not taken while the cursor's own
  // move is still to come.
  EXPECT_TRUE(s.wait_until([&] { return s.reverse(2, 3) && !s.reverse(2, 2) && s.cursor_row() == row; }));
  size_t bytes = s.output().size() - before;
  s.send("x");
  EXPECT_EQ(s.wait_exit(), 9);
  return bytes;
}

}  // namespace

TEST(CursorChoice, ADownKeyCostsAtMostAFewBytesMore) {
  size_t parked = bytes_for_down(""), bar = bytes_for_down("bar"), hidden = bytes_for_down("hidden");
  std::printf("bytes per Down: parked %zu, bar %zu, hidden %zu\n", parked, bar, hidden);
  // Four bytes leave no room for showing or hiding the cursor at each key, which takes six, as in
  // "\033[?25h".
  EXPECT_LE(bar, parked + 4);
  EXPECT_EQ(hidden, parked) << "hidden once, then nothing more per key";
}

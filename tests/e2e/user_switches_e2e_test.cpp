// What users switch on, end to end: the real karvel in a pseudo-terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>

#include "tests/e2e/clock_text.h"
#include "tests/e2e/pty_session.h"
#include "tests/sjis_helper.h"

namespace {

// Runs the karvel binary in a pseudo-terminal under environment switches and menu settings, then
// checks the drawn screen, the exit status and the files a run leaves behind. A case builds a menu
// file, starts a PtySession directly or through a shell script, waits for known text or the clock,
// and then sends keys or a signal. Waiting first matters, since a key sent before the key loop
// runs could be lost. Shell-wrapped runs leave karvel's status and the terminal modes in files of
// a fresh folder; direct runs give the status through wait_exit().
const std::string kKarvel = KARVEL_E2E_BINARY;
const std::string kDown = "\033[B", kEsc = "\033";

// Settings land before the first menu, and extra items land in menu 0 after Exit. With no
// arguments the top menu is File (opens menu 1), Edit (5), a separator and Exit (300), so an added
// item is drawn on the row below Exit. Caller lines are converted to Shift_JIS, the launcher's
// file encoding here.
std::string menu_path(std::initializer_list<std::string_view> settings = {},
                      std::initializer_list<std::string_view> items = {}) {
  std::string s = ":KARVEL_INI\r\ncurrenttimedisp=on\r\n";  // the clock: keys are read once it shows
  for (auto l : settings) s += sjis(l) + "\r\n";
  s += crlf_lines({"{ 0}", "[&File]", "SUB=1", "[&Edit]", "ID=5", "[---]", "[E&xit]", "ID=300"});
  for (auto l : items) s += sjis(l) + "\r\n";
  s += crlf_lines({"{ 1}", "[&Copy files]", "ID=3", "[&Move]", "ID=4", ":END_KARVEL_INI"});
  return write_temp_file("switches.bat", s);
}

// The counter gives each call in this process its own folder, so files left by one run can't
// satisfy the checks of another. The trailing slash lets callers append a bare file name.
std::string fresh_dir() {
  static int runs = 0;
  std::string dir = temp_dir() + "switches" + std::to_string(++runs) + "/";
  std::filesystem::create_directories(dir);
  return dir;
}

// Line ends are kept, so expected values have to include them, as in "44\n".
std::string read_text(const std::string& path) { return read_file_bytes(path); }

// For failure messages: the leading newline puts row 0 on a line of its own below the assertion
// text.
std::string screen(PtySession& s) {
  std::string text = "\n";
  for (int row = 0; row < 25; ++row) text += s.row_text(row) + "\n";
  return text;
}

// Rows are searched one at a time, so text that wraps onto the next row is not found.
bool screen_has(PtySession& s, const std::string& utf8) {
  for (int row = 0; row < 25; ++row)
    if (s.row_text(row).find(utf8) != std::string::npos) return true;
  return false;
}

bool wait_for_screen_text(PtySession& s, const std::string& utf8) {
  return s.wait_until([&] { return screen_has(s, utf8); });
}

// The clock is drawn by the key loop only: once it shows, keys are read.
bool wait_ready(PtySession& s) {
  // The "$" ties the clock to the end of row 0, so similar digits elsewhere in the row don't count
  // as ready.
  static const std::regex clock(kClockCells + "$");
  return s.wait_until([&] { return std::regex_search(s.row_text(0), clock); });
}

// karvel inside sh, with the terminal's modes recorded before and after.
std::vector<std::string> in_shell(const std::string& dir, const std::string& command) {
  // The shell's own status is that of the last stty, so wait_exit() gives 0 here whatever karvel
  // returned; karvel's status is read from "code". The cd comes first so that relative names such
  // as "log" or "out" land in the case's folder. "after" is written last, so once it has content
  // "code" is complete too.
  return {"/bin/sh", "-c",
          "cd '" + dir + "'; stty -g > before; " + command + "; echo $? > code; stty -g > after"};
}

}  // namespace

// --- The plain mode ---

TEST(PlainModeInATerminal, NumberedLinesAnsweredByTypedLines) {
  std::string dir = fresh_dir();
  PtySession s(in_shell(dir, "ACCESSIBLE=1 '" + kKarvel + "' '" + menu_path() + "'"));
  ASSERT_TRUE(wait_for_screen_text(s, "(Enter alone quits)")) << screen(s);
  EXPECT_TRUE(screen_has(s, "1. File (F) (submenu)")) << screen(s);
  EXPECT_TRUE(screen_has(s, "3. Exit (X)"));
  EXPECT_FALSE(screen_has(s, "┌")) << "no frames";
  s.send("1\r");
  ASSERT_TRUE(wait_for_screen_text(s, "0. Back")) << screen(s);
  EXPECT_TRUE(screen_has(s, "2. Move (M)"));
  s.send("2\r");
  EXPECT_EQ(s.wait_exit(), 0);
  EXPECT_EQ(read_text(dir + "code"), "4\n");
  EXPECT_EQ(read_text(dir + "after"), read_text(dir + "before")) << "no terminal mode was changed";
  EXPECT_EQ(s.output().find("\033[?"), std::string::npos) << "no mode sequence was sent";
}

TEST(PlainModeInATerminal, FromAPipeAndAPipeThatEndsWithoutAChoice) {
  std::string dir = fresh_dir();
  // "m" matches neither a number nor a hotkey of the top menu (F, E, X), so the run must go on to
  // the next answer. "3" is Exit: 300 - 256 = 44.
  PtySession s(in_shell(dir, "printf 'm\\n3\\n' | KARVEL_PLAIN=1 '" + kKarvel + "' '" + menu_path() + "' > out"));
  EXPECT_EQ(s.wait_exit(), 0);
  EXPECT_EQ(read_text(dir + "code"), "44\n") << "300, as every exit code, modulo 256";
  EXPECT_NE(read_text(dir + "out").find("(Enter alone quits): 3\n"), std::string::npos)
      << "a piped answer is shown after its prompt";

  std::string dir2 = fresh_dir();
  // The top menu has three numbered lines, so 9 chooses nothing, and the pipe then ends; that
  // outcome is 255.
  PtySession e(in_shell(dir2, "printf '9\\n' | KARVEL_PLAIN=1 '" + kKarvel + "' '" + menu_path() + "'"));
  ASSERT_TRUE(wait_for_screen_text(e, "The input ended; no item was chosen.")) << screen(e);
  EXPECT_EQ(e.wait_exit(), 0);
  EXPECT_EQ(read_text(dir2 + "code"), "255\n");

  // 20 MB without a line end: an answer of its first bytes, which is no item.
  std::string dir3 = fresh_dir();
  PtySession l(in_shell(dir3, "head -c 20000000 /dev/zero | tr '\\0' 7 | KARVEL_PLAIN=1 '" + kKarvel + "' '" +
                                  menu_path() + "' > out"));
  EXPECT_EQ(l.wait_exit(), 0);
  EXPECT_EQ(read_text(dir3 + "code"), "255\n");
  EXPECT_NE(read_text(dir3 + "out").find("No such item."), std::string::npos);
  EXPECT_LT(read_text(dir3 + "out").size(), 10000u) << "only the first bytes of the line are kept";
}

// --- The countdown ---

TEST(CountdownInATerminal, SecondsLeftThenAKeyGivesTheStartTimeUp) {
  std::string menu = menu_path({"countdown=30"}, {"[&Mail]", "ID=7", "STARTTIME=7:00", "[&Later]", "ID=8",
                                                  "STARTTIME=7:05"});
  // The set start is 20 seconds before 7:00, inside countdown=30, so the seconds form shows. After
  // the key the next start time is 7:05, more than 30 seconds away, and it shows as a time of day.
  PtySession s({kKarvel, menu}, 80, 25, {"KARVEL_E2E_START=06:59:40"});
  static const std::regex seconds_left("Next Timer [12]?[0-9]s");
  ASSERT_TRUE(s.wait_until([&] { return std::regex_search(s.row_text(0), seconds_left); })) << screen(s);
  s.send(kDown);
  ASSERT_TRUE(s.wait_until([&] { return s.row_text(0).find("Next Timer 7:05 ") == 45; })) << screen(s);
  EXPECT_EQ(s.row_text(0).substr(45, 16), "Next Timer 7:05 ") << "the longer text's cells repainted";
  // With no DEFAULT item the first Down puts the bar on File and this second one on Edit, whose ID
  // is 5. Had the earlier key only cancelled the start time, Enter would have met File and opened
  // its submenu.
  s.send(kDown + "\r");
  EXPECT_EQ(s.wait_exit(), 5) << "the key moved the bar too";
}

TEST(CountdownInATerminal, WithoutAKeyTheStartTimeComes) {
  std::string menu = menu_path({"countdown=5"}, {"[&Mail]", "ID=7", "STARTTIME=7:00"});
  // Three seconds remain until 7:00, within countdown=5. No key is sent, so Mail's ID=7 has to
  // come from the start time alone.
  PtySession s({kKarvel, menu}, 80, 25, {"KARVEL_E2E_START=06:59:57"});
  ASSERT_TRUE(s.wait_until([&] { return std::regex_search(s.row_text(0), std::regex("Next Timer [1-3]s")); }))
      << screen(s);
  EXPECT_EQ(s.wait_exit(), 7);
}

// --- The default item ---

TEST(DefaultItemInATerminal, TheBarStandsOnItAtStart) {
  PtySession s({kKarvel, menu_path({}, {"[&Last]", "ID=8", "DEFAULT=on"})});
  ASSERT_TRUE(s.wait_for_text(6, "│ Last  │")) << screen(s);
  // The frame's top is row 1, so File is on row 2, Edit on 3, the separator on 4, Exit on 5 and
  // Last on 6. Edit is checked below as a row without the bar.
  ASSERT_TRUE(s.wait_until([&] { return s.bg(2, 6) == 7; })) << "the bar on Last";
  EXPECT_EQ(s.bg(2, 3), 0);
  s.send("\r");
  EXPECT_EQ(s.wait_exit(), 8);
}

// --- The result beside the exit code ---

TEST(ResultInATerminal, OneLogLinePerRunSharedByTwoRuns) {
  std::string dir = fresh_dir();
  const std::string menu = menu_path();
  const std::string run = "KARVEL_LOG=log '" + kKarvel + "' '" + menu + "'";
  PtySession first(in_shell(dir, run));
  ASSERT_TRUE(wait_ready(first)) << screen(first);
  first.send("x");
  EXPECT_EQ(first.wait_exit(), 0);
  // Started only after the first run has ended, in the same folder, so the log must be appended to
  // and the order of its lines is fixed.
  PtySession second(in_shell(dir, run));
  ASSERT_TRUE(wait_ready(second)) << screen(second);
  second.send(kEsc);
  EXPECT_EQ(second.wait_exit(), 0);
  std::string log = read_text(dir + "log");
  // regex_match covers the whole file, so an extra line or a missing line end fails as well.
  EXPECT_TRUE(std::regex_match(log, std::regex("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d 300 hotkey Exit\n"
                                               "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d 0 quit\n")))
      << log;
}

TEST(ResultInATerminal, TheWholeNumberOnTheDescriptor) {
  std::string dir = fresh_dir();
  // The shell opens descriptor 3 on "result" before karvel starts. The file carries the full 300,
  // where the exit status can hold only 44.
  PtySession s(in_shell(dir, "KARVEL_RESULT_FD=3 '" + kKarvel + "' '" + menu_path() + "' 3> result"));
  ASSERT_TRUE(wait_ready(s)) << screen(s);
  s.send("x");
  EXPECT_EQ(s.wait_exit(), 0);
  EXPECT_EQ(read_text(dir + "code"), "44\n");
  EXPECT_EQ(read_text(dir + "result"), "300 hotkey Exit\n");
}

TEST(ResultInATerminal, ADescriptorThatIsNotOpenEndsTheRunFirst) {
  std::string dir = fresh_dir();
  // "7>&-" closes descriptor 7 explicitly, so the case doesn't depend on what the shell inherited.
  PtySession s(in_shell(dir, "KARVEL_RESULT_FD=7 '" + kKarvel + "' '" + menu_path() + "' 7>&-"));
  ASSERT_TRUE(wait_for_screen_text(s, "KARVEL_RESULT_FD=7 の記述子が書き込み用に開いていません。")) << screen(s);
  EXPECT_EQ(s.wait_exit(), 0);
  EXPECT_EQ(read_text(dir + "code"), "255\n");
  EXPECT_FALSE(screen_has(s, "┌")) << "nothing drawn";
  EXPECT_EQ(read_text(dir + "after"), read_text(dir + "before"));
}

// --- Colours of one's own ---

TEST(ColorsInATerminal, OwnColoursHighContrastAndNoColor) {
  // The first hex digit is the background and the second the text, in PC order, where blue is 1
  // and red is 4; terminal numbering swaps these two. So 1f is read back as background 4 and text
  // 15, and the bar's 4e as background 1.
  PtySession own({"/usr/bin/env", "KARVEL_COLORS=normal=1f,cursor=4e", kKarvel, menu_path()});
  ASSERT_TRUE(own.wait_for_text(3, "│ Edit  │") && wait_ready(own)) << screen(own);
  EXPECT_EQ(own.bg(2, 3), 4) << "PC blue";
  EXPECT_EQ(own.fg(2, 3), 15) << "bright white";
  own.send(kDown);
  // The first Down puts the bar on File, row 2; the wait is needed because the repaint comes some
  // time after the key.
  ASSERT_TRUE(own.wait_until([&] { return own.bg(2, 2) == 1; })) << "the bar on PC red";
  own.send("x");
  EXPECT_EQ(own.wait_exit(), 300 & 0xff);

  PtySession high({"/usr/bin/env", "KARVEL_COLORS=high-contrast", kKarvel, menu_path()});
  ASSERT_TRUE(high.wait_for_text(3, "│ Edit  │") && wait_ready(high)) << screen(high);
  EXPECT_EQ(high.fg(2, 3), 15);
  EXPECT_EQ(high.bg(2, 3), 0);
  high.send(kDown);
  ASSERT_TRUE(high.wait_until([&] { return high.bg(2, 2) == 6 && high.fg(2, 2) == 0; })) << "black on cyan";
  high.send("x");
  EXPECT_EQ(high.wait_exit(), 300 & 0xff);

  // The same normal=1f gave background 4 in the first run, so -1 here shows that NO_COLOR
  // overrides it.
  PtySession none({"/usr/bin/env", "NO_COLOR=1", "KARVEL_COLORS=normal=1f", kKarvel, menu_path()});
  ASSERT_TRUE(none.wait_for_text(3, "│ Edit  │") && wait_ready(none)) << screen(none);
  EXPECT_EQ(none.bg(2, 3), -1) << "NO_COLOR wins";
  none.send("x");
  EXPECT_EQ(none.wait_exit(), 300 & 0xff);

  // "blue" is not a pair of hex digits, so the run must end with 255 before a frame is drawn.
  PtySession bad({"/usr/bin/env", "KARVEL_COLORS=normal=blue", kKarvel, menu_path()});
  ASSERT_TRUE(wait_for_screen_text(bad, "KARVEL_COLORS=normal=blue の記述エラーだよん。")) << screen(bad);
  EXPECT_EQ(bad.wait_exit(), 255);
  EXPECT_FALSE(screen_has(bad, "┌"));
}

// In the plain mode as well: a person's Ctrl-C at the prompt, a script's
// kill while its pipe stays open.
TEST(ResultInATerminal, APlainRunEndedBySignalIsLoggedAsInterrupted) {
  struct Case {
    const char* what;
    std::string input;
    int sig;
  } cases[] = {{"typed answers", "", SIGINT}, {"a pipe that stays open", "sleep 60 | ", SIGTERM}};
  for (const auto& c : cases) {
    std::string dir = fresh_dir();
    // exec puts env, and then karvel, in the place of the shell that would run it, so no extra
    // shell is left to turn the signal into a status of its own.
    PtySession s({"/bin/sh", "-c",
                  c.input + "exec /usr/bin/env KARVEL_PLAIN=1 'KARVEL_LOG=" + dir + "log' '" + kKarvel + "' '" +
                      menu_path() + "'"});
    ASSERT_TRUE(wait_for_screen_text(s, "(Enter alone quits)")) << c.what << screen(s);
    if (c.input.empty())
      s.send("\x03");  // the terminal's own Ctrl-C: SIGINT
    else
      s.signal(c.sig);
    // 128 plus the signal number: 130 for SIGINT, 143 for SIGTERM.
    EXPECT_EQ(s.wait_exit(), 128 + c.sig) << c.what;
    EXPECT_TRUE(std::regex_match(read_text(dir + "log"),
                                 std::regex("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d - interrupted\n")))
        << c.what << ": " << read_text(dir + "log");
  }
}

TEST(ResultInATerminal, ARunEndedBySignalIsLoggedAsInterrupted) {
  std::string dir = fresh_dir();
  // No shell changes folder here, so the log path is absolute.
  PtySession s({"/usr/bin/env", "KARVEL_LOG=" + dir + "log", "KARVEL_RESULT_FD=2", kKarvel, menu_path()});
  ASSERT_TRUE(wait_ready(s)) << screen(s);
  s.signal(SIGTERM);
  EXPECT_EQ(s.wait_exit(), 128 + SIGTERM);
  EXPECT_TRUE(std::regex_match(read_text(dir + "log"),
                               std::regex("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d - interrupted\n")))
      << read_text(dir + "log");
}

// KARVEL_LOG naming a FIFO nobody reads, or one whose reader has stopped
// reading (its pipe full): the line is lost, and the run never waits for
// it, neither at its end nor when a signal ends it; the terminal is left
// as it was found.
TEST(ResultInATerminal, ALogThatCannotTakeTheLineNeverHoldsTheRun) {
  struct Case {
    const char* what;
    bool full;  // a reader holds the FIFO open with its pipe full
    int sig;
    const char* code;
  } cases[] = {
      {"no reader, Escape", false, 0, "0\n"},
      {"no reader, SIGTERM", false, SIGTERM, "143\n"},
      {"a full pipe, a choice", true, 0, "44\n"},
      {"a full pipe, SIGTERM", true, SIGTERM, "143\n"},
  };
  const std::string menu = menu_path();
  for (const auto& c : cases) {
    std::string dir = fresh_dir();
    const std::string fifo = dir + "log";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    int reader = -1;
    size_t held = 0;
    if (c.full) {
      // The reader must be opened first: a non-blocking open for writing fails on a FIFO that has
      // no reader.
      reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
      const int filler = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      ASSERT_GE(filler, 0);
      const std::string block(4096, 'f');
      // Writes until the full pipe refuses more, counting the accepted bytes in held. They stay in
      // the pipe after the filler closes, because the reader is still open.
      for (ssize_t n; (n = ::write(filler, block.data(), block.size())) > 0;) held += static_cast<size_t>(n);
      ::close(filler);
    }
    // karvel runs in the background so that its own pid can be recorded and signalled, leaving the
    // shell alive to write "code" and "after". "wait $!" hands karvel's status on to $?.
    PtySession s(in_shell(dir, "KARVEL_LOG=log '" + kKarvel + "' '" + menu + "' & echo $! > pid; wait $!"));
    ASSERT_TRUE(wait_ready(s)) << c.what << screen(s);
    if (c.sig) {
      ::kill(std::stoi(read_text(dir + "pid")), c.sig);
    } else {
      s.send(c.full ? "x" : kEsc);
    }
    // Redirection creates "after" empty before stty fills it, so content, not existence, marks the
    // end.
    const bool ended = s.wait_until([&] { return !read_text(dir + "after").empty(); });
    // Whatever the outcome, a writer held in open() is let go.
    const int release = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    // Checked only after the FIFO has been opened for reading, since a failed ASSERT returns at
    // once and would leave a blocked writer stuck.
    ASSERT_TRUE(ended) << c.what << ": the run waits for its log";
    EXPECT_EQ(read_text(dir + "code"), c.code) << c.what;
    EXPECT_EQ(read_text(dir + "after"), read_text(dir + "before")) << c.what;
    if (c.full) {
      std::string in_pipe;
      char buf[4096];
      for (ssize_t n; (n = ::read(reader, buf, sizeof buf)) > 0;) in_pipe.append(buf, static_cast<size_t>(n));
      // Comparing with exactly held filler bytes catches both a partial log line and lost filler.
      EXPECT_EQ(in_pipe, std::string(held, 'f')) << c.what << ": no part of a line squeezed in";
      ::close(reader);
    }
    ::close(release);
  }
}

// The launcher at home in a modern terminal, end to end: what the screen
// shows, resize, Ctrl-L, suspend, mouse, paste, no colour, ASCII frames,
// and every mode off again on every way out.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <fstream>
#include <regex>

#include "tests/e2e/clock_text.h"
#include "tests/e2e/pty_session.h"
#include "tests/sjis_helper.h"

namespace {

const std::string kKarvel = KARVEL_E2E_BINARY;
const std::string kSource = KARVEL_SOURCE_DIR;
const std::string kDown = "\033[B";

// Top menu at column 0, row 1: File (row 2, opens menu 1 at column 10),
// Edit (row 3), a separator, Exit (row 5), Mail (row 6), "4 Four" (row 7).
// Hotkeys M and 4 catch a mouse report that leaks as keys.
std::string menu_path(std::initializer_list<std::string_view> settings = {}) {
  std::string s = ":KARVEL_INI\r\ncurrenttimedisp=on\r\n";
  for (auto l : settings) s += sjis(l) + "\r\n";
  s += crlf_lines({"{ 0}", "[&File]", "SUB=1", "[&Edit]", "ID=5", "[---]", "[E&xit]", "ID=9", "[&Mail]", "ID=7",
                   "[&4 Four]", "ID=4", "{ 1}", "[&Copy files]", "ID=3", ":END_KARVEL_INI"});
  return write_temp_file("manners.bat", s);
}

std::string read_text(const std::string& path) {
  std::string s = read_file_bytes(path);
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

bool exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

// A press and a release of the left button on a cell, in the SGR form.
std::string click(int col, int row) {
  std::string at = std::to_string(col + 1) + ";" + std::to_string(row + 1);
  return "\033[<0;" + at + "M\033[<0;" + at + "m";
}

// The private modes whose last change in the output turned them on (wrap:
// turned off), so still changed when the output ends, or at position end.
std::string modes_left_changed(const std::string& out, size_t end = std::string::npos) {
  std::string changed;
  for (const char* mode : {"1000", "1006", "2004"}) {
    size_t on = out.rfind(std::string("\033[?") + mode + "h", end);
    size_t off = out.rfind(std::string("\033[?") + mode + "l", end);
    if (on != std::string::npos && (off == std::string::npos || off < on)) changed += std::string(mode) + " ";
  }
  size_t wrap_off = out.rfind("\033[?7l", end), wrap_on = out.rfind("\033[?7h", end);
  if (wrap_off != std::string::npos && (wrap_on == std::string::npos || wrap_on < wrap_off)) changed += "7 ";
  return changed;
}

// The whole screen, for a failure's message.
std::string screen(PtySession& s) {
  std::string text = "\n";
  for (int row = 0; row < 25; ++row) text += s.row_text(row) + "\n";
  return text;
}

// The clock is drawn by the key loop only: once it shows, keys are read.
bool wait_ready(PtySession& s) {
  static const std::regex clock(kClockCells + "$");
  return s.wait_until([&] { return std::regex_search(s.row_text(0), clock); });
}

bool screen_has(PtySession& s, const std::string& utf8) {
  for (int row = 0; row < 25; ++row)
    if (s.row_text(row).find(utf8) != std::string::npos) return true;
  return false;
}

// karvel inside a shell with job control, the terminal's modes recorded
// before, while stopped (if it stops) and after.
struct JobRun {
  std::string dir = temp_dir();
  PtySession session;
  JobRun(const std::string& menu, const std::string& before_karvel = "")
      : session({"/bin/bash", "-c",
                 "cd '" + dir + "'; rm -f before stopped during code after; set -m; stty -g < /dev/tty > before; " +
                     before_karvel + "'" + kKarvel + "' '" + menu +
                     "'; echo $? > stopped; stty -g < /dev/tty > during; fg > /dev/null; echo $? > code; "
                     "stty -g < /dev/tty > after"}) {}
  std::string file(const char* name) { return read_text(dir + name); }
  bool wait_file(const char* name) { return session.wait_until([&] { return exists(dir + name); }); }
};

}  // namespace

// --- What the screen shows ------------------------------------------------

namespace {

// A pattern as a whole screen row shows it: 79 columns (the demo's by default).
std::string wallpaper_row(const std::string& utf8_pattern) {
  std::string pattern = sjis(utf8_pattern), row;
  while (row.size() < 80) row += pattern;
  row.resize(79);
  // Cut after a first byte, the row ends in half a character: a blank.
  size_t whole = 0;
  while (whole < row.size()) whole += static_cast<unsigned char>(row[whole]) >= 0x81 ? 2 : 1;
  if (whole > row.size()) row.pop_back();
  return utf8(row);
}

std::string demo_wallpaper_row() { return wallpaper_row("karvel・・・・"); }

}  // namespace

TEST(TerminalManners, ADeclinedExitPromptLeavesTheDemoScreenAsItWas) {
  // timeroff: the demo's timer would set the wake alarm that another test reads.
  std::string state = write_temp_file("state.txt", "timeroff\r\n");
  PtySession s({"/bin/sh", "-c", "cd '" + kSource + "/examples' && exec '" + kKarvel + "' karvel-demo.sh '" + state + "'"});
  ASSERT_TRUE(s.wait_for_text(4, "Mail digest"));
  ASSERT_TRUE(s.wait_until([&] { return s.row_text(14) == demo_wallpaper_row(); })) << screen(s);
  ASSERT_TRUE(wait_ready(s));
  std::vector<std::string> before;
  for (int row = 1; row < 25; ++row) before.push_back(s.row_text(row));
  s.send("\033");
  ASSERT_TRUE(s.wait_for_text(13, "終了しますか"));
  s.send("n");
  ASSERT_TRUE(s.wait_until([&] { return s.row_text(14) == demo_wallpaper_row(); })) << screen(s);
  for (int row = 1; row < 25; ++row) EXPECT_EQ(s.row_text(row), before[static_cast<size_t>(row - 1)]) << "row " << row;
  for (int row = 12; row <= 16; row += 2)
    EXPECT_EQ(s.row_text(row).substr(s.row_text(row).size() - 40), demo_wallpaper_row().substr(demo_wallpaper_row().size() - 40))
        << "the prompt's rows read as the pattern, row " << row;
  EXPECT_FALSE(screen_has(s, "?")) << "no placeholder anywhere";
  s.send("\003y");
  EXPECT_EQ(s.wait_exit(), 0);
}

TEST(TerminalManners, AWindowClosedAtAnOddColumnLeavesTheWallpaperWhole) {
  // The top menu at column 5 opens its submenu at column 15, where the
  // pattern has a second byte; the submenu reaches below its parent.
  std::string menu = write_temp_file(
      "odd.bat", crlf_lines({":KARVEL_INI", "locate=5,3", "currenttimedisp=on", "wallpaper=\"・・karvel・・\"", "{ 0}", "[&Tools]",
                             "SUB=1", "[E&xit]", "ID=9", "{ 1}", "[&Alpha]", "ID=1", "[&Beta]", "ID=2", "[&Gamma]",
                             "ID=3", "[&Delta]", "ID=4", ":END_KARVEL_INI"}));
  PtySession s({kKarvel, menu});
  ASSERT_TRUE(s.wait_for_text(4, "Tools") && wait_ready(s));
  s.send("t");
  ASSERT_TRUE(s.wait_for_text(8, "Delta"));
  s.send("\033[D");
  const std::string odd_row = wallpaper_row("・・karvel・・");
  ASSERT_TRUE(s.wait_until([&] { return s.row_text(8) == odd_row; })) << screen(s);
  for (int row = 7; row <= 9; ++row) EXPECT_EQ(s.row_text(row), odd_row) << "row " << row;
  EXPECT_FALSE(screen_has(s, "?"));
  s.send("x");
  EXPECT_EQ(s.wait_exit(), 9);
}

// --- Resize and Ctrl-L ----------------------------------------------------

TEST(TerminalManners, AResizePaintsTheWholeScreenAtTheNewSize) {
  PtySession s({kKarvel, menu_path({"wallpaper=\"-\"", "currenttimedisp=on"})});
  ASSERT_TRUE(s.wait_for_text(2, "File") && wait_ready(s));
  s.send("f" + kDown);
  ASSERT_TRUE(s.wait_for_text(3, "Copy files"));
  s.resize(60, 20);
  s.resize(90, 22);
  s.resize(100, 30);  // merged into one redraw, or three: the end is the same
  ASSERT_TRUE(s.wait_until([&] { return s.row_text(29) == std::string(99, '-'); }));
  EXPECT_TRUE(s.row_text(3).starts_with("│ Edit    │ Copy files  │ --")) << s.row_text(3);
  EXPECT_EQ(s.row_text(3).size(), std::string("│ Edit    │ Copy files  │ ").size() + 73);
  EXPECT_TRUE(s.wait_until([&] { return std::regex_search(s.row_text(0), std::regex("--" + kClockCells + "$")); }))
      << "the clock at the new right edge: " << s.row_text(0);
  EXPECT_EQ(s.row_text(0).size(), 99u);
  EXPECT_TRUE(s.reverse(12, 3) || s.bg(12, 3) == 7) << "the bar where it was";
  s.send("c");
  EXPECT_EQ(s.wait_exit(), 3);
}

TEST(TerminalManners, CtrlLRepaintsAScribbledScreen) {
  PtySession s({kKarvel, menu_path({"wallpaper=\"-\""})});
  ASSERT_TRUE(s.wait_for_text(3, "Edit") && wait_ready(s)) << screen(s);
  std::string edit_row = s.row_text(3);
  s.write_to_screen("\033[2J\033[4;1Hscribbled");
  ASSERT_EQ(s.row_text(3), "scribbled");
  s.send("\x0c");
  ASSERT_TRUE(s.wait_until([&] { return s.row_text(3) == edit_row; })) << screen(s);
  EXPECT_EQ(s.row_text(12), std::string(79, '-'));
  s.send("x");
  EXPECT_EQ(s.wait_exit(), 9);
}

// A message while the screen runs (the raw mode's output needs a carriage
// return before each line feed): whole in a UTF-8 terminal, and what the
// shell prints next starts a line of its own.
TEST(TerminalManners, AMessageOnTheScreenEndsItsLine) {
  // Only a screen where not even a window of one line fits ends the run.
  std::string lines = ":KARVEL_INI\r\nmax=80,4\r\n{ 0}\r\n";
  for (int i = 1; i <= 23; ++i) lines += "[Item " + std::to_string(i) + "]\r\nID=" + std::to_string(i) + "\r\n";
  const std::string menu = write_temp_file("tall.bat", lines + ":END_KARVEL_INI\r\n");
  PtySession s({"/bin/sh", "-c", "'" + kKarvel + "' '" + menu + "'; echo \"after $?\""});
  const std::string message = "行数が多すぎます。";
  int row = -1;
  ASSERT_TRUE(s.wait_until([&] {
    for (int r = 0; r < 25; ++r)
      if (s.row_text(r).find(message) != std::string::npos) row = r;
    return row >= 0;
  })) << screen(s);
  s.send("x");
  ASSERT_TRUE(s.wait_until([&] { return screen_has(s, "after 255"); })) << screen(s);
  EXPECT_EQ(s.wait_exit(), 0);
  bool own_line = false;
  for (int r = 0; r < 25; ++r) own_line |= s.row_text(r) == "after 255";
  EXPECT_TRUE(own_line) << screen(s);
  EXPECT_FALSE(screen_has(s, message + "?")) << screen(s);
}

// --- Suspend and resume ---------------------------------------------------

TEST(TerminalManners, CtrlZStopsWithTheTerminalRestoredAndFgResumes) {
  JobRun run(menu_path({"wallpaper=\"-\""}));
  ASSERT_TRUE(run.session.wait_for_text(3, "Edit") && wait_ready(run.session));
  run.session.send("\x1a");
  ASSERT_TRUE(run.wait_file("during"));
  EXPECT_EQ(run.file("stopped"), "148") << "stopped by SIGTSTP";
  EXPECT_EQ(run.file("during"), run.file("before")) << "the terminal's modes while stopped";
  ASSERT_TRUE(run.session.wait_until([&] { return run.session.output().find("Stopped") != std::string::npos; }));
  EXPECT_EQ(modes_left_changed(run.session.output(), run.session.output().find("Stopped")), "")
      << "mouse, paste and wrap while stopped";
  ASSERT_TRUE(run.session.wait_until([&] { return run.session.row_text(3).starts_with("│ Edit"); }))
      << "painted again after fg";
  run.session.send("e");
  ASSERT_TRUE(run.wait_file("after"));
  EXPECT_EQ(run.file("code"), "5") << "the keys work after the resumption";
  EXPECT_EQ(run.file("after"), run.file("before"));
}

// Only a key is awaited at the exit prompt, yet what the shell printed while
// the launcher was stopped goes: the display is erased before the cells
// come back, as on every resumption.
TEST(TerminalManners, AResumptionAtTheExitPromptLeavesNothingOfTheShell) {
  JobRun run(menu_path({"exitprompt=on"}));
  ASSERT_TRUE(run.session.wait_for_text(3, "Edit") && wait_ready(run.session));
  run.session.send("\033");
  ASSERT_TRUE(run.session.wait_until([&] { return screen_has(run.session, "終了しますか"); })) << screen(run.session);
  run.session.send("\x1a");
  ASSERT_TRUE(run.wait_file("during"));
  ASSERT_TRUE(run.session.wait_until([&] { return run.session.output().find("Stopped") != std::string::npos; }));
  const size_t resumed = run.session.output().rfind("Stopped");
  ASSERT_TRUE(run.session.wait_until([&] {
    return run.session.output().size() > resumed + 20 && run.session.row_text(3).starts_with("│ Edit") &&
           !screen_has(run.session, "Stopped");
  })) << screen(run.session);
  int prompts = 0;
  for (int row = 0; row < 25; ++row) prompts += run.session.row_text(row).find("終了しますか") != std::string::npos;
  EXPECT_EQ(prompts, 1) << screen(run.session);
  run.session.send("y");
  ASSERT_TRUE(run.wait_file("after"));
  EXPECT_EQ(run.file("code"), "0");
  EXPECT_EQ(run.file("after"), run.file("before"));
}

TEST(TerminalManners, SigtstpFromOutsideStopsTheSameWay) {
  JobRun run(menu_path());
  ASSERT_TRUE(run.session.wait_for_text(3, "Edit") && wait_ready(run.session));
  std::string pids = read_text("/proc/" + std::to_string(run.session.pid()) + "/task/" +
                               std::to_string(run.session.pid()) + "/children");
  ASSERT_FALSE(pids.empty());
  ::kill(std::stoi(pids), SIGTSTP);
  ASSERT_TRUE(run.wait_file("during"));
  EXPECT_EQ(run.file("stopped"), "148");
  EXPECT_EQ(run.file("during"), run.file("before"));
  ASSERT_TRUE(run.session.wait_until([&] { return run.session.row_text(3).starts_with("│ Edit"); }));
  run.session.send("x");
  ASSERT_TRUE(run.wait_file("after"));
  EXPECT_EQ(run.file("code"), "9");
}

TEST(TerminalManners, CtrlZWhileTheWallpaperCommandRunsStopsBoth) {
  std::string menu = write_temp_file(
      "read.bat", crlf_lines({":KARVEL_INI", "currenttimedisp=on", "wallpaper=printf WAITING; read line", "{ 0}", "[E&xit]", "ID=9",
                              ":END_KARVEL_INI"}));
  JobRun run(menu);
  ASSERT_TRUE(run.session.wait_until([&] { return screen_has(run.session, "WAITING"); }));
  run.session.send("\x1a");  // the terminal's own Ctrl-Z: the command waits for a line
  ASSERT_TRUE(run.wait_file("during")) << "the launcher stopped with its command";
  EXPECT_EQ(run.file("stopped"), "148");
  run.session.send("\n");  // after fg the command gets its line and ends
  // The whole screen is painted again after the resumption: the command runs once more.
  auto runs = [&] {
    size_t n = 0;
    for (size_t at = run.session.output().find("WAITING"); at != std::string::npos;
         at = run.session.output().find("WAITING", at + 1))
      ++n;
    return n;
  };
  ASSERT_TRUE(run.session.wait_until([&] { return runs() == 2; })) << screen(run.session);
  run.session.send("\n");
  // The menu and clock on the screen are from before the command: only the
  // repaint after it says the launcher reads keys again (what is typed while
  // the command has the terminal is flushed with the command's input).
  static const std::regex clock(kClockSent);
  ASSERT_TRUE(run.session.wait_until([&] {
    const std::string& out = run.session.output();
    return std::regex_search(out.begin() + static_cast<long>(out.rfind("WAITING")), out.end(), clock);
  })) << screen(run.session);
  run.session.send("x");
  ASSERT_TRUE(run.wait_file("after")) << screen(run.session);
  EXPECT_EQ(run.file("code"), "9");
  EXPECT_EQ(run.file("after"), run.file("before"));
}

TEST(TerminalManners, WithoutJobControlCtrlZDoesNothing) {
  PtySession s({"/bin/sh", "-c", "trap '' TSTP; exec '" + kKarvel + "' '" + menu_path() + "'"});
  ASSERT_TRUE(s.wait_for_text(3, "Edit") && wait_ready(s)) << screen(s);
  s.send("\x1a" "e");
  EXPECT_EQ(s.wait_exit(), 5) << "never stopped: the next key still answers";
}

// --- Mouse and paste ------------------------------------------------------

TEST(TerminalManners, ClicksAndTheWheel) {
  struct Case {
    const char* what;
    std::string input;
    int code;
  } cases[] = {
      {"a click on a line chooses it", click(3, 3), 5},
      {"through a submenu", click(3, 2) + click(14, 3), 3},
      {"a click on a separator or a frame does nothing", click(3, 4) + click(0, 3) + "x", 9},
      {"the wheel moves the bar", "\033[<65;3;3M\033[<65;3;3M\r", 5},
      {"reports cut short or malformed are never keys", "\033[<0;4;\033[<0;4M\033[<a;3;4M\033[<0;;4Mx", 9},
  };
  for (const auto& c : cases) {
    PtySession s({kKarvel, menu_path()});
    ASSERT_TRUE(s.wait_for_text(3, "Edit") && wait_ready(s)) << c.what;
    s.send(c.input);
    EXPECT_EQ(s.wait_exit(), c.code) << c.what;
    EXPECT_NE(s.output().find("\033[?1000h\033[?1006h"), std::string::npos) << c.what;
    EXPECT_EQ(modes_left_changed(s.output()), "") << c.what;
  }
}

TEST(TerminalManners, KarvelMouseOffLeavesTheMouseToTheTerminal) {
  PtySession s({"/usr/bin/env", "KARVEL_MOUSE=off", kKarvel, menu_path()});
  ASSERT_TRUE(s.wait_for_text(3, "Edit") && wait_ready(s)) << screen(s);
  s.send(click(3, 3) + "x");  // a terminal would not send it; if one does, it is still no key
  EXPECT_EQ(s.wait_exit(), 9);
  EXPECT_EQ(s.output().find("\033[?1000h"), std::string::npos);
}

TEST(TerminalManners, PastedTextNeverChooses) {
  PtySession s({kKarvel, menu_path({"exitprompt=on"})});
  ASSERT_TRUE(s.wait_for_text(3, "Edit") && wait_ready(s)) << screen(s);
  s.send("\033[200~x\r4m\033\033[B\r\033[201~");
  s.send("\033");
  ASSERT_TRUE(s.wait_for_text(13, "終了しますか"));
  s.send("\033[200~y\033[201~n");  // a pasted y does not answer the prompt either
  ASSERT_TRUE(s.wait_until([&] { return !screen_has(s, "終了しますか"); }));
  s.send("e");
  EXPECT_EQ(s.wait_exit(), 5);
  EXPECT_NE(s.output().find("\033[?2004h"), std::string::npos);
  EXPECT_EQ(modes_left_changed(s.output()), "");
}

// --- Colours, character sets, widths --------------------------------------

TEST(TerminalManners, NoColorDrawsInTheDefaultColoursAndTheBarInReverse) {
  PtySession s({"/usr/bin/env", "NO_COLOR=1", kKarvel, menu_path({"attr_cursor=1f", "attr_normal=1e"})});
  ASSERT_TRUE(s.wait_for_text(3, "Edit") && wait_ready(s)) << screen(s);
  EXPECT_EQ(s.fg(2, 3), -1);
  EXPECT_EQ(s.bg(2, 3), -1);
  EXPECT_FALSE(s.reverse(2, 3));
  s.send(kDown + kDown);
  ASSERT_TRUE(s.wait_until([&] { return s.reverse(2, 3); })) << "the bar in reverse video";
  EXPECT_FALSE(s.reverse(2, 2)) << "and only the bar";
  EXPECT_EQ(s.bg(2, 3), -1);
  s.send("x");
  EXPECT_EQ(s.wait_exit(), 9);
  EXPECT_FALSE(std::regex_search(s.output(), std::regex("\033\\[(\\d*;)*([349]|10)[0-7](;\\d*)*m"))) << "no colour was sent";

  PtySession empty({"/usr/bin/env", "NO_COLOR=", kKarvel, menu_path({"attr_normal=1e"})});
  ASSERT_TRUE(empty.wait_for_text(3, "Edit") && wait_ready(empty));
  EXPECT_EQ(empty.bg(2, 3), 4) << "an empty NO_COLOR is no request" << screen(empty);
  empty.send("x");
  EXPECT_EQ(empty.wait_exit(), 9);
}

TEST(TerminalManners, AsciiFramesInAPlainAsciiLocale) {
  PtySession s({"/usr/bin/env", "LANG=C", "LC_ALL=C", kKarvel, menu_path()});
  ASSERT_TRUE(s.wait_for_text(3, "Edit") && wait_ready(s)) << screen(s);
  EXPECT_EQ(s.row_text(1), "+---------+");
  EXPECT_EQ(s.row_text(2), "| File  >>|");
  EXPECT_EQ(s.row_text(4), "+---------+");
  EXPECT_EQ(s.row_text(8), "+---------+");
  s.send("f");
  ASSERT_TRUE(s.wait_for_text(3, "Copy files"));
  EXPECT_EQ(s.row_text(2), "| File  >>+-------------+") << "still two cells a frame character";
  s.send("c");
  EXPECT_EQ(s.wait_exit(), 3);
}

TEST(TerminalManners, KarvelAmbiguousSetsTheWidthWithoutAsking) {
  struct Case {
    const char* value;
    const char* top_row;
  } cases[] = {{"narrow", "┌─────────┐"}, {"wide", "┌────┐"}};
  for (const auto& c : cases) {
    PtySession s({"/usr/bin/env", std::string("KARVEL_AMBIGUOUS=") + c.value, kKarvel, menu_path()});
    ASSERT_TRUE(s.wait_for_text(3, "Edit") && wait_ready(s)) << c.value;
    EXPECT_EQ(s.row_text(1), c.top_row) << c.value << ": the emulator draws them one cell wide";
    s.send("x");
    EXPECT_EQ(s.wait_exit(), 9) << c.value;
    EXPECT_EQ(s.output().find("\033[6n"), std::string::npos) << c.value << ": no probe";
  }
}

// --- Every way out --------------------------------------------------------

TEST(TerminalManners, EveryWayOutTurnsEveryModeOff) {
  std::string too_many = ":KARVEL_INI\r\ncurrenttimedisp=on\r\nmax=80,4\r\n{ 0}\r\n[&Big]\r\nSUB=1\r\n{ 1}\r\n";
  for (int i = 0; i < 30; ++i) too_many += "[x]\r\nID=1\r\n";
  too_many += ":END_KARVEL_INI\r\n";
  struct Case {
    const char* what;
    std::string menu, keys;
    int signal;
    const char* code;
  } cases[] = {
      {"Escape", menu_path(), "\033", 0, "0"},
      {"a choice", menu_path(), "x", 0, "9"},
      {"exit 255", write_temp_file("big.bat", too_many), "bq", 0, "255"},
      {"SIGTERM", menu_path(), "", SIGTERM, "143"},
      {"SIGHUP", menu_path(), "", SIGHUP, "129"},
  };
  for (const auto& c : cases) {
    std::string dir = temp_dir();
    PtySession s({"/bin/sh", "-c",
                  "cd '" + dir + "'; rm -f pid code before after; stty -g < /dev/tty > before; '" + kKarvel + "' '" + c.menu +
                      "' & echo $! > pid; wait $!; echo $? > code; stty -g < /dev/tty > after"});
    // The failure's message stands where a screen too small for any window would show the menu.
    const bool fails = std::string(c.code) == "255";
    ASSERT_TRUE(s.wait_until([&] { return screen_has(s, fails ? "行数が多すぎます。" : "┌"); }) && (fails || wait_ready(s)))
        << c.what;
    s.send(c.keys);
    if (c.signal) ::kill(std::stoi(read_text(dir + "pid")), c.signal);
    ASSERT_TRUE(s.wait_until([&] { return exists(dir + "after"); })) << c.what;
    EXPECT_EQ(read_text(dir + "code"), c.code) << c.what;
    EXPECT_EQ(read_text(dir + "after"), read_text(dir + "before")) << c.what;
    // The shell may finish before the last bytes are read from the terminal.
    EXPECT_TRUE(s.wait_until([&] { return modes_left_changed(s.output()).empty(); }))
        << c.what << ": " << modes_left_changed(s.output());
  }
}

TEST(TerminalManners, ModesAreOffWhileTheWallpaperCommandRuns) {
  std::string menu = write_temp_file(
      "wall.bat", crlf_lines({":KARVEL_INI", "currenttimedisp=on", "wallpaper=printf WALL",
                              "{ 0}", "[E&xit]", "ID=9", "[&Sub]", "SUB=1", "{ 1}", "[&One]", "ID=1",
                              ":END_KARVEL_INI"}));
  PtySession s({kKarvel, menu});
  ASSERT_TRUE(s.wait_for_text(2, "Exit") && wait_ready(s)) << screen(s);
  s.send("s");
  ASSERT_TRUE(s.wait_for_text(4, "One")) << screen(s);
  s.send("\033");  // closing runs the command again, with the modes on before
  ASSERT_TRUE(s.wait_until([&] { return s.output().find("WALL") != s.output().rfind("WALL"); })) << screen(s);
  size_t second = s.output().rfind("WALL");
  EXPECT_EQ(modes_left_changed(s.output(), second), "") << "mouse, paste and wrap are off for the command";
  EXPECT_TRUE(s.wait_until([&] { return s.output().find("\033[?1000h", second) != std::string::npos; }))
      << "and on again after it";
  s.send("x");
  EXPECT_EQ(s.wait_exit(), 9);
}

// --- The example script ---------------------------------------------------

TEST(TerminalManners, TheDemoScriptEndsOnACodeItHasNoActionFor) {
  PtySession s({"/usr/bin/env", "KARVEL=/no/such/karvel", "/bin/sh", kSource + "/examples/karvel-demo.sh"});
  EXPECT_EQ(s.wait_exit(), 127) << "it ends instead of looping";
  EXPECT_TRUE(screen_has(s, "No action for exit code 127")) << s.row_text(0);
}

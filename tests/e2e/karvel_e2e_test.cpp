// The real karvel in a pseudo-terminal of 80 x 25, its screen read through
// libvterm.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <thread>

#include "tests/e2e/pty_session.h"
#include "tests/sjis_helper.h"

namespace {

const std::string kKarvel = KARVEL_E2E_BINARY;
const std::string kAlarmFile = KARVEL_E2E_ALARM;

std::string menu_path(std::initializer_list<std::string_view> extra = {}) {
  std::string s = ":KARVEL_INI\r\n";
  for (auto l : extra) s += sjis(l) + "\r\n";
  s += crlf_lines({"{ 0}", "[&File]", "SUB=1", "[&Edit]", "ID=5", "ACCEL=F2", "[---]", "[E&xit]", "ID=9", "{ 1}",
                   "[&Copy files]", "ID=3", ":END_KARVEL_INI"});
  return write_temp_file("menu.bat", s);
}

std::string read_text(const std::string& path) {
  std::string s = read_file_bytes(path);
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

// Runs karvel inside sh, recording the terminal's modes before and after.
struct ScriptedRun {
  std::string dir = temp_dir();
  PtySession session;
  explicit ScriptedRun(const std::string& menu)
      : session({"/bin/sh", "-c",
                 "cd '" + dir + "'; stty -g < /dev/tty > before; '" + kKarvel + "' '" + menu +
                     "' & echo $! > pid; wait $!; echo $? > code; stty -g < /dev/tty > after; sleep 0.2"}) {}
  std::string file(const char* name) { return read_text(dir + name); }
};

const std::string kDown = "\033[B", kEsc = "\033", kF2 = "\033OQ";

}  // namespace

TEST(KarvelInATerminal, TopMenuFrameCaptionsAndSelectionBar) {
  PtySession s({kKarvel, menu_path()});
  ASSERT_TRUE(s.wait_for_text(1, "┌"));
  // One-cell box glyphs get a line or a blank in their second cell.
  EXPECT_EQ(s.row_text(1), "┌───────┐");
  EXPECT_EQ(s.row_text(2), "│ File》│");
  EXPECT_EQ(s.row_text(3), "│ Edit  │");
  EXPECT_EQ(s.row_text(4), "├───────┤");
  EXPECT_EQ(s.row_text(5), "│ Exit  │");
  EXPECT_EQ(s.row_text(6), "└───────┘");
  EXPECT_EQ(s.fg(2, 2), 7);
  EXPECT_EQ(s.bg(2, 2), 0);
  s.send(kDown);
  ASSERT_TRUE(s.wait_until([&] { return s.bg(2, 2) == 7; }));
  EXPECT_EQ(s.fg(2, 2), 0) << "the bar is black on light grey";
  EXPECT_EQ(s.bg(5, 2), 7);
  EXPECT_EQ(s.bg(1, 2), 0) << "the border keeps its colours";
  s.send(kEsc);
  EXPECT_EQ(s.wait_exit(), 0);
}

TEST(KarvelInATerminal, SubmenuOpensAndCloses) {
  PtySession s({kKarvel, menu_path()});
  ASSERT_TRUE(s.wait_for_text(1, "┌"));
  s.send("f");
  ASSERT_TRUE(s.wait_for_text(3, "Copy files"));
  EXPECT_EQ(s.row_text(2), "│ File》┌─────────────┐");
  s.send(kEsc);
  ASSERT_TRUE(s.wait_until([&] { return s.row_text(3) == "│ Edit  │"; }));
  EXPECT_EQ(s.bg(2, 2), 7) << "the opener is highlighted again";
  s.send("c");  // no such hotkey in the top menu
  s.send("e");
  EXPECT_EQ(s.wait_exit(), 5);
}

TEST(KarvelInATerminal, ChoicesEndWithTheirExitCodes) {
  struct Case {
    const char* what;
    std::string keys;
    int code;
  } cases[] = {
      {"hotkeys through a submenu", "fc", 3},
      {"Down, Enter", kDown + kDown + "\r", 5},
      {"F2 accelerator (xterm)", kF2, 5},
      {"F2 accelerator (VT220)", "\033[12~", 5},
      {"Escape", kEsc, 0},
      {"Ctrl-C", "\003", 0},
      {"Exit", "x", 9},
  };
  for (const auto& c : cases) {
    PtySession s({kKarvel, menu_path()});
    ASSERT_TRUE(s.wait_for_text(1, "┌")) << c.what;
    s.send(c.keys);
    EXPECT_EQ(s.wait_exit(), c.code) << c.what;
  }
}

TEST(KarvelInATerminal, TerminalModesAreTheSameAfterwardsAndNoStrayBytes) {
  ScriptedRun run(menu_path());
  ASSERT_TRUE(run.session.wait_for_text(1, "┌"));
  run.session.send("x");
  ASSERT_EQ(run.session.wait_exit(), 0);
  EXPECT_EQ(run.file("code"), "9");
  EXPECT_EQ(run.file("after"), run.file("before"));

  PtySession direct({kKarvel, menu_path()});
  ASSERT_TRUE(direct.wait_for_text(1, "┌"));
  direct.send("x");
  ASSERT_EQ(direct.wait_exit(), 9);
  const std::string& out = direct.output();
  EXPECT_TRUE(out.ends_with("\033[0m\033[?7h\033[?25h")) << "ends with the restore, nothing after it";
  EXPECT_NE(out.find("\033[?7l"), std::string::npos) << "wrap was off while drawing";
  EXPECT_EQ(out.find("\033[2J"), std::string::npos) << "never clears";
  EXPECT_EQ(out.find("\033[?1049h"), std::string::npos) << "no alternate screen";
}

TEST(KarvelInATerminal, SigtermRestoresTheTerminalAndEndsBySignal) {
  ScriptedRun run(menu_path());
  ASSERT_TRUE(run.session.wait_for_text(1, "┌"));
  pid_t pid = std::stoi(run.file("pid"));
  ::kill(pid, SIGTERM);
  ASSERT_EQ(run.session.wait_exit(), 0);
  EXPECT_EQ(run.file("code"), "143") << "128 + SIGTERM: a killed run is no choice";
  EXPECT_EQ(run.file("after"), run.file("before"));
}

TEST(KarvelInATerminal, AStartTimeComesAndTheWakeAlarmIsSet) {
  std::remove(kAlarmFile.c_str());
  { std::ofstream(kAlarmFile) << ""; }
  std::string menu = write_temp_file(
      "timed.bat", crlf_lines({":KARVEL_INI", "{ 0}", "[&Mail]", "ID=7", "AFTER=1", "[E&xit]", "ID=9",
                               ":END_KARVEL_INI"}));
  std::time_t started = std::time(nullptr);
  PtySession s({kKarvel, menu});
  ASSERT_TRUE(s.wait_for_text(1, "┌"));
  EXPECT_EQ(s.wait_exit(65000), 7);
  std::time_t alarm = std::stoll(read_text(kAlarmFile));
  EXPECT_GT(alarm, started);
  EXPECT_LE(alarm, started + 120);
  EXPECT_EQ(alarm % 60, 0) << "second 0 of the start minute";
}

namespace {

// Runs karvel with no controlling terminal; returns its exit code and output.
std::pair<int, std::string> run_without_terminal(const std::string& args) {
  std::string out = temp_dir() + "out.txt";
  std::string cmd = "setsid sh -c \"'" + kKarvel + "' " + args + " > '" + out + "' 2>&1 < /dev/null\"; echo $?";
  FILE* p = popen(cmd.c_str(), "r");
  char buf[16] = {};
  if (!fgets(buf, sizeof buf, p)) buf[0] = 0;
  pclose(p);
  return {std::atoi(buf), read_file_bytes(out)};
}

}  // namespace

TEST(KarvelInATerminal, WithoutATerminal) {
  auto [code, out] = run_without_terminal("/no/such/file");
  EXPECT_EQ(code, 255);
  EXPECT_EQ(out, sjis("ファイルが開けません\n") + "/no/such/file" + sjis("ファイルの記述エラーだよん。\n"));
  std::tie(code, out) = run_without_terminal("");
  EXPECT_EQ(code, 255);
  EXPECT_EQ(out, "Karvel Ver 1.1\n\n" + sjis("ファイル名を指定してください。\n"));
  std::tie(code, out) = run_without_terminal("'" + menu_path() + "'");
  EXPECT_EQ(code, 255) << "the terminal is needed from the first drawing on";
  EXPECT_EQ(out, "karvel: no terminal: /dev/tty cannot be opened\n");
}

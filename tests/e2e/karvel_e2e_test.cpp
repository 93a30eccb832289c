// The real karvel in a pseudo-terminal of 80 x 25, its screen read through
// libvterm.
#include <gtest/gtest.h>
#include <signal.h>

#include <ctime>
#include <filesystem>
#include <fstream>

#include "tests/e2e/chosen_environment.h"
#include "tests/e2e/pty_session.h"
#include "tests/sjis_helper.h"

namespace {

const std::string kKarvel = KARVEL_E2E_BINARY;

// extra: setting lines, in UTF-8; raw_extra: lines of bytes as they are
// (a path of the machine's, which is no text of the menu's).
std::string menu_path(std::initializer_list<std::string_view> extra = {},
                      std::initializer_list<std::string_view> raw_extra = {}) {
  std::string s = ":KARVEL_INI\r\n";
  for (auto l : extra) s += sjis(l) + "\r\n";
  for (auto l : raw_extra) s += std::string(l) + "\r\n";
  s += crlf_lines({"{ 0}", "[&File]", "SUB=1", "[&Edit]", "ID=5", "ACCEL=F2", "[---]", "[E&xit]", "ID=9", "{ 1}",
                   "[&Copy files]", "ID=3", ":END_KARVEL_INI"});
  return write_temp_file("menu.bat", s);
}

std::string read_text(const std::string& path) {
  std::string s = read_file_bytes(path);
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

// A folder of its own for each run, so that no file of an earlier run is
// taken for this one's.
std::string fresh_dir() {
  static int runs = 0;
  std::string dir = temp_dir() + "run" + std::to_string(++runs) + "/";
  std::filesystem::create_directories(dir);
  return dir;
}

// Runs karvel inside sh, recording the terminal's modes before and after.
struct ScriptedRun {
  std::string dir = fresh_dir();
  PtySession session;
  explicit ScriptedRun(const std::string& menu)
      : session({"/bin/sh", "-c",
                 "cd '" + dir + "'; stty -g < /dev/tty > before; '" + kKarvel + "' '" + menu +
                     "' & echo $! > pid.new; mv pid.new pid; wait $!; echo $? > code; stty -g < /dev/tty > after"}) {}
  std::string file(const char* name) { return read_text(dir + name); }
  bool has_file(const char* name) { return std::ifstream(dir + name).good(); }
};

const std::string kDown = "\033[B", kEsc = "\033", kF2 = "\033OQ";

// The top menu of menu_path() is whole once its last row is there.
bool wait_for_menu(PtySession& s) { return s.wait_for_text(6, "└───────┘"); }

bool screen_shows(PtySession& s, const std::string& utf8) {
  for (int row = 0; row < 25; ++row)
    if (s.row_text(row).find(utf8) != std::string::npos) return true;
  return false;
}

}  // namespace

TEST(KarvelInATerminal, TopMenuFrameCaptionsAndSelectionBar) {
  PtySession s({kKarvel, menu_path()});
  ASSERT_TRUE(wait_for_menu(s));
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
  ASSERT_TRUE(wait_for_menu(s));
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
    ASSERT_TRUE(wait_for_menu(s)) << c.what;
    s.send(c.keys);
    EXPECT_EQ(s.wait_exit(), c.code) << c.what;
  }
}

TEST(KarvelInATerminal, TerminalModesAreTheSameAfterwardsAndNoStrayBytes) {
  ScriptedRun run(menu_path());
  ASSERT_TRUE(wait_for_menu(run.session));
  run.session.send("x");
  ASSERT_EQ(run.session.wait_exit(), 0);
  EXPECT_EQ(run.file("code"), "9");
  EXPECT_EQ(run.file("after"), run.file("before"));

  PtySession direct({kKarvel, menu_path()});
  ASSERT_TRUE(wait_for_menu(direct));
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
  ASSERT_TRUE(wait_for_menu(run.session));
  ASSERT_TRUE(run.session.wait_until([&] { return run.has_file("pid"); }));
  pid_t pid = std::stoi(run.file("pid"));
  ::kill(pid, SIGTERM);
  ASSERT_EQ(run.session.wait_exit(), 0);
  EXPECT_EQ(run.file("code"), "143") << "128 + SIGTERM: a killed run is no choice";
  EXPECT_EQ(run.file("after"), run.file("before"));
}

TEST(KarvelInATerminal, AStartTimeComesAndTheWakeAlarmIsSet) {
  // A file of this test's own: other tests arm alarms at the same time.
  const std::string alarm_file = write_temp_file("timed-alarm", "");
  std::string menu = write_temp_file(
      "timed.bat", crlf_lines({":KARVEL_INI", "wallpaper=\" \"", "{ 0}", "[&Mail]", "ID=7", "STARTTIME=7:00", "[E&xit]", "ID=9",
                               ":END_KARVEL_INI"}));
  std::time_t started = std::time(nullptr);
  PtySession s({kKarvel, menu}, 80, 25, {"KARVEL_E2E_START=06:59:58", "KARVEL_E2E_WAKEALARM=" + alarm_file});
  ASSERT_TRUE(s.wait_for_text(0, "Next Timer 7:00"));
  EXPECT_EQ(s.wait_exit(), 7);
  // The alarm is for the machine's real clock: the next 7:00 there.
  std::time_t alarm = std::stoll(read_text(alarm_file));
  std::tm at{};
  localtime_r(&alarm, &at);
  EXPECT_EQ(at.tm_hour * 3600 + at.tm_min * 60 + at.tm_sec, 7 * 3600);
  EXPECT_GT(alarm, started);
  EXPECT_LE(alarm, started + 25 * 3600);
}

// Whatever is typed once the whole menu can be seen counts, however soon
// it comes and whenever the terminal answers the launcher's question.
TEST(KarvelInATerminal, KeysTypedAsTheMenuAppearsAllCount) {
  struct Case {
    const char* what;
    Answers answers;
    std::string keys, after_the_answer;
    int code;
  } cases[] = {
      {"answer at once", Answers::kAtOnce, kDown + kDown + "\r", "", 5},
      {"answer amid the keys", Answers::kHeld, kDown + kDown, "\r", 5},
      {"no answer ever", Answers::kNever, kDown + kDown + "\r", "", 5},
      {"through a submenu, answer amid the keys", Answers::kHeld, "f", "c", 3},
      {"through a submenu, no answer ever", Answers::kNever, "fc", "", 3},
  };
  for (const auto& c : cases) {
    PtySession s({kKarvel, menu_path()}, 80, 25, {}, c.answers);
    ASSERT_TRUE(wait_for_menu(s)) << c.what;
    s.send(c.keys);
    s.release_answers();
    s.send(c.after_the_answer);
    EXPECT_EQ(s.wait_exit(), c.code) << c.what;
  }
}

// Until the terminal says how wide it draws box characters, each is sent in
// the form that shows right either way (filler, then the glyph over it);
// once it has answered, frames go out in its own form.
TEST(KarvelInATerminal, TheProbesAnswerDecidesHowFramesAreSent) {
  for (Answers answers : {Answers::kAtOnce, Answers::kNever}) {
    PtySession s({kKarvel, menu_path()}, 80, 25, {}, answers);
    ASSERT_TRUE(wait_for_menu(s));
    size_t sent = s.output().size();
    s.send("f");
    ASSERT_TRUE(s.wait_for_text(3, "Copy files"));
    EXPECT_EQ(s.row_text(2), "│ File》┌─────────────┐") << "the screen is the same either way";
    bool narrow_form = s.output().find("┌──", sent) != std::string::npos;
    EXPECT_EQ(narrow_form, answers == Answers::kAtOnce);
    s.send(kEsc + kEsc);
    EXPECT_EQ(s.wait_exit(), 0);
  }
}

TEST(KarvelInATerminal, KeysTypedDuringASlowWriteBackAllCount) {
  std::string before = crlf_lines({"ID=5", "ACCEL=F3", "ID=5", "ACCEL=F2", "change"});
  std::string state = write_temp_file("slow-state.txt", before);
  PtySession s({kKarvel, menu_path(), state}, 80, 25, {"KARVEL_E2E_WRITE_DELAY_MS=1500"});
  ASSERT_TRUE(wait_for_menu(s));
  s.send(kDown);
  s.send(kDown);
  ASSERT_EQ(read_file_bytes(state), before) << "the keys came while the write-back was still under way";
  s.send("\r");
  EXPECT_EQ(s.wait_exit(), 5);
  std::string after = read_file_bytes(state);
  EXPECT_EQ(after.find("F3"), std::string::npos) << "the state file was written back: " << after;
  EXPECT_NE(after.find("ACCEL=F2"), std::string::npos) << after;
}

// Keys typed before the menu could be seen, here while the wallpaper
// command runs, have no effect.
TEST(KarvelInATerminal, KeysTypedBeforeTheMenuAppearsAreDropped) {
  std::string dir = temp_dir();
  std::string go = dir + "go-on";
  std::remove(go.c_str());
  std::string menu = menu_path({}, {"wallpaper=echo drawing; while [ ! -e '" + go + "' ]; do sleep 0.01; done"});
  PtySession s({kKarvel, menu});
  ASSERT_TRUE(s.wait_until([&] { return screen_shows(s, "drawing"); }));
  s.send("x");
  { std::ofstream(go) << ""; }
  ASSERT_TRUE(wait_for_menu(s));
  s.send("e");
  EXPECT_EQ(s.wait_exit(), 5) << "the x typed during the command did not choose Exit";
}

namespace {

// Runs karvel with no controlling terminal; returns its exit code and output.
std::pair<int, std::string> run_without_terminal(const std::string& args) {
  std::string out = temp_dir() + "out.txt";
  std::string cmd = chosen_environment_command() + " setsid sh -c \"'" + kKarvel + "' " + args + " > '" + out +
                    "' 2>&1 < /dev/null\"; echo $?";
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
  // Standard output as ever, then standard error's line that says where.
  EXPECT_EQ(out, sjis("ファイルが開けません\n") + "/no/such/file" + sjis("ファイルの記述エラーだよん。\n") +
                     "/no/such/file:1:1: error: cannot open the file\n");
  std::tie(code, out) = run_without_terminal("");
  EXPECT_EQ(code, 255);
  EXPECT_EQ(out, "Karvel Ver 1.1\n\n" + sjis("ファイル名を指定してください。\n"));
  std::tie(code, out) = run_without_terminal("'" + menu_path() + "'");
  EXPECT_EQ(code, 255) << "the terminal is needed from the first drawing on";
  EXPECT_EQ(out, "karvel: no terminal: /dev/tty cannot be opened\n");
}

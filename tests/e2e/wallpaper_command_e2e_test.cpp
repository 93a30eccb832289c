// The wallpaper command and the terminal it shares with the launcher: an
// ending signal ends both, modes it changes are undone on the way out, and
// its output starts at the top left every time it runs.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <regex>

#include "tests/e2e/clock_text.h"
#include "tests/e2e/pty_session.h"
#include "tests/sjis_helper.h"

namespace {

const std::string kKarvel = KARVEL_E2E_BINARY;

std::string read_text(const std::string& path) {
  std::string s = read_file_bytes(path);
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

bool exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

std::string fresh_dir() {
  static int runs = 0;
  std::string dir = temp_dir() + "wall" + std::to_string(++runs) + "/";
  std::filesystem::create_directories(dir);
  return dir;
}

// A top menu at column 30, row 6 (Sub opens menu 1, Exit gives 9) over
// the output of the command.
std::string menu_with_command(const std::string& command) {
  return write_temp_file("command.bat", crlf_lines({":KARVEL_INI", "currenttimedisp=on", "locate=30,6",
                                                    "wallpaper=" + command, "{ 0}", "[&Sub]", "SUB=1", "[E&xit]",
                                                    "ID=9", "{ 1}", "[&One]", "ID=1", ":END_KARVEL_INI"}));
}

// karvel in the background of a shell script without job control (one
// process group for both), the terminal's modes recorded before and after,
// its pid and exit code in files of its own folder, the folder the command
// runs in. before_karvel: shell commands run first.
struct ScriptedRun {
  std::string dir = fresh_dir();
  PtySession session;
  explicit ScriptedRun(const std::string& menu, const std::string& before_karvel = "")
      : session({"/bin/sh", "-c",
                 "cd '" + dir + "'; stty -g < /dev/tty > before; " + before_karvel + "'" + kKarvel + "' '" + menu +
                     "' & echo $! > pid.new; mv pid.new pid; wait $!; echo $? > code; stty -g < /dev/tty > after"}) {}
  std::string file(const char* name) { return read_text(dir + name); }
  bool wait_file(const char* name) { return session.wait_until([&] { return exists(dir + name); }); }
};

std::string screen(PtySession& s) {
  std::string text = "\n";
  for (int row = 0; row < 25; ++row) text += s.row_text(row) + "\n";
  return text;
}

bool process_gone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

}  // namespace

TEST(WallpaperCommand, AnEndingSignalEndsTheCommandAloneAndThenTheRun) {
  struct Case {
    const char* what;
    int signal;
    const char* command;  // writes its pid to cmd.pid, then runs until it is ended
  } cases[] = {
      {"SIGTERM", SIGTERM, "echo $$ > cmd.pid; exec sleep 60"},
      {"SIGHUP", SIGHUP, "echo $$ > cmd.pid; exec sleep 60"},
      {"a command that ignores SIGTERM is killed", SIGTERM,
       "trap '' TERM HUP; echo $$ > cmd.pid; while :; do sleep 0.05; done"},
  };
  for (const auto& c : cases) {
    ScriptedRun run(menu_with_command(c.command));
    ASSERT_TRUE(run.wait_file("cmd.pid") && run.wait_file("pid")) << c.what << screen(run.session);
    ::kill(std::stoi(run.file("pid")), c.signal);
    ASSERT_TRUE(run.wait_file("after")) << c.what << ": the launcher did not end" << screen(run.session);
    EXPECT_EQ(run.file("code"), std::to_string(128 + c.signal))
        << c.what << ": ended by the signal, and the script that started it (same process group) was not";
    EXPECT_TRUE(process_gone(std::stoi(run.file("cmd.pid")))) << c.what << ": the command still runs";
    EXPECT_EQ(run.file("after"), run.file("before")) << c.what << ": the terminal's modes";
  }
}

// The command's output has come n times, and the launcher has drawn its
// clock after the last of them: it reads keys again.
bool wait_command_runs(PtySession& s, size_t n, const std::string& mark) {
  static const std::regex clock(kClockSent);
  return s.wait_until([&] {
    const std::string& out = s.output();
    size_t count = 0, last = 0;
    for (size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at + 1)) ++count, last = at;
    return count == n && std::regex_search(out.begin() + static_cast<long>(last), out.end(), clock);
  });
}

TEST(WallpaperCommand, ModesTheCommandChangesAreUndoneOnEveryWayOut) {
  struct Case {
    const char* what;
    bool run_again;  // a submenu opened and closed first
    std::string keys;
    int signal;
    const char* code;
  } cases[] = {
      {"Escape", false, "\033", 0, "0"},
      {"a choice after the command ran again", true, "x", 0, "9"},
      {"SIGTERM", false, "", SIGTERM, "143"},
  };
  for (const auto& c : cases) {
    ScriptedRun run(menu_with_command("stty raw -echo; echo MODES"));
    PtySession& s = run.session;
    ASSERT_TRUE(wait_command_runs(s, 1, "MODES") && run.wait_file("pid")) << c.what << screen(s);
    if (c.run_again) {
      s.send("s");
      ASSERT_TRUE(s.wait_for_text(8, "One")) << c.what << screen(s);
      s.send("\033");
      ASSERT_TRUE(wait_command_runs(s, 2, "MODES")) << c.what << screen(s);
    }
    s.send(c.keys);
    if (c.signal) ::kill(std::stoi(run.file("pid")), c.signal);
    ASSERT_TRUE(run.wait_file("after")) << c.what << screen(s);
    EXPECT_EQ(run.file("code"), c.code) << c.what;
    EXPECT_EQ(run.file("after"), run.file("before")) << c.what << ": the modes found at start";
  }
}

TEST(WallpaperCommand, ItsOutputStartsAtTheTopLeftEveryTimeAndNeverScrolls) {
  // The script leaves the cursor on row 5 before the launcher starts.
  ScriptedRun run(menu_with_command("printf 'one\\ntwo\\nthree\\n'"), "printf '\\n\\n\\n\\n\\n';");
  PtySession& s = run.session;
  auto shows_the_command_at_the_top = [&] {
    return s.row_text(0).starts_with("one") && s.row_text(1) == "two" && s.row_text(2) == "three" &&
           s.row_text(6).starts_with("                              ┌");
  };
  auto parked = [&] { return s.cursor_col() == 0 && s.cursor_row() == 23; };
  ASSERT_TRUE(wait_command_runs(s, 1, "three")) << screen(s);
  EXPECT_TRUE(shows_the_command_at_the_top()) << "at start" << screen(s);
  EXPECT_TRUE(s.wait_until(parked)) << "parked where start-up parks it: " << s.cursor_col() << "," << s.cursor_row();
  s.send("s");
  ASSERT_TRUE(s.wait_for_text(8, "One")) << screen(s);
  s.send("\033");  // closing runs the command again
  ASSERT_TRUE(wait_command_runs(s, 2, "three")) << screen(s);
  EXPECT_TRUE(shows_the_command_at_the_top()) << "after it ran again" << screen(s);
  EXPECT_TRUE(s.wait_until(parked)) << s.cursor_col() << "," << s.cursor_row();
  s.send("x");
  ASSERT_TRUE(run.wait_file("after"));
  EXPECT_EQ(run.file("code"), "9");
}

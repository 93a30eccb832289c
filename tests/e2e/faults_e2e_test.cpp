// The real karvel against a terminal that stops reading, and under a file
// size limit: an ending signal still ends it at once, with the terminal's
// modes as they were; a refused write-back loses nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/e2e/chosen_environment.h"
#include "tests/e2e/pty_session.h"
#include "tests/sjis_helper.h"

namespace {

const std::string kKarvel = KARVEL_E2E_BINARY;

long long now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Polls cond every few milliseconds until it holds or timeout_ms pass.
bool eventually(const std::function<bool()>& cond, int timeout_ms) {
  for (long long end = now_ms() + timeout_ms;; std::this_thread::sleep_for(std::chrono::milliseconds(2))) {
    if (cond()) return true;
    if (now_ms() > end) return false;
  }
}

// A menu over a wallpaper of double-byte text: its first frame on a large
// terminal is more than a pty holds.
std::string heavy_menu() {
  std::string s = ":KARVEL_INI\r\n";
  s += sjis("wallpaper=\"・・カーベル・・漢字・・\"") + "\r\n";
  s += crlf_lines({"{ 0}", "[&Edit]", "ID=5", "[E&xit]", "ID=9", ":END_KARVEL_INI"});
  return write_temp_file("heavy.bat", s);
}

// argv started on the pty's slave end as its controlling terminal, in the
// environment the test chose; limit: the child's own limit before it runs.
pid_t start_on_pty(int master, int slave, const std::vector<std::string>& argv, const std::vector<std::string>& set,
                   int resource, rlim_t limit) {
  std::vector<std::string> environment = chosen_environment(set);
  std::vector<char*> envp = environment_pointers(environment);
  std::vector<char*> args = argument_pointers(argv);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();
    ::ioctl(slave, TIOCSCTTY, 0);
    for (int fd = 0; fd < 3; ++fd) ::dup2(slave, fd);
    ::close(master);
    if (slave > 2) ::close(slave);
    struct rlimit bound {limit, limit};
    if (resource >= 0) ::setrlimit(resource, &bound);
    ::execve(args[0], args.data(), envp.data());
    ::_exit(127);
  }
  return pid;
}

bool same_modes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// karvel on a pty of cols x rows whose other end nobody reads.
class UnreadTerminal {
 public:
  UnreadTerminal(const std::vector<std::string>& argv, int cols, int rows) {
    struct winsize ws {};
    ws.ws_col = static_cast<unsigned short>(cols);
    ws.ws_row = static_cast<unsigned short>(rows);
    if (::openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) return;
    ::tcgetattr(slave_, &before_);
    pid_ = start_on_pty(master_, slave_, argv, {}, RLIMIT_CORE, 0);  // SIGQUIT would dump a core
  }
  ~UnreadTerminal() {
    if (pid_ > 0 && !ended_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
  }

  // The program sits in write(2) with the pty's buffer full.
  bool blocked_in_write(int timeout_ms) {
    std::string syscall_file = "/proc/" + std::to_string(pid_) + "/syscall";
    return eventually(
        [&] {
          std::ifstream f(syscall_file);
          long number = -1;
          f >> number;
          int queued = 0;
          ::ioctl(master_, FIONREAD, &queued);
          return number == SYS_write && queued > 0;
        },
        timeout_ms);
  }
  // The signal the program ended by, or -1 when it has not ended in time.
  int ended_by_signal(int timeout_ms) {
    int status = 0;
    bool ended = eventually([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, timeout_ms);
    if (!ended) return -1;
    ended_ = true;
    return WIFSIGNALED(status) ? WTERMSIG(status) : 1000 + WEXITSTATUS(status);
  }
  bool modes_as_before() {
    termios after {};
    return ::tcgetattr(slave_, &after) == 0 && same_modes(before_, after);
  }
  bool modes_changed() {
    termios now {};
    return ::tcgetattr(slave_, &now) == 0 && !same_modes(before_, now);
  }
  pid_t pid() const { return pid_; }
  bool started() const { return pid_ > 0; }

 private:
  int master_ = -1, slave_ = -1;
  pid_t pid_ = -1;
  bool ended_ = false;
  termios before_ {};
};

}  // namespace

TEST(TerminalThatStopsReading, AnEndingSignalEndsTheRunWithinASecondAndRestoresTheModes) {
  long probe = -1;
  std::ifstream("/proc/self/syscall") >> probe;
  if (probe < 0) GTEST_SKIP() << "/proc/<pid>/syscall cannot be read here: no way to see the write block";
  std::string menu = heavy_menu();
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
    UnreadTerminal t({kKarvel, menu}, 300, 100);
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(t.blocked_in_write(5000)) << strsignal(sig) << ": the first frame did not fill the pty";
    ASSERT_TRUE(t.modes_changed()) << "raw mode was on while drawing";
    long long sent = now_ms();
    ::kill(t.pid(), sig);
    EXPECT_EQ(t.ended_by_signal(1000), sig) << strsignal(sig) << ": not ended within a second";
    std::printf("%s while blocked in write: ended after %lld ms\n", strsignal(sig), now_ms() - sent);
    EXPECT_TRUE(t.modes_as_before()) << strsignal(sig) << ": the terminal's modes are not restored";
  }
}

namespace {

// The state file of the report: 20 items checked off, then 240 groups of
// item keys, some settings, "change" and "timeroff"; it is longer than the
// size limit and compacts to a longer file still.
std::string big_state_file() {
  std::string s;
  auto line = [&](const std::string& l) { s += l + "\r\n"; };
  for (int id = 1; id <= 20; ++id) {
    line("ID=" + std::to_string(id));
    line("CHECK=off");
  }
  for (int id = 1; id <= 240; ++id) {
    line("ID=" + std::to_string(id));
    line("CHECK=on");
    line("AFTER=" + std::to_string(1 + id % 50));
    line("ACCEL=F" + std::to_string(1 + id % 9));
    line("STARTTIMES=" + std::to_string(id % 24) + ":" + std::to_string(10 + id % 50));
  }
  line("shadow=on");
  line("change");
  line("timeroff");
  return s;
}

// Items 1 to 20 in the top menu, the rest up to 240 in submenus.
std::string many_items_menu() {
  std::string s = ":KARVEL_INI\r\n";
  for (int id = 1; id <= 240; ++id) {
    if (id % 20 == 1) s += "{ " + std::to_string(id / 20) + "}\r\n";
    s += "[Item " + std::to_string(id) + "]\r\nID=" + std::to_string(id) + "\r\n";
  }
  return write_temp_file("many.bat", s + ":END_KARVEL_INI\r\n");
}

}  // namespace

TEST(SizeLimitedRun, TheWriteBackLosesNothingAndTheMenuAppears) {
  std::string dir = temp_dir();
  std::string menu = many_items_menu(), state = big_state_file();
  struct Case {
    const char* what;
    const char* setup;  // shell commands run in dir before karvel
  } cases[] = {
      {"one name", ""},
      {"two hard links", "ln state.txt other.txt;"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(dir + "other.txt");
    for (auto& e : std::filesystem::directory_iterator(dir))
      if (e.path().filename().string().starts_with(".state.txt")) std::filesystem::remove_all(e.path());
    std::string path = write_temp_file("state.txt", state);
    ASSERT_GT(state.size(), 8192u);
    PtySession s({"/bin/sh", "-c",
                  "cd '" + dir + "'; " + c.setup + " ulimit -f 8; exec '" + kKarvel + "' '" + menu + "' state.txt"});
    ASSERT_TRUE(s.wait_for_text(2, "Item 1")) << c.what << ": the menu did not appear";
    s.send("\033");
    EXPECT_EQ(s.wait_exit(), 0) << c.what << ": ended as a choice, not by SIGXFSZ";
    EXPECT_EQ(read_file_bytes(path), state) << c.what;
    if (std::string(c.setup).empty()) {
      EXPECT_FALSE(std::filesystem::exists(dir + ".state.txt.karvel-tmp")) << c.what << ": temporary file left";
    } else {
      EXPECT_EQ(read_file_bytes(dir + "other.txt"), state) << c.what << ": the second name";
    }
  }
}

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSpaceLimited = false;  // the sanitizer reserves terabytes of its own
#else
constexpr bool kAddressSpaceLimited = true;
#endif

// karvel on a pty of any size, its output read and dropped (no emulator
// could hold 32767 x 32767 cells), in an address space of 1 GiB.
class HugeTerminal {
 public:
  HugeTerminal(const std::vector<std::string>& argv, int cols, int rows, const std::vector<std::string>& set) {
    struct winsize ws {};
    ws.ws_col = static_cast<unsigned short>(cols);
    ws.ws_row = static_cast<unsigned short>(rows);
    if (::openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) return;
    ::tcgetattr(slave_, &before_);
    pid_ = start_on_pty(master_, slave_, argv, set, kAddressSpaceLimited ? RLIMIT_AS : -1, rlim_t{1} << 30);
  }
  ~HugeTerminal() {
    if (pid_ > 0 && !ended_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
  }
  // Output read until text appears in what came after position from.
  bool wait_for(const std::string& text, size_t from) {
    return eventually([&] { return read_some(), output_.find(text, from) != std::string::npos; }, kPatienceMs);
  }
  void resize(int cols, int rows) {
    struct winsize ws {};
    ws.ws_col = static_cast<unsigned short>(cols);
    ws.ws_row = static_cast<unsigned short>(rows);
    ::ioctl(master_, TIOCSWINSZ, &ws);  // the program's process group gets SIGWINCH
  }
  void send(const std::string& bytes) { (void)!::write(master_, bytes.data(), bytes.size()); }
  // The exit code, or -1 when it did not end by exiting in time.
  int exit_code() {
    int status = 0;
    bool ended = eventually([&] { return read_some(), ::waitpid(pid_, &status, WNOHANG) == pid_; }, kPatienceMs);
    if (!ended) return -1;
    ended_ = true;
    read_some();
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
  }
  bool modes_as_before() {
    termios after {};
    return ::tcgetattr(slave_, &after) == 0 && same_modes(before_, after);
  }
  const std::string& output() const { return output_; }

 private:
  void read_some() {
    char buf[65536];
    for (pollfd fd{master_, POLLIN, 0}; ::poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN);) {
      const ssize_t n = ::read(master_, buf, sizeof buf);
      if (n <= 0) return;
      output_.append(buf, static_cast<size_t>(n));
    }
  }
  int master_ = -1, slave_ = -1;
  pid_t pid_ = -1;
  bool ended_ = false;
  termios before_ {};
  std::string output_;
};

// Each of mouse, paste and wrap last turned back.
bool modes_turned_back(const std::string& out) {
  for (auto [on, off] : {std::pair{"\033[?1000h", "\033[?1000l"}, std::pair{"\033[?2004h", "\033[?2004l"},
                         std::pair{"\033[?7l", "\033[?7h"}}) {
    const size_t set = out.rfind(on), back = out.rfind(off);
    if (set != std::string::npos && (back == std::string::npos || back < set)) return false;
  }
  return true;
}

}  // namespace

// A terminal of 32767 x 32767 (as large as a size can be said), at start or
// by a resize, costs a few MB; a failure that refuses memory anyway leaves
// the terminal as it was, says so on one line and ends with 255.
TEST(HugeTerminalRun, EndsAsUsualUnderAnAddressSpaceOfOneGib) {
  const std::string menu = write_temp_file(
      "huge.bat", crlf_lines({":KARVEL_INI", "{ 0}", "[&Edit]", "ID=5", "[E&xit]", "ID=9", ":END_KARVEL_INI"}));
  struct Case {
    const char* what;
    int cols, rows;
    std::vector<std::pair<int, int>> resizes;
    std::vector<std::string> set;
    int code;
  } cases[] = {
      {"32767 x 32767 at start", 32767, 32767, {}, {}, 9},
      {"4000 x 4000 at start", 4000, 4000, {}, {}, 9},
      {"resized to 32767 x 32767, then 4000 x 4000", 80, 25, {{32767, 32767}, {4000, 4000}}, {}, 9},
      {"memory refused", 4000, 4000, {}, {"KARVEL_E2E_REFUSE_MEMORY=1"}, 255},
  };
  for (const auto& c : cases) {
    HugeTerminal t({kKarvel, menu}, c.cols, c.rows, c.set);
    ASSERT_TRUE(t.wait_for("Edit", 0)) << c.what << ": the menu did not appear";
    for (auto [cols, rows] : c.resizes) {
      const size_t from = t.output().size();
      t.resize(cols, rows);
      ASSERT_TRUE(t.wait_for("Edit", from)) << c.what << ": not painted again at " << cols << "x" << rows;
    }
    t.send("x");
    EXPECT_EQ(t.exit_code(), c.code) << c.what;
    EXPECT_TRUE(t.modes_as_before()) << c.what;
    EXPECT_TRUE(modes_turned_back(t.output())) << c.what;
    if (c.code == 255) {
      EXPECT_NE(t.output().find("karvel: out of memory\r\n"), std::string::npos) << c.what;
    }
  }
}

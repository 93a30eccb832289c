// Ending signals against the real karvel: at any moment of its first frame,
// while its wallpaper command runs, after a command changed the terminal's
// modes. Every run ends by the signal with the terminal given back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <list>
#include <map>
#include <random>
#include <regex>

#include "tests/e2e/chosen_environment.h"
#include "tests/e2e/pty_session.h"
#include "tests/sjis_helper.h"


namespace {

const std::string kKarvel = KARVEL_E2E_BINARY;

long long now_us() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

bool same_modes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// The modes the launcher turns on, in the order it turns them off: the end
// of every way out once the terminal was touched.
const std::string kRestore = "\033[?2004l\033[?1006l\033[?1000l\033[0m\033[?7h\033[?25h";

// What is wrong with the end of a run's output, or "" when it ends with the
// whole restore, begun by CAN (whatever sequence the frame was cut in is
// over) and the cursor sent home to its place.
std::string restore_fault(const std::string& out) {
  if (out.empty()) return "";  // ended before the terminal was touched
  static const std::regex tail("\\x18(\\x1b\\[[0-9;]*H)?\\x1b\\[\\?2004l\\x1b\\[\\?1006l\\x1b\\[\\?1000l"
                               "\\x1b\\[0m\\x1b\\[\\?7h\\x1b\\[\\?25h$");
  if (std::regex_search(out.end() - static_cast<long>(std::min<size_t>(out.size(), 64)), out.end(), tail)) return "";
  size_t at = out.rfind(kRestore);
  if (at == std::string::npos) return "no restore";
  if (at + kRestore.size() != out.size()) return "bytes after the restore";
  return "the restore is not begun by CAN";
}

// A menu over a wallpaper of double-byte text: its first frame on a
// 300 x 100 terminal is far more than a pty holds.
std::string heavy_menu() {
  std::string s = ":KARVEL_INI\r\n";
  s += sjis("wallpaper=\"・・カーベル・・漢字・・\"") + "\r\n";
  s += crlf_lines({"{ 0}", "[&Edit]", "ID=5", "[E&xit]", "ID=9", ":END_KARVEL_INI"});
  return write_temp_file("signals-heavy.bat", s);
}

// One karvel on a 300 x 100 pty whose output the test reads all the time.
struct SignalRun {
  pid_t pid = -1;
  int master = -1, slave = -1;
  termios before{};
  std::string out;
  int sig = 0;
  long long started_us = 0, send_at_us = 0;  // send_at_us < 0: no signal
  bool sent = false;
  int status = 0;

  SignalRun(const std::vector<char*>& argv, const std::vector<char*>& envp, int signal, long long delay_us)
      : sig(signal) {
    struct winsize ws {};
    ws.ws_col = 300;
    ws.ws_row = 100;
    if (::openpty(&master, &slave, nullptr, nullptr, &ws) != 0) return;
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    ::tcgetattr(slave, &before);
    started_us = now_us();
    send_at_us = delay_us < 0 ? -1 : started_us + delay_us;
    pid = ::fork();
    if (pid == 0) {
      ::setsid();
      ::ioctl(slave, TIOCSCTTY, 0);
      for (int fd = 0; fd < 3; ++fd) ::dup2(slave, fd);
      ::close(master);
      ::close(slave);
      struct rlimit no_core {0, 0};
      ::setrlimit(RLIMIT_CORE, &no_core);  // SIGQUIT would dump one
      ::execve(argv[0], argv.data(), envp.data());
      ::_exit(127);
    }
  }
  ~SignalRun() {
    if (pid > 0 && status == 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    if (master >= 0) ::close(master);
    if (slave >= 0) ::close(slave);
  }
  void read_available() {
    char buf[65536];
    ssize_t n;
    while ((n = ::read(master, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  }
  // True once the program has ended and all it wrote is read.
  bool ended() {
    if (::waitpid(pid, &status, WNOHANG) != pid) return false;
    read_available();
    return true;
  }
  bool modes_as_before() const {
    termios after{};
    return ::tcgetattr(slave, &after) == 0 && same_modes(before, after);
  }
};

// Its environment, made before any fork: the child only calls execve.
struct ChildEnvironment {
  std::vector<std::string> entries;
  std::vector<char*> envp;
  ChildEnvironment() : entries(chosen_environment()), envp(environment_pointers(entries)) {}
};

// How long a first frame takes here, from exec to its last byte, with
// `parallel` of them at once as the test runs them.
long long first_frame_us(const std::vector<char*>& argv, const std::vector<char*>& envp, int parallel) {
  std::list<SignalRun> runs;
  for (int i = 0; i < parallel; ++i) runs.emplace_back(argv, envp, 0, -1);
  std::vector<long long> last(runs.size(), 0);
  long long quiet_since = now_us();
  while (now_us() - quiet_since < 300000) {
    std::vector<pollfd> fds;
    for (auto& r : runs) fds.push_back({r.master, POLLIN, 0});
    ::poll(fds.data(), fds.size(), 20);
    size_t i = 0;
    for (auto& r : runs) {
      size_t before = r.out.size();
      r.read_available();
      if (r.out.size() != before) last[i] = quiet_since = now_us();
      last[i] = std::max(last[i], r.started_us);
      ++i;
    }
  }
  long long longest = 0;
  size_t i = 0;
  for (auto& r : runs) longest = std::max(longest, last[i++] - r.started_us);
  return longest;
}

}  // namespace

// A thousand signals of the four kinds at random moments from exec through
// a first frame that fills the pty many times over, a few runs at a time.
// KARVEL_SIGNAL_RUNS=n changes the count.
TEST(EndingSignalsAtRandomMoments, EveryRunGivesTheTerminalBackAndEndsByTheSignal) {
  const char* count_value = std::getenv("KARVEL_SIGNAL_RUNS");
  const int total = count_value ? std::atoi(count_value) : 1000;
  constexpr int kParallel = 8;
  std::string menu = heavy_menu();
  std::vector<char*> argv{const_cast<char*>(kKarvel.c_str()), menu.data(), nullptr};
  ChildEnvironment env;
  const long long frame_us = first_frame_us(argv, env.envp, kParallel);
  ASSERT_GT(frame_us, 0);
  std::mt19937 random(20261220);
  std::uniform_int_distribution<long long> moment(0, frame_us + frame_us / 4);
  const int kinds[] = {SIGTERM, SIGHUP, SIGQUIT, SIGINT};
  std::list<SignalRun> active;
  int started = 0, finished = 0, with_output = 0;
  std::map<std::string, int> faults;
  const long long give_up = now_us() + 90000000LL;
  while (finished < total && now_us() < give_up) {
    while (static_cast<int>(active.size()) < kParallel && started < total) {
      active.emplace_back(argv, env.envp, kinds[started % 4], moment(random));
      ASSERT_GT(active.back().pid, 0);
      ++started;
    }
    std::vector<pollfd> fds;
    for (auto& r : active) fds.push_back({r.master, POLLIN, 0});
    ::poll(fds.data(), fds.size(), 1);
    for (auto it = active.begin(); it != active.end();) {
      SignalRun& r = *it;
      r.read_available();
      if (!r.sent && now_us() >= r.send_at_us) {
        ::kill(r.pid, r.sig);
        r.sent = true;
      }
      if (!r.sent || !r.ended()) {
        ++it;
        continue;
      }
      std::string what = strsignal(r.sig);
      if (!WIFSIGNALED(r.status) || WTERMSIG(r.status) != r.sig) ++faults[what + ": not ended by the signal"];
      if (!r.modes_as_before()) ++faults[what + ": the terminal's modes are not restored"];
      std::string fault = restore_fault(r.out);
      if (!fault.empty()) ++faults[what + ": " + fault];
      with_output += r.out.empty() ? 0 : 1;
      ++finished;
      it = active.erase(it);
    }
  }
  std::printf("%d runs, %d with output (first frame %lld ms here)\n", finished, with_output, frame_us / 1000);
  EXPECT_EQ(finished, total) << "runs left unfinished";
  for (const auto& [fault, n] : faults) ADD_FAILURE() << n << " runs: " << fault;
  EXPECT_GT(with_output, total / 2) << "most signals come once the terminal is in use";
}

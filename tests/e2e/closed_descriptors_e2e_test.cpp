// Both programs started with standard input, output or error closed (a
// script's `<&-`): no file or pipe of their own may take the descriptor's
// place, to be read as the answers or written with the messages.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/chosen_environment.h"
#include "tests/e2e/pty_session.h"
#include "tests/sjis_helper.h"

namespace {

const std::string kKarvel = KARVEL_E2E_BINARY;
const std::string kTobrin = TOBRIN_E2E_BINARY;
const std::string kSource = KARVEL_SOURCE_DIR;

long long now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

struct Ran {
  bool ended = false;  // within the patience; otherwise it was killed
  int code = -1;
  std::string out, err;
};

// argv run without a terminal (a session of its own), with descriptor
// closed_fd closed and the others on pipes: input given on standard input,
// what it writes on standard output and error collected.
Ran run_with_closed(int closed_fd, const std::vector<std::string>& argv, const std::vector<std::string>& set,
                    const std::string& input) {
  int in[2], out[2], err[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) return {};
  std::vector<std::string> environment = chosen_environment(set);
  std::vector<char*> envp = environment_pointers(environment);
  std::vector<char*> args = argument_pointers(argv);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) ::close(fd);
    ::close(closed_fd);
    ::execve(args[0], args.data(), envp.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  ::signal(SIGPIPE, SIG_IGN);  // an input that is never read
  if (!input.empty()) (void)!::write(in[1], input.data(), input.size());
  ::close(in[1]);
  Ran r;
  const long long deadline = now_ms() + kPatienceMs;
  int status = 0;
  bool out_open = true, err_open = true;
  while (now_ms() < deadline) {
    pollfd fds[2] = {{out_open ? out[0] : -1, POLLIN, 0}, {err_open ? err[0] : -1, POLLIN, 0}};
    ::poll(fds, 2, 20);
    char buf[4096];
    for (int i = 0; i < 2; ++i) {
      if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
      const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        (i == 0 ? r.out : r.err).append(buf, static_cast<size_t>(n));
      } else {
        (i == 0 ? out_open : err_open) = false;
      }
    }
    if (!out_open && !err_open && ::waitpid(pid, &status, WNOHANG) == pid) {
      r.ended = true;
      break;
    }
  }
  if (!r.ended) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  ::close(out[0]);
  ::close(err[0]);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

std::string menu_path() {
  return write_temp_file("closed.bat", crlf_lines({":KARVEL_INI", "{ 0}", "[&Edit]", "ID=5", "[E&xit]", "ID=300",
                                                   ":END_KARVEL_INI"}));
}

const char* kStamp = "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d ";

}  // namespace

// The plain mode: its signal pipe would become standard input and be waited
// on for ever; the menu file, then the log, standard output or error.
TEST(ClosedStandardDescriptors, ThePlainModeRunsAsWithTheNullDevice) {
  const std::string menu = menu_path();
  struct Case {
    int closed;
    const char* input;
    int code;
    const char* log;     // the log's one line, after its time stamp
    const char* shown;   // on standard output, when it is open
  } cases[] = {
      {0, "", 255, "255 error", "The input ended; no item was chosen."},
      {1, "2\n", 300 & 0xff, "300 typed Exit", nullptr},
      {2, "2\n", 300 & 0xff, "300 typed Exit", "2. Exit (X)"},
  };
  for (const auto& c : cases) {
    const std::string log = temp_dir() + "closed" + std::to_string(c.closed) + ".log";
    ::unlink(log.c_str());
    Ran r = run_with_closed(c.closed, {kKarvel, menu}, {"KARVEL_PLAIN=1", "KARVEL_LOG=" + log}, c.input);
    ASSERT_TRUE(r.ended) << "descriptor " << c.closed << " closed: still running";
    EXPECT_EQ(r.code, c.code) << c.closed;
    EXPECT_TRUE(std::regex_match(read_file_bytes(log), std::regex(std::string(kStamp) + c.log + "\n")))
        << c.closed << ": " << read_file_bytes(log);
    if (c.shown) {
      EXPECT_NE(r.out.find(sjis(c.shown)), std::string::npos) << c.closed << ": " << r.out;
    }
    EXPECT_EQ(r.err, "") << c.closed;
  }
}

// A descriptor the caller closed is still no place for the result, even
// with the null device standing in for it.
TEST(ClosedStandardDescriptors, AResultDescriptorClosedByTheCallerIsNotOpen) {
  Ran r = run_with_closed(1, {kKarvel, menu_path()}, {"KARVEL_PLAIN=1", "KARVEL_RESULT_FD=1"}, "2\n");
  ASSERT_TRUE(r.ended);
  EXPECT_EQ(r.code, 255) << "the run ends first, as for any descriptor not open";
}

// The digest's log file would become standard output and refuse the digest.
TEST(ClosedStandardDescriptors, TheDigestIsWrittenOrDroppedAsWithTheNullDevice) {
  const std::string log = kSource + "/examples/capture.log";
  Ran all = run_with_closed(-1, {kTobrin, log}, {}, "");
  ASSERT_TRUE(all.ended);
  ASSERT_LE(all.code, 1);
  ASSERT_FALSE(all.out.empty());
  for (int closed : {0, 1, 2}) {
    Ran r = run_with_closed(closed, {kTobrin, log}, {}, "");
    ASSERT_TRUE(r.ended) << closed;
    EXPECT_EQ(r.code, all.code) << "descriptor " << closed << " closed: " << r.err;
    if (closed != 1) {
      EXPECT_EQ(r.out, all.out) << closed;
    }
    EXPECT_EQ(r.err, "") << closed;
  }
}

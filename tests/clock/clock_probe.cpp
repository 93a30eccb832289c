// Reads the clock every way a program of ours (or the C++ library under it)
// does and holds each reading to the kernel's own clock, read by the system
// call that the preloaded clock shim cannot replace:
//   clock_probe OFFSET   the wall clock must read OFFSET seconds ahead
// in the process itself, in a child after fork and in a signal handler; the
// monotonic clocks must be untouched. Exit 0 when all held.
#include <signal.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

long raw_seconds(clockid_t id) {
  timespec ts{};
  ::syscall(SYS_clock_gettime, id, &ts);
  return ts.tv_sec;
}

long clock_seconds(clockid_t id) {
  timespec ts{};
  clock_gettime(id, &ts);
  return ts.tv_sec;
}

long timeofday_seconds() {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  return tv.tv_sec;
}

long timespec_get_seconds() {
  timespec ts{};
  return timespec_get(&ts, TIME_UTC) == TIME_UTC ? ts.tv_sec : -1;
}

// One reading against the kernel's, taken around it; a second of slack for
// a tick between the two.
bool near(long got, long raw, long want_offset) {
  long d = got - raw - want_offset;
  return d >= -1 && d <= 1;
}

// Everything here is safe in a signal handler and after fork.
int failures_of(long offset) {
  // One bit per reading, in the order of kNames.
  int failed = 0;
  failed |= !near(time(nullptr), raw_seconds(CLOCK_REALTIME), offset);
  failed |= !near(timeofday_seconds(), raw_seconds(CLOCK_REALTIME), offset) << 1;
  failed |= !near(clock_seconds(CLOCK_REALTIME), raw_seconds(CLOCK_REALTIME), offset) << 2;
  failed |= !near(clock_seconds(CLOCK_REALTIME_COARSE), raw_seconds(CLOCK_REALTIME), offset) << 3;
  failed |= !near(timespec_get_seconds(), raw_seconds(CLOCK_REALTIME), offset) << 4;
  failed |= !near(clock_seconds(CLOCK_MONOTONIC), raw_seconds(CLOCK_MONOTONIC), 0) << 5;
  failed |= !near(clock_seconds(CLOCK_BOOTTIME), raw_seconds(CLOCK_BOOTTIME), 0) << 6;
  return failed;
}

const char* const kNames[] = {"time", "gettimeofday", "clock_gettime(CLOCK_REALTIME)",
                              "clock_gettime(CLOCK_REALTIME_COARSE)", "timespec_get(TIME_UTC)",
                              "clock_gettime(CLOCK_MONOTONIC)", "clock_gettime(CLOCK_BOOTTIME)"};

long g_offset = 0;
volatile sig_atomic_t g_in_handler = -1;

void on_alarm(int) { g_in_handler = failures_of(g_offset); }

int report(const char* where, int failed) {
  for (int i = 0; i < 7; ++i)
    if (failed & (1 << i)) std::printf("FAIL %s: %s\n", where, kNames[i]);
  return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: clock_probe OFFSET_SECONDS\n");
    return 2;
  }
  g_offset = std::atol(argv[1]);
  int bad = report("in the process", failures_of(g_offset));

  using namespace std::chrono;
  long system_now = duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
  if (!near(system_now, raw_seconds(CLOCK_REALTIME), g_offset)) {
    std::printf("FAIL std::chrono::system_clock\n");
    bad = 1;
  }
  long steady_now = duration_cast<seconds>(steady_clock::now().time_since_epoch()).count();
  if (!near(steady_now, raw_seconds(CLOCK_MONOTONIC), 0)) {
    std::printf("FAIL std::chrono::steady_clock\n");
    bad = 1;
  }

  std::fflush(stdout);
  pid_t child = fork();
  if (child == 0) _exit(failures_of(g_offset));
  int status = 0;
  waitpid(child, &status, 0);
  bad |= report("after fork", WIFEXITED(status) ? WEXITSTATUS(status) : 0x7f);

  signal(SIGALRM, on_alarm);
  raise(SIGALRM);
  bad |= report("in a signal handler", g_in_handler);

  if (!bad) std::printf("ok: wall clock %+ld s, monotonic clocks untouched\n", g_offset);
  return bad;
}

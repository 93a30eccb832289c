// Preloaded into the programs of a test run (LD_PRELOAD) to move the wall
// clock by KARVEL_TEST_CLOCK_OFFSET seconds, so that the suite can be run at
// a chosen date and hour; the monotonic clocks are left alone.
//
// The tests kill children with SIGKILL right after fork and the programs read
// the clock in signal handlers: so no lock, no allocation and no lazy set-up
// here. The real clock is read by the system call itself (the vDSO entry
// points are the very functions replaced), the offset is parsed once before
// main.
#include <sys/syscall.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>

namespace {

long g_offset = 0;

bool is_wall_clock(clockid_t id) { return id == CLOCK_REALTIME || id == CLOCK_REALTIME_COARSE; }

long raw_clock_gettime(clockid_t id, timespec* ts) { return ::syscall(SYS_clock_gettime, id, ts); }

void say(const char* text) {
  size_t n = 0;
  while (text[n]) ++n;
  ssize_t ignored = ::write(2, text, n);
  (void)ignored;
}

// A value set but not a whole number must not leave the run at the real
// clock while it claims to be at another: the process stops.
__attribute__((constructor)) void read_offset() {
  const char* text = std::getenv("KARVEL_TEST_CLOCK_OFFSET");
  if (!text || !*text) return;
  const char* p = text;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  long value = 0;
  int digits = 0;
  for (; *p >= '0' && *p <= '9'; ++p, ++digits) {
    if (digits == 15) break;  // far beyond any date a test wants
    value = value * 10 + (*p - '0');
  }
  if (digits == 0 || *p) {
    say("test_clock_shim: KARVEL_TEST_CLOCK_OFFSET is not a whole number of seconds: ");
    say(text);
    say("\n");
    ::_exit(127);
  }
  g_offset = negative ? -value : value;
}

}  // namespace

extern "C" {

int clock_gettime(clockid_t id, timespec* ts) noexcept {
  long r = raw_clock_gettime(id, ts);
  if (r == 0 && is_wall_clock(id)) ts->tv_sec += g_offset;
  return static_cast<int>(r);
}

time_t time(time_t* out) noexcept {
  timespec ts{};
  raw_clock_gettime(CLOCK_REALTIME, &ts);
  time_t now = ts.tv_sec + g_offset;
  if (out) *out = now;
  return now;
}

int gettimeofday(timeval* __restrict tv, void* __restrict tz) noexcept {
  timespec ts{};
  long r = raw_clock_gettime(CLOCK_REALTIME, &ts);
  if (r != 0) return -1;
  tv->tv_sec = ts.tv_sec + g_offset;
  tv->tv_usec = ts.tv_nsec / 1000;
  // The C library has filled the obsolete zone with zeros for years.
  if (tz) {
    auto* zone = static_cast<struct timezone*>(tz);
    zone->tz_minuteswest = 0;
    zone->tz_dsttime = 0;
  }
  return 0;
}

#ifdef TIME_UTC
int timespec_get(timespec* ts, int base) noexcept {
  if (base != TIME_UTC) return 0;
  if (clock_gettime(CLOCK_REALTIME, ts) != 0) return 0;
  return base;
}
#endif

}  // extern "C"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <optional>
#include <string>

#include "launcher/core/run.h"
#include "launcher/core/user_environment.h"
#include "platform/posix/posix_platform.h"
#include "platform/standard_descriptors.h"

#ifndef KARVEL_WAKEALARM_PATH
#define KARVEL_WAKEALARM_PATH "/sys/class/rtc/rtc0/wakealarm"
#endif

#ifdef KARVEL_E2E_HOOKS
// Only in the end-to-end build, never in the program itself: the clock can
// start at a chosen time of day (KARVEL_E2E_START=HH:MM:SS) so that a test of
// a start time need not wait for the real one, and the write-back can be made
// slow (KARVEL_E2E_WRITE_DELAY_MS) so that a test can type while it runs;
// the wake alarm can go to a file of the test's own (KARVEL_E2E_WAKEALARM);
// the first key read can fail as refused memory would (KARVEL_E2E_REFUSE_MEMORY).
#include <cstdlib>
#include <ctime>
#include <unistd.h>

namespace {

long g_write_delay_ms = 0;

long slow_write(int fd, const void* data, size_t size) {
  ::usleep(static_cast<useconds_t>(g_write_delay_ms * 1000));
  return ::write(fd, data, size);
}

class E2ePlatform : public platform::PosixPlatform {
 public:
  using PosixPlatform::PosixPlatform;
  void start_at(const char* hh_mm_ss) {
    int h = 0, m = 0, s = 0;
    if (!hh_mm_ss || std::sscanf(hh_mm_ss, "%d:%d:%d", &h, &m, &s) != 3) return;
    // Today's date at that time, as the zone's rules give it: a difference
    // of hours and minutes would be an hour off across a daylight-saving switch.
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    tm.tm_hour = h;
    tm.tm_min = m;
    tm.tm_sec = s;
    tm.tm_isdst = -1;
    offset_ = static_cast<long>(std::mktime(&tm) - now);
  }
  void refuse_memory_at_first_key(bool refuse) { refuse_memory_ = refuse; }
  uint8_t read_key_byte() override {
    if (refuse_memory_) throw std::bad_alloc();
    return PosixPlatform::read_key_byte();
  }
  platform::LocalTime local_time() override { return platform::read_local_time_after(offset_); }
  platform::LocalTime local_time_after(int seconds) override { return platform::read_local_time_after(offset_ + seconds); }

 private:
  long offset_ = 0;
  bool refuse_memory_ = false;
};

}  // namespace
#endif

namespace {

std::optional<std::string> variable(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::optional<std::string>(v) : std::nullopt;
}

}  // namespace

// The program's one way out: whatever ends the run, the terminal is restored
// here, and a signal ends the program by that signal.
int main(int argc, char** argv) {
  const int filled = platform::fill_closed_standard_descriptors();
  if (filled < 0) return 255;
  int code = 255;
  int ending_signal = 0;
  {
#ifdef KARVEL_E2E_HOOKS
    // A test that runs beside others may keep its wake alarm to itself.
    const char* alarm = std::getenv("KARVEL_E2E_WAKEALARM");
    E2ePlatform p(alarm ? alarm : KARVEL_WAKEALARM_PATH);
    p.start_at(std::getenv("KARVEL_E2E_START"));
    p.refuse_memory_at_first_key(std::getenv("KARVEL_E2E_REFUSE_MEMORY") != nullptr);
    const char* delay = std::getenv("KARVEL_E2E_WRITE_DELAY_MS");
    g_write_delay_ms = delay ? std::atol(delay) : 0;
    platform::WriteFunction state_file_write = g_write_delay_ms > 0 ? slow_write : nullptr;
#else
    platform::PosixPlatform p(KARVEL_WAKEALARM_PATH);
    platform::WriteFunction state_file_write = nullptr;
#endif
    p.set_closed_at_start(filled);
    try {
      code = karvel::run_karvel(argc, argv, p, state_file_write, karvel::read_user_environment(variable));
    } catch (const platform::RunEnded& ended) {
      p.restore();
      ending_signal = ended.cause;
      if (!ended.cause) p.console().text(std::string(ended.what()) + "\n");
    } catch (const std::exception& failed) {
      // Memory refused, or another failure no caller expects: the frame
      // half drawn is dropped and the terminal set back as it was found.
      p.restore_dropping_frame();
      const bool memory = dynamic_cast<const std::bad_alloc*>(&failed) != nullptr;
      std::fprintf(stderr, "karvel: %s\n", memory ? "out of memory" : failed.what());
      code = 255;
    }
    p.restore();
    p.console().flush();
  }
  if (ending_signal) {
    std::signal(ending_signal, SIG_DFL);
    std::raise(ending_signal);
  }
  return code;
}

// The launcher as the end-to-end tests run it: the program's own way in and
// out on a platform with a few dials, set from the environment. The clock
// can start at a chosen time of day (KARVEL_E2E_START=HH:MM:SS) so that a
// test of a start time need not wait for the real one; the write-back can be
// made slow (KARVEL_E2E_WRITE_DELAY_MS) so that a test can type while it
// runs; the wake alarm can go to a file of the test's own
// (KARVEL_E2E_WAKEALARM); the first key read can fail as refused memory would
// (KARVEL_E2E_REFUSE_MEMORY).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <new>

#include "launcher/core/posix_main.h"
#include "platform/posix/posix_platform.h"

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

int main(int argc, char** argv) {
  const char* delay = std::getenv("KARVEL_E2E_WRITE_DELAY_MS");
  g_write_delay_ms = delay ? std::atol(delay) : 0;
  return karvel::posix_main(
      argc, argv,
      [] {
        // A test that runs beside others may keep its wake alarm to itself.
        const char* alarm = std::getenv("KARVEL_E2E_WAKEALARM");
        auto p = std::make_unique<E2ePlatform>(alarm ? alarm : KARVEL_WAKEALARM_PATH);
        p->start_at(std::getenv("KARVEL_E2E_START"));
        p->refuse_memory_at_first_key(std::getenv("KARVEL_E2E_REFUSE_MEMORY") != nullptr);
        return std::unique_ptr<platform::PosixPlatform>(std::move(p));
      },
      g_write_delay_ms > 0 ? slow_write : nullptr);
}

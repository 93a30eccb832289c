// The wake-up alarm on Windows: a waitable timer that may resume the machine
// from sleep, due at the next time the clock shows the hour and minute. It
// lives as long as its owner, so it is armed while the menu waits.
#pragma once
#include <cstdint>
#include <string>

namespace platform {

// Local calendar time to the second.
struct CalendarTime {
  int year, month, day, hour, minute, second;
};

// The next local time, strictly after now, at which the clock shows
// hour:minute:second (today, or else tomorrow).
CalendarTime next_wake_time(const CalendarTime& now, int hour, int minute, int second);

class WakeTimer {
 public:
  // record_path: where a test build notes the time it armed ("" for none).
  explicit WakeTimer(std::string record_path = "");
  ~WakeTimer();
  WakeTimer(const WakeTimer&) = delete;
  WakeTimer& operator=(const WakeTimer&) = delete;

  // Arms the timer with resume; a refusal is not looked at.
  void arm(int hour, int minute, int second);

 private:
  void* timer_ = nullptr;
  std::string record_path_;
};

}  // namespace platform

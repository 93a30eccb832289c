// The wake timer's due time: the next time the clock shows the start time.
#include <gtest/gtest.h>

#include "platform/windows/windows_wake_timer.h"

// Compares platform::next_wake_time with the expected date and time, field by field. The due time
// must lie strictly after now, so 7:05 asked for at 7:05:00 gives the next day, and its seconds
// start at 0 whatever those of now are: 6:00:30 leads to 7:05:00.
TEST(WakeTimer, DueAtTheNextTimeTheClockShowsTheStartTime) {
  using platform::CalendarTime;
  struct Case {
    const char* what;
    CalendarTime now;
    int hour, minute;
    CalendarTime due;
  } cases[] = {
      {"later today", {2026, 12, 20, 6, 0, 30}, 7, 5, {2026, 12, 20, 7, 5, 0}},
      {"passed today: tomorrow", {2026, 12, 20, 8, 0, 0}, 7, 5, {2026, 12, 21, 7, 5, 0}},
      {"this very second: tomorrow", {2026, 12, 20, 7, 5, 0}, 7, 5, {2026, 12, 21, 7, 5, 0}},
      {"midnight at the year's end", {2026, 12, 31, 23, 59, 59}, 0, 0, {2027, 1, 1, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    CalendarTime d = platform::next_wake_time(c.now, c.hour, c.minute, 0);
    // As vectors, all six fields are printed together when one differs.
    EXPECT_EQ((std::vector<int>{d.year, d.month, d.day, d.hour, d.minute, d.second}),
              (std::vector<int>{c.due.year, c.due.month, c.due.day, c.due.hour, c.due.minute, c.due.second}))
        << c.what;
  }
}

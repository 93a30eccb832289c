// The DOS date and time made a local time, where the BIOS wraps its count at
// midnight and where an emulator's never does (DOS then counts on to 24:00
// and past, with the day before's date).
#include <gtest/gtest.h>

#include "platform/dos/dos_clock.h"

namespace {

TEST(DosClock, HoursPastMidnightMoveTheDateOn) {
  struct Case {
    const char* what;
    int year, month, day, hour;
    int want_year, want_month, want_day, want_hour;
  } cases[] = {
      {"a day's last hour", 2027, 1, 4, 23, 2027, 1, 4, 23},
      {"midnight where the BIOS wraps", 2027, 1, 5, 0, 2027, 1, 5, 0},
      {"midnight where it never does", 2027, 1, 4, 24, 2027, 1, 5, 0},
      {"into the next month", 2027, 4, 30, 25, 2027, 5, 1, 1},
      {"into the next year", 2026, 12, 31, 24, 2027, 1, 1, 0},
      {"February of a common year", 2027, 2, 28, 24, 2027, 3, 1, 0},
      {"February of a leap year", 2028, 2, 28, 24, 2028, 2, 29, 0},
      {"its last day", 2028, 2, 29, 24, 2028, 3, 1, 0},
      {"a century is no leap year", 2100, 2, 28, 24, 2100, 3, 1, 0},
      {"unless it is a fourth one", 2000, 2, 28, 24, 2000, 2, 29, 0},
      {"days on", 2027, 1, 30, 24 * 3 + 5, 2027, 2, 2, 5},
  };
  for (const Case& c : cases) {
    platform::LocalTime t = platform::dos_local_time(c.year, c.month, c.day, c.hour, 7, 8, 45);
    EXPECT_EQ(t.year, c.want_year) << c.what;
    EXPECT_EQ(t.month, c.want_month) << c.what;
    EXPECT_EQ(t.day, c.want_day) << c.what;
    EXPECT_EQ(t.hour, c.want_hour) << c.what;
    EXPECT_EQ(t.minute, 7) << c.what;
    EXPECT_EQ(t.second, 8) << c.what;
    EXPECT_EQ(t.millisecond, 450) << c.what;
  }
}

}  // namespace

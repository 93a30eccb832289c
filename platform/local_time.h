// Local date and time of day, as the programs read it.
#pragma once

namespace platform {

struct LocalTime {
  int year = 2000;
  int month = 1;   // 1-12
  int day = 1;     // day of the month, 1-31
  int hour = 0;    // 0-23
  int minute = 0;  // 0-59
  int second = 0;  // 0-59
  int millisecond = 0;  // 0-999, for waiting until the next second
};

// The machine's local time now.
LocalTime read_local_time();
// What the machine's clock will show `seconds` from now, by its zone's
// rules (a daylight-saving switch between them included).
LocalTime read_local_time_after(long long seconds);

// Days from 1 January 1970 to the date, in the proleptic Gregorian calendar
// (the civil-from-days arithmetic: no table). In int: the DOS build has no
// 64-bit division, and the days of any year a clock shows fit.
constexpr int days_since_1970(int year, int month, int day) {
  const int y = year - (month <= 2 ? 1 : 0);
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int year_of_era = y - era * 400;
  const int day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

// The reading moved on by `seconds` (negative: back) on a clock that keeps
// one offset from UTC, as a clock without a zone's rules does.
constexpr LocalTime moved_on(const LocalTime& t, int seconds) {
  int days = days_since_1970(t.year, t.month, t.day) + seconds / 86400;
  int in_day = t.hour * 3600 + t.minute * 60 + t.second + seconds % 86400;
  if (in_day < 0) {
    in_day += 86400;
    --days;
  } else if (in_day >= 86400) {
    in_day -= 86400;
    ++days;
  }
  days += 719468;
  const int era = (days >= 0 ? days : days - 146096) / 146097;
  const int day_of_era = days - era * 146097;
  const int year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const int day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const int mp = (5 * day_of_year + 2) / 153;
  LocalTime out = t;
  out.day = day_of_year - (153 * mp + 2) / 5 + 1;
  out.month = mp < 10 ? mp + 3 : mp - 9;
  out.year = year_of_era + era * 400 + (out.month <= 2 ? 1 : 0);
  out.hour = in_day / 3600;
  out.minute = in_day / 60 % 60;
  out.second = in_day % 60;
  return out;
}

static_assert(days_since_1970(1970, 1, 1) == 0 && days_since_1970(2000, 3, 1) == 11017);
static_assert(moved_on(LocalTime{2027, 12, 31, 23, 59, 50, 0}, 10).year == 2028);
static_assert(moved_on(LocalTime{2028, 1, 1, 0, 0, 5, 0}, -10).day == 31);
static_assert(moved_on(LocalTime{2028, 2, 28, 23, 0, 0, 0}, 3600).day == 29);

}  // namespace platform

/*
 * Checks which start time the schedule keeps when times, delays and series are offered to it. A
 * test sets the clock, makes its offers in order on one launcher and reads the winner as text such
 * as "9:00 #2", the time and the item id, or "none". The order of offers matters, since the first
 * of two equal times stays.
 */
#include <gtest/gtest.h>

#include <set>

#include "launcher/timers/schedule.h"
#include "tests/launcher_fixture.h"

using namespace karvel;

namespace {

struct Offer {
  enum Kind { kTime, kAfter, kSeries } kind;
  // The numbers depend on the kind: hour and minute for kTime, minutes from now for kAfter, and
  // for kSeries the first hour and minute, the last hour and minute, and the interval in minutes.
  std::vector<int> n;
  int16_t id = 1;
};

std::string schedule_after(int hour, int minute, std::vector<Offer> offers) {
  LauncherAt at(hour, minute);
  for (const auto& o : offers) {
    if (o.kind == Offer::kTime) offer_start_time(at.k, o.n[0], o.n[1], o.id);
    if (o.kind == Offer::kAfter) offer_start_after(at.k, o.n[0], o.id);
    if (o.kind == Offer::kSeries) offer_start_series(at.k, o.n[0], o.n[1], o.n[2], o.n[3], o.n[4], o.id);
  }
  return next_start(at.k.schedule);
}

// Every time a series offers: each one is the soonest just before its minute.
std::set<std::string> series_times(std::vector<int> n) {
  std::set<std::string> times;
  LauncherAt at(0, 0);
  // One pass for each of the 1440 minutes of a day; the set folds the repeated answers into the
  // distinct times.
  for (int t = 0; t < 1440; ++t) {
    at.p.clock.hour = t / 60;
    at.p.clock.minute = t % 60;
    // Without a fresh schedule the winner of an earlier minute would compete with this minute's
    // offers.
    at.k.schedule = Schedule{};
    offer_start_series(at.k, n[0], n[1], n[2], n[3], n[4], 1);
    times.insert(next_start(at.k.schedule));
  }
  return times;
}

}  // namespace

TEST(Schedule, KeepsTheSoonestStartTime) {
  using O = Offer;
  // Worked cases: AFTER=90 at 23:00 is 1380 + 90 = 1470, less 1440 for the new day gives 30, so
  // 0:30. The series from 9:75 skips its first time because minute 75 is out of range, then 9 * 60
  // + 75 + 60 = 675 gives 11:15.
  struct Case {
    const char* what;
    int hour, minute;
    std::vector<Offer> offers;
    const char* next;
  } cases[] = {
      {"at 8:30, 10:00 then 9:00", 8, 30, {{O::kTime, {10, 0}, 1}, {O::kTime, {9, 0}, 2}}, "9:00 #2"},
      {"at 9:30, 10:00 then 9:00", 9, 30, {{O::kTime, {10, 0}, 1}, {O::kTime, {9, 0}, 2}}, "10:00 #1"},
      {"at 23:00, 0:30 then 22:00", 23, 0, {{O::kTime, {0, 30}, 1}, {O::kTime, {22, 0}, 2}}, "0:30 #1"},
      {"the current minute first, then 11:00: the minute counts as tomorrow", 10, 0,
       {{O::kTime, {10, 0}, 1}, {O::kTime, {11, 0}, 2}}, "11:00 #2"},
      {"11:00 first, then the current minute", 10, 0, {{O::kTime, {11, 0}, 1}, {O::kTime, {10, 0}, 2}},
       "11:00 #1"},
      {"the current minute alone", 10, 0, {{O::kTime, {10, 0}, 5}}, "10:00 #5"},
      {"equal times: the first stays", 8, 0, {{O::kTime, {9, 0}, 1}, {O::kTime, {9, 0}, 2}}, "9:00 #1"},
      {"24:00 and 7:60 are ignored", 8, 0, {{O::kTime, {24, 0}}, {O::kTime, {7, 60}}}, "none"},
      {"AFTER=90 at 23:00", 23, 0, {{O::kAfter, {90}}}, "0:30 #1"},
      {"AFTER=-5 at 0:02", 0, 2, {{O::kAfter, {-5}}}, "none"},
      {"AFTER=-5 at 10:00", 10, 0, {{O::kAfter, {-5}}}, "9:55 #1"},
      {"AFTER=1440 at 10:00", 10, 0, {{O::kAfter, {1440}}}, "10:00 #1"},
      {"AFTER=2880 at 10:00", 10, 0, {{O::kAfter, {2880}}}, "none"},
      {"series 9-17/60 at 12:30", 12, 30, {{O::kSeries, {9, 0, 17, 0, 60}}}, "13:00 #1"},
      {"series 9-17/60 at 18:00", 18, 0, {{O::kSeries, {9, 0, 17, 0, 60}}}, "9:00 #1"},
      {"series with interval 0 offers nothing", 8, 0, {{O::kSeries, {9, 0, 17, 0, 0}}}, "none"},
      {"series with interval -30 offers nothing", 8, 0, {{O::kSeries, {9, 0, 17, 0, -30}}}, "none"},
      {"series with interval -2000 offers its first time", 8, 0, {{O::kSeries, {9, 0, 17, 0, -2000}}},
       "9:00 #1"},
      {"series 9:00-9:00 offers nothing", 8, 0, {{O::kSeries, {9, 0, 9, 0, 30}}}, "none"},
      {"series whose first minute is past 59: that first time is no time", 6, 0,
       {{O::kSeries, {9, 75, 12, 0, 60}}}, "11:15 #1"},
      {"hundreds of hours stay out of range", 8, 0, {{O::kTime, {300, 0}}, {O::kAfter, {30000}}}, "none"},
  };
  for (const auto& c : cases) EXPECT_EQ(schedule_after(c.hour, c.minute, c.offers), c.next) << c.what;
}

TEST(Schedule, SeriesOfferEveryTimeInTheWindow) {
  // The window runs over midnight and both its ends are offered.
  EXPECT_EQ(series_times({22, 0, 2, 0, 60}),
            (std::set<std::string>{"22:00 #1", "23:00 #1", "0:00 #1", "1:00 #1", "2:00 #1"}));
  // After 9:55 the next step would be 10:15, past the end at 10:00.
  EXPECT_EQ(series_times({9, 15, 10, 0, 20}), (std::set<std::string>{"9:15 #1", "9:35 #1", "9:55 #1"}));
}

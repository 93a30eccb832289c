/*
 * Arms a waitable timer for the next moment the local clock shows a given hour, minute and second,
 * today or tomorrow. The due time is worked out in local time, turned into UTC for the timer, and
 * noted in the record file if a path was given. One timer handle is reused across calls and closed
 * with the object.
 */
#include "platform/windows/windows_wake_timer.h"

#include <windows.h>

#include <cstdio>

namespace platform {

namespace {

constexpr long long kDay = 24LL * 60 * 60 * 10000000;  // in FILETIME units of 100 ns

long long as_ticks(const SYSTEMTIME& st) {
  FILETIME ft;
  SystemTimeToFileTime(&st, &ft);
  return static_cast<long long>(ft.dwHighDateTime) << 32 | ft.dwLowDateTime;
}

SYSTEMTIME from_ticks(long long t) {
  FILETIME ft{static_cast<DWORD>(t & 0xffffffff), static_cast<DWORD>(t >> 32)};
  SYSTEMTIME st;
  FileTimeToSystemTime(&ft, &st);
  return st;
}

SYSTEMTIME to_system(const CalendarTime& c) {
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(c.year);
  st.wMonth = static_cast<WORD>(c.month);
  st.wDay = static_cast<WORD>(c.day);
  st.wHour = static_cast<WORD>(c.hour);
  st.wMinute = static_cast<WORD>(c.minute);
  st.wSecond = static_cast<WORD>(c.second);
  return st;
}

}  // namespace

CalendarTime next_wake_time(const CalendarTime& now, int hour, int minute, int second) {
  CalendarTime want = now;
  want.hour = hour;
  want.minute = minute;
  want.second = second;
  long long t = as_ticks(to_system(want));
  // At 23:00:00 an alarm for 06:30:00 lies earlier the same day, so a day is added; an equal time
  // also moves to tomorrow. Adding ticks carries over month and year ends.
  if (t <= as_ticks(to_system(now))) t += kDay;
  SYSTEMTIME st = from_ticks(t);
  return {st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond};
}

WakeTimer::WakeTimer(std::string record_path) : record_path_(std::move(record_path)) {}

WakeTimer::~WakeTimer() {
  if (timer_) CloseHandle(timer_);
}

void WakeTimer::arm(int hour, int minute, int second) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  CalendarTime due = next_wake_time({now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond}, hour,
                                    minute, second);
  SYSTEMTIME local = to_system(due), utc;
  // An absolute due time must be in UTC; if the conversion fails, an earlier alarm stays as it
  // was.
  if (!TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc)) return;
  long long ticks = as_ticks(utc);
  LARGE_INTEGER when;
  when.QuadPart = ticks;  // positive: an absolute time
  if (!timer_) timer_ = CreateWaitableTimerW(nullptr, TRUE, nullptr);
  // Setting the timer again replaces the earlier alarm; the last TRUE asks Windows to wake the
  // machine from sleep.
  if (timer_) SetWaitableTimer(timer_, &when, 0, nullptr, nullptr, TRUE);
  if (record_path_.empty()) return;
  if (std::FILE* f = std::fopen(record_path_.c_str(), "w")) {
    std::fprintf(f, "%04d-%02d-%02d %02d:%02d:%02d\n", due.year, due.month, due.day, due.hour, due.minute,
                 due.second);
    std::fclose(f);
  }
}

}  // namespace platform

// A launcher on the in-memory platform, fresh for every test.
#pragma once
#include <string>
#include <vector>

#include "launcher/state/context.h"
#include "launcher/timers/override_store.h"
#include "platform/memory/memory_platform.h"

struct LauncherAt {
  explicit LauncherAt(int hour = 12, int minute = 0, int cols = 80, int rows = 25) : p(cols, rows), k(p) {
    p.clock.month = 3;
    p.clock.day = 9;
    p.clock.hour = hour;
    p.clock.minute = minute;
    // Nothing here starts a run, so the size given to the platform is copied to the launcher by
    // hand.
    k.screen.screen_cols = static_cast<int16_t>(cols);
    k.screen.screen_rows = static_cast<int16_t>(rows);
  }
  // Members are built in the order declared and k is built from p, so p has to stay above k.
  platform::MemoryPlatform p;
  karvel::Launcher k;
};

// The store's entries joined by "|".
inline std::string store_entries(const karvel::OverrideStore& s) {
  std::string out;
  karvel::for_each_entry(s, [&](char*, std::string_view e) { out += (out.empty() ? "" : "|") + std::string(e); });
  return out;
}

// An hour of -1 stands for no start; minutes are padded, so 6:05 for item 1 gives "6:05 #1".
inline std::string next_start(const karvel::Schedule& s) {
  if (s.next_start_hour == -1) return "none";
  char b[32];
  std::snprintf(b, sizeof b, "%d:%02d #%d", s.next_start_hour, s.next_start_minute, s.next_start_item);
  return b;
}

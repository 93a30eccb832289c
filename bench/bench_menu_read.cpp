// The time to read a 256-item menu definition file with a timer state file
// of n key lines, beside a plain line-by-line read of the same two files;
// then the whole start-up (both files read, the first frame drawn, the state
// file written back) on the in-memory platform with 10 and 10^5 key lines.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "launcher/core/menu_file.h"
#include "launcher/core/run.h"
#include "launcher/timers/override_store.h"
#include "platform/memory/memory_platform.h"

namespace {

std::string write(const std::string& path, const std::string& text) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  return path;
}

std::string menu_file(int items) {
  std::string s = ":KARVEL_INI\r\nlocate=2,2\r\nshadow=on\r\n{ 0}\r\n";
  for (int i = 1; i <= items; ++i)
    s += "[Item number " + std::to_string(i) + " &" + char('a' + i % 26) + "]\r\nID=" + std::to_string(i) +
         "\r\nSTARTTIME=" + std::to_string(i % 24) + ":" + std::to_string(i % 60) + "\r\n";
  return s + ":END_KARVEL_INI\r\n";
}

// n key lines under ID= groups, many of them superseding earlier ones.
std::string state_file(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    s += "ID=" + std::to_string(1 + i % 256) + "\r\n";
    switch (i % 4) {
      case 0: s += "STARTTIME=" + std::to_string(i % 24) + ":" + std::to_string(i % 60) + "\r\n"; break;
      case 1: s += "CHECK=on\r\n"; break;
      case 2: s += "ACCEL=F" + std::to_string(1 + i % 10) + "\r\n"; break;
      default: s += "leftspace=on\r\n"; break;
    }
  }
  return s + "change\r\n";
}

// The start-up case: 8 items, STARTTIME= and ACCEL= by turns under ID=
// lines, repeating so that lines get superseded, "change" at the end.
std::string startup_state_file(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    s += "ID=" + std::to_string(1 + i % 8) + "\r\n";
    if (i % 2 == 0)
      s += "STARTTIME=" + std::to_string(i % 24) + ":" + std::to_string(i % 60) + "\r\n";
    else
      s += "ACCEL=F" + std::to_string(1 + i % 10) + "\r\n";
  }
  return s + "change\r\n";
}

double seconds(const std::function<void()>& f) {
  auto a = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
}

double median(std::vector<double> t) {
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

// Medians of runs of a and b taken by turns, so that the machine's noise
// falls on both alike.
std::pair<double, double> interleaved_medians(const std::function<void()>& a, const std::function<void()>& b,
                                              int runs) {
  std::vector<double> ta, tb;
  for (int i = 0; i < runs; ++i) {
    ta.push_back(seconds(a));
    tb.push_back(seconds(b));
  }
  return {median(ta), median(tb)};
}

size_t plain_read(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  char line[4096];
  size_t n = 0;
  while (std::fgets(line, sizeof line, f)) ++n;
  std::fclose(f);
  return n;
}

// A run's reading of the menu file and the state file, and nothing else.
void run_reading(const std::string& menu, const std::string& state) {
  platform::MemoryPlatform p;
  karvel::Launcher k(p);
  karvel::read_menu_file(k, menu, karvel::kMenuDefinition);
  karvel::read_menu_file(k, state, karvel::kTimerState);
  karvel::release_store(k.store);
}

// One run of the launcher up to its first key (Escape, typed once the menu
// waits). The run compacts the state file, so it is written anew before
// each run, outside the time taken.
double startup_seconds(const std::string& menu, const std::string& state, const std::string& content) {
  write(state, content);
  platform::MemoryPlatform p;
  p.clock.hour = 6;
  p.type_later("\x1b");
  const char* argv[] = {"karvel", menu.c_str(), state.c_str()};
  return seconds([&] { karvel::run_karvel(3, argv, p); });
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir = argc > 1 ? argv[1] : ".";
  std::string menu = write(dir + "/bench_menu.bat", menu_file(256));
  std::printf("%10s %14s %14s %8s\n", "key lines", "launcher ms", "plain read ms", "ratio");
  for (int n : {1000, 10000, 100000}) {
    std::string state = write(dir + "/bench_state_" + std::to_string(n) + ".txt", state_file(n));
    volatile size_t sink = 0;
    auto [full, plain] = interleaved_medians(
        [&] { run_reading(menu, state); },
        [&] { sink = sink + plain_read(menu) + plain_read(state); }, n >= 100000 ? 21 : 41);
    std::printf("%10d %14.3f %14.3f %8.2f\n", n, full * 1e3, plain * 1e3, full / plain);
  }

  // karvel --check of the same menu and the 10^4-line state file, beside a
  // run's reading of them: the check reads through the run's reader and
  // adds its findings.
  {
    const std::string state = dir + "/bench_state_10000.txt";
    const char* argv[] = {"karvel", "--check", menu.c_str(), state.c_str()};
    auto [check, read] = interleaved_medians(
        [&] {
          platform::MemoryPlatform p;
          karvel::run_karvel(4, argv, p);
        },
        [&] { run_reading(menu, state); }, 41);
    std::printf("\n--check of the 256-item menu and 10^4 key lines: %.3f ms, a run's reading %.3f ms, ratio %.2f (goal: below 2)\n",
                check * 1e3, read * 1e3, check / read);
  }

  // The whole start-up, 10 against 10^5 key lines, and the plain read of
  // the larger files, by turns.
  std::string menu8 = write(dir + "/bench_menu8.bat", menu_file(8));
  std::string small_state = dir + "/bench_startup_10.txt", large_state = dir + "/bench_startup_100000.txt";
  const std::string small = startup_state_file(10), large = startup_state_file(100000);
  std::vector<double> t_small, t_large, t_plain;
  volatile size_t sink = 0;
  for (int i = 0; i < 21; ++i) {
    t_small.push_back(startup_seconds(menu8, small_state, small));
    t_large.push_back(startup_seconds(menu8, large_state, large));
    write(large_state, large);
    t_plain.push_back(seconds([&] { sink = sink + plain_read(menu8) + plain_read(large_state); }));
  }
  const double start_small = median(t_small), start_large = median(t_large), plain_large = median(t_plain);
  std::printf("\nwhole start-up, run_karvel on the in-memory platform, 8 items (first frame, write-back):\n");
  std::printf("%10s %14s\n", "key lines", "start-up ms");
  std::printf("%10d %14.3f\n", 10, start_small * 1e3);
  std::printf("%10d %14.3f   plain read of its files %.3f ms\n", 100000, start_large * 1e3, plain_large * 1e3);
  std::printf("start-up(10^5) / (2 x (start-up(10) + plain read)) = %.2f (goal: below 1)\n",
              start_large / (2 * (start_small + plain_large)));
  return 0;
}

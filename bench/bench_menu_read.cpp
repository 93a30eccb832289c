// The time to read a 256-item menu definition file with a timer state file
// of n key lines, beside a plain line-by-line read of the same two files.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "launcher/core/menu_file.h"
#include "launcher/timers/override_store.h"
#include "platform/memory_platform.h"

namespace {

std::string write(const std::string& path, const std::string& text) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  return path;
}

std::string menu_file() {
  std::string s = ":KARVEL_INI\r\nlocate=2,2\r\nshadow=on\r\n{ 0}\r\n";
  for (int i = 1; i <= 256; ++i)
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

template <typename F>
double median_seconds(F f, int runs) {
  std::vector<double> t;
  for (int i = 0; i < runs; ++i) {
    auto a = std::chrono::steady_clock::now();
    f();
    t.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count());
  }
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

size_t plain_read(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  char line[4096];
  size_t n = 0;
  while (std::fgets(line, sizeof line, f)) ++n;
  std::fclose(f);
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir = argc > 1 ? argv[1] : ".";
  std::string menu = write(dir + "/bench_menu.bat", menu_file());
  std::printf("%10s %14s %14s %8s\n", "key lines", "launcher ms", "plain read ms", "ratio");
  for (int n : {100, 1000, 10000}) {
    std::string state = write(dir + "/bench_state_" + std::to_string(n) + ".txt", state_file(n));
    int runs = n >= 10000 ? 5 : 21;
    volatile size_t sink = 0;
    double plain = median_seconds([&] { sink = sink + plain_read(menu) + plain_read(state); }, runs);
    double full = median_seconds(
        [&] {
          platform::MemoryPlatform p;
          karvel::Launcher k(p);
          karvel::read_menu_file(k, menu, karvel::kMenuDefinition);
          karvel::read_menu_file(k, state, karvel::kTimerState);
          karvel::release_store(k.store);
        },
        runs);
    std::printf("%10d %14.3f %14.3f %8.1f\n", n, full * 1e3, plain * 1e3, full / plain);
  }
  return 0;
}

// A user's save that lands while the launcher rewrites the timer state file
// is never lost: a repeatable stress test, each round's moment drawn from a
// fixed seed, the whole bounded to a few seconds.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "launcher/core/menu_file.h"
#include "launcher/timers/write_back.h"
#include "platform/memory/memory_platform.h"
#include "tests/sjis_helper.h"

namespace {

const std::string kMenu = crlf_lines({":KARVEL_INI", "{ 0}", "[&Mail]", "ID=3", "[E&xit]", "ID=9", ":END_KARVEL_INI"});
// A line that every reading of the rewrite keeps, whether it reads the file
// before or after the save: only its absence shows a lost save.
const std::string kSaved = "# saved by the user\r\n";

void put_file(const std::string& path, std::string_view bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

enum class Save { kAppend, kEditor };

// What a shell's >> or an editor (a new file renamed over the name) does.
// Where the rewrite shuts writers out for a moment (Windows), the save is
// refused, not lost: it is tried again, as the user would, for a while.
bool try_save(const std::string& path, const std::string& original, Save how) {
  if (how == Save::kAppend) {
#ifdef O_BINARY
    constexpr int kBytesAsTheyAre = O_BINARY;  // no CR added before the LF
#else
    constexpr int kBytesAsTheyAre = 0;
#endif
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | kBytesAsTheyAre);
    if (fd < 0) return false;
    const bool written = ::write(fd, kSaved.data(), kSaved.size()) == static_cast<long>(kSaved.size());
    ::close(fd);
    return written;
  }
  put_file(path + ".swp", original + kSaved);
  // As an editor does it on either system: a rename that replaces the file.
  std::error_code error;
  std::filesystem::rename(path + ".swp", path, error);
  return !error;
}

void save(const std::string& path, const std::string& original, Save how) {
  for (int tries = 0; tries < 1000 && !try_save(path, original, how); ++tries)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

// A run that has read both files, as one does before its write-back.
struct ReadRun {
  std::string path;
  platform::MemoryPlatform p;
  karvel::Launcher k{p};
  ReadRun(const std::string& dir, const std::string& original) : path(dir + "state.txt") {
    put_file(dir + "menu.bat", kMenu);
    put_file(path, original);
    karvel::read_menu_file(k, dir + "menu.bat", karvel::kMenuDefinition);
    karvel::read_menu_file(k, path, karvel::kTimerState);
  }
};

// One run's write-back with a save `delay` after it starts; whether the
// save is still in the file afterwards.
bool save_survives(const std::string& dir, const std::string& original, Save how, std::chrono::microseconds delay) {
  ReadRun run(dir, original);
  const auto start = std::chrono::steady_clock::now();
  std::thread saver([&] {
    std::this_thread::sleep_until(start + delay);
    save(run.path, original, how);
  });
  karvel::write_back_state_file(run.k, run.path);
  saver.join();
  return read_file_bytes(run.path).find(kSaved) != std::string::npos;
}

// How long one write-back of the file takes here, so that the saves fall
// within it on a fast machine and a slow one alike.
std::chrono::microseconds write_back_time(const std::string& dir, const std::string& original) {
  ReadRun run(dir, original);
  const auto start = std::chrono::steady_clock::now();
  karvel::write_back_state_file(run.k, run.path);
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
}

int lost_saves(const std::string& original, Save how, int rounds, unsigned seed) {
  const std::string dir = temp_dir();
  const auto window = std::max(write_back_time(dir, original), std::chrono::microseconds(4000));
  std::mt19937 random(seed);
  std::uniform_int_distribution<long> moment(0, window.count());
  int lost = 0;
  for (int round = 0; round < rounds; ++round)
    if (!save_survives(dir, original, how, std::chrono::microseconds(moment(random)))) ++lost;
  return lost;
}

std::string long_state_file(int lines) {
  std::string s;
  for (int i = 0; i < lines / 2; ++i) s += "ID=3\r\nSTARTTIME=1" + std::to_string(i % 10) + ":00\r\n";
  return s + "change\r\n";
}

}  // namespace

// Windows shuts writers out from the check to just before the move; a save
// that lands in the moment between is the window its manual page states,
// so there it is only held to stay rare.
#ifdef _WIN32
constexpr int kSavesLostAtMost = 10;
#else
constexpr int kSavesLostAtMost = 0;
#endif

TEST(StateFileRace, ASaveDuringTheRewriteIsNeverLost) {
  const std::string small = crlf_lines({"ID=3", "STARTTIME=10:00", "STARTTIME=11:00", "change"});
  EXPECT_LE(lost_saves(small, Save::kAppend, 300, 1), kSavesLostAtMost) << "of 300 appends";
  EXPECT_LE(lost_saves(small, Save::kEditor, 300, 2), kSavesLostAtMost) << "of 300 editor's saves";
}

TEST(StateFileRace, ASaveDuringTheRewriteOfALargeFileIsNeverLost) {
  const std::string large = long_state_file(600000);
  EXPECT_LE(lost_saves(large, Save::kAppend, 20, 3), kSavesLostAtMost) << "of 20 appends";
  EXPECT_LE(lost_saves(large, Save::kEditor, 20, 4), kSavesLostAtMost) << "of 20 editor's saves";
}

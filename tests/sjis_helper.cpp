#include "tests/sjis_helper.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>

#include <fstream>
#include <sstream>
#include <filesystem>

std::string crlf_lines(std::initializer_list<std::string_view> utf8_lines) {
  std::string out;
  for (auto l : utf8_lines) out += sjis(l) + "\r\n";
  return out;
}

// One folder per test process, made fresh and removed when it ends: the
// same test run at the same time from another build tree, another user's
// run before or a run that was killed must not share its files. No folder
// is shared between runs, so none can be left that another user cannot enter.
std::string temp_dir() {
  // Never destroyed, so that it is still there when the folder is removed at exit.
  static const std::string* process_dir = [] {
    std::random_device random;
    std::string made;
    for (int tries = 0; made.empty() && tries < 100; ++tries) {
      std::string name = ::testing::TempDir() + "karvel_tests." + std::to_string(::getpid()) + "." +
                         std::to_string(random() % 1000000);
      std::error_code error;
      if (std::filesystem::create_directory(name, error)) made = name;
    }
    if (made.empty()) {
      std::fprintf(stderr, "no temporary folder can be made in %s\n", ::testing::TempDir().c_str());
      std::abort();
    }
    auto* d = new std::string(made + "/");
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(*process_dir, ignored);
    });
    return d;
  }();
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string dir = *process_dir + (info ? std::string(info->test_suite_name()) + "." + info->name() : "none");
  std::filesystem::create_directories(dir);
  return dir + "/";
}

std::string write_temp_file(const std::string& name, std::string_view bytes) {
  std::string path = temp_dir() + name;
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

std::string read_file_bytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

std::string item_caption(int i) {
  char b[24];
  std::snprintf(b, sizeof b, "Item %03d", i);
  return b;
}

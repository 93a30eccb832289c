#include "tests/sjis_helper.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include <fstream>
#include <sstream>
#include <filesystem>

std::string crlf_lines(std::initializer_list<std::string_view> utf8_lines) {
  std::string out;
  for (auto l : utf8_lines) out += sjis(l) + "\r\n";
  return out;
}

// One folder per test process, removed when it ends: the same test run at
// the same time from another build tree must not share its files.
std::string temp_dir() {
  // Never destroyed, so that it is still there when the folder is removed at exit.
  static const std::string* process_dir = [] {
    auto* d = new std::string(::testing::TempDir() + "karvel_tests/" + std::to_string(::getpid()) + "/");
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

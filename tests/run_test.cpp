/*
 * Runs the launcher's entry point on an in-memory platform and checks the exit code and the exact
 * output bytes of command lines that must fail. Input files are written to the test's temporary
 * folder first, because the messages repeat their paths. Each run gets a fresh platform, so no
 * output carries over between cases.
 */
#include <gtest/gtest.h>

#include "launcher/core/run.h"
#include "platform/memory/memory_platform.h"
#include "tests/sjis_helper.h"

namespace {

struct RunOutcome {
  int code;
  std::string out;
};

RunOutcome run(std::vector<std::string> args) {
  platform::MemoryPlatform p;
  std::vector<const char*> argv{"karvel"};
  // argv points into the strings of args, which must stay unchanged until run_karvel returns.
  for (auto& a : args) argv.push_back(a.c_str());
  int code = karvel::run_karvel(static_cast<int>(argv.size()), argv.data(), p);
  return {code, p.out.bytes};
}

}  // namespace

TEST(KarvelEntry, UsageAndFileErrors) {
  const std::string usage = "Karvel Ver 1.1\n\n" + sjis("ファイル名を指定してください。\n");
  std::string bad_state = write_temp_file("bad.state", "ID=\n");
  std::string missing = temp_dir() + "missing.bat";
  std::string bad_menu = write_temp_file("bad.bat", ":KARVEL_INI\n{ 0}\n");
  std::string many = ":KARVEL_INI\n{ 0}\n";
  for (int i = 0; i < 257; ++i) many += "[x]\n";
  std::string too_many = write_temp_file("many.bat", many);
  // 40000 is above 32767, the int16_t maximum, and must be refused, not wrapped.
  std::string wide_id = write_temp_file("wide.bat", ":KARVEL_INI\n{ 0}\n[a]\nID=40000\n:END_KARVEL_INI\n");
  struct Case {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{}, usage},
      {{"/?"}, usage},
      {{"-?"}, usage},
      {{missing}, sjis("ファイルが開けません\n") + missing + sjis("ファイルの記述エラーだよん。\n")},
      {{"-?", missing}, sjis("ファイルが開けません\n") + "-?" + sjis("ファイルの記述エラーだよん。\n")},
      {{bad_menu}, bad_menu + sjis("ファイルの記述エラーだよん。\n")},
      {{too_many}, sjis("アイテム数が多すぎます。\n") + too_many + sjis("ファイルの記述エラーだよん。\n")},
      {{wide_id}, wide_id + sjis("ファイルの記述エラーだよん。\n")},
  };
  for (const auto& c : cases) {
    RunOutcome r = run(c.args);
    EXPECT_EQ(r.code, 255);
    EXPECT_EQ(r.out, c.out);
  }
  std::string good = write_temp_file("good.bat", ":KARVEL_INI\n{ 0}\n[a]\nID=1\n:END_KARVEL_INI\n");
  // The menu file loads here, so the error has to name the second argument, whose ID= is empty.
  RunOutcome r = run({good, bad_state});
  EXPECT_EQ(r.code, 255);
  EXPECT_EQ(r.out, bad_state + sjis("ファイルの記述エラーだよん。\n"));
}

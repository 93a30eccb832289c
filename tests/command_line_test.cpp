/*
 * Calls the entry points of both programs inside the test process and checks the exit code and the
 * bytes they print. Each case becomes an argument vector, runs on an in-memory platform or console
 * made for that call, and comes back as an Outcome, so no state passes from one case to the next.
 * Expected texts are built in Shift-JIS to match the output.
 */
#include <gtest/gtest.h>

#include "platform/grapheme.h"

#include <string>
#include <vector>

#include "digest/digest.h"
#include "launcher/core/run.h"
#include "platform/memory/memory_platform.h"
#include "tests/sjis_helper.h"

namespace {

struct Outcome {
  int code;
  std::string out;
};

// The pointers point into args, so args must outlive the result and stay unchanged. The program
// name takes slot 0 and no null pointer ends the array: callers pass size() as argc.
std::vector<const char*> argv_of(const char* program, const std::vector<std::string>& args) {
  std::vector<const char*> argv{program};
  for (const auto& a : args) argv.push_back(a.c_str());
  return argv;
}

Outcome karvel_with(const std::vector<std::string>& args) {
  platform::MemoryPlatform p;
  auto argv = argv_of("karvel", args);
  int code = karvel::run_karvel(static_cast<int>(argv.size()), argv.data(), p);
  return {code, p.out.bytes};
}

// The value-initialised LocalTime fixes the clock, which is why the expected digests can start
// with the literal "1/01 00:00". Text sent to err is not returned.
Outcome tobrin_with(const std::vector<std::string>& args) {
  platform::StringConsole out, err;
  auto argv = argv_of("tobrin", args);
  int code = digest::run_tobrin(static_cast<int>(argv.size()), argv.data(), platform::LocalTime{}, out, err);
  return {code, out.bytes};
}

// compare() cuts the count to the length of s, so output shorter than the prefix, even empty, is
// simply unequal.
bool starts_with(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

}  // namespace

// --help and --version answer only as the whole command line; anything else
// is a file name, as it always was.
TEST(CommandLine, HelpAndVersionOnlyAsTheWholeCommandLine) {
  // Null in a build without grapheme segmentation; the expected version text then ends after its
  // second line.
  const char* unicode = platform::unicode_version();
  const std::string version = std::string("karvel ") + KARVEL_VERSION + "\nKarvel Ver 1.1\n" +
                              (unicode ? std::string("Unicode ") + unicode + "\n" : "");
  const std::string file_error = sjis("ファイルが開けません\n");
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string out_begins;
  } cases[] = {
      {{"--help"}, 0, "Usage: karvel MENUFILE [TIMERSTATEFILE]\n"},
      {{"--version"}, 0, version},
      {{"./--help"}, 255, file_error + "./--help"},
      {{"--HELP"}, 255, file_error + "--HELP"},
      {{"--help", "state.txt"}, 255, file_error + "--help"},
      {{"--version", "--help"}, 255, file_error + "--version"},
      {{}, 255, "Karvel Ver 1.1\n\n"},
  };
  for (const auto& c : cases) {
    Outcome r = karvel_with(c.args);
    EXPECT_EQ(r.code, c.code) << (c.args.empty() ? "(none)" : c.args[0]);
    EXPECT_TRUE(starts_with(r.out, c.out_begins)) << utf8(r.out);
  }
  // The loop compares beginnings, so extra text after the version would pass there; this compares
  // the whole output.
  EXPECT_EQ(karvel_with({"--version"}).out, version);
}

TEST(CommandLine, TobrinHelpAndVersion) {
  const std::string version = std::string("tobrin ") + KARVEL_VERSION + "\nTobrin Ver 1.1\n";
  const std::string no_mail = sjis("メールはありません\n");
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string out;
  } cases[] = {
      {{"--version"}, 0, version},
      // A log path, even one spelt like an option: a log that cannot be
      // opened is a digest without mail.
      {{"./--version"}, 0, "1/01 00:00 " + no_mail},
      {{"--version", "x"}, 0, "1/01 00:00 " + no_mail},
  };
  for (const auto& c : cases) {
    Outcome r = tobrin_with(c.args);
    EXPECT_EQ(r.code, c.code) << c.args[0];
    EXPECT_EQ(r.out, c.out) << utf8(r.out);
  }
  Outcome help = tobrin_with({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_TRUE(starts_with(help.out, "Usage: tobrin LOGFILE\n")) << help.out;
  // A caller branching on the exit code learns every code from the help.
  for (const char* code : {"1 mail", "0 no mail", "2 the digest could not be written", "255 no argument"})
    EXPECT_NE(help.out.find(code), std::string::npos) << code << "\n" << help.out;
}

// tobrin's memory does not grow with the log, its digest keeps its order,
// and output that cannot be written is no success. POSIX cases (FIFOs,
// /dev/full, the program run as a process), left out of the Windows build.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "digest/digest.h"
#include "digest/texts.h"
#include "tests/digest_oracle.h"
#include "tests/sjis_helper.h"

using digest::DigestTexts;

namespace {

// A mail list of rows mails, then a weather report with regions regions.
std::string log_with(int rows, int regions = 2) {
  std::string log = std::string(digest::texts::kEnterMail) + "\r\nMAIL>list\r\n";
  char row[128];
  for (int i = 0; i < rows; ++i) {
    std::snprintf(row, sizeof row, "%-6dsender%04d%13sB subject of mail number %d\r\n", i + 1, i % 10000, "", i);
    log += row;
  }
  log += "MAIL>go wurban\r\n";
  for (int i = 0; i < regions; ++i) {
    log += "    " + std::string(digest::texts::kRegionSuffix) + " region" + std::to_string(i) + " " +
           "\r\n  today fine cloudy\r\nskipped\r\n   10 20 30\r\n";
  }
  return log + std::string(digest::texts::kGoAnywhere) + " top\r\n";
}

DigestTexts every_line(const std::string& log) {
  std::FILE* f = fmemopen(const_cast<char*>(log.data()), log.size(), "rb");
  DigestTexts texts = digest_line_by_line(f);
  std::fclose(f);
  return texts;
}

struct TobrinRun {
  int code;
  std::string out, err;
};

TobrinRun run_tobrin_on(const std::string& path) {
  const char* argv[] = {"tobrin", path.c_str()};
  platform::StringConsole out, err;
  const int code = digest::run_tobrin(2, argv, platform::LocalTime{}, out, err);
  return {code, out.bytes, err.bytes};
}

// What follows the header line.
std::string after_header(const std::string& out) { return out.substr(out.find('\n') + 1); }

std::string fifo_fed_with(const std::string& name, const std::string& bytes, std::thread& writer) {
  const std::string path = temp_dir() + name;
  ::unlink(path.c_str());
  EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
  writer = std::thread([path, &bytes] {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  });
  return path;
}

// The same, copying a file a chunk at a time, so that the test holds little.
// (Used by the memory test alone, which the sanitizer build leaves out.)
[[maybe_unused]] std::string fifo_fed_from(const std::string& name, const std::string& file, std::thread& writer) {
  const std::string path = temp_dir() + name;
  ::unlink(path.c_str());
  EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
  writer = std::thread([path, file] {
    std::FILE* in = std::fopen(file.c_str(), "rb");
    std::FILE* out = std::fopen(path.c_str(), "wb");
    char chunk[1 << 14];
    while (size_t n = std::fread(chunk, 1, sizeof chunk, in)) std::fwrite(chunk, 1, n, out);
    std::fclose(out);
    std::fclose(in);
  });
  return path;
}

// The program itself on log, its standard output out, its standard error a
// pipe (a file-size limit would hold for a file); in_child runs in the child
// before the program starts. SIGPIPE and SIGXFSZ start as a shell leaves
// them, ending the process.
struct Started {
  pid_t pid;
  int err;  // the read end of its standard error
};

Started start_tobrin(const std::string& log, int out, const std::function<void()>& in_child = [] {}) {
  int err[2];
  EXPECT_EQ(::pipe(err), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGPIPE, SIG_DFL);
    ::signal(SIGXFSZ, SIG_DFL);
    ::dup2(out, 1);
    ::dup2(err[1], 2);
    in_child();
    ::execl(TOBRIN_BINARY, "tobrin", log.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(err[1]);
  return {child, err[0]};
}

// Its exit code, or 128 + the signal that ended it; err: what it said there.
int finished(const Started& s, std::string& err) {
  err.clear();
  char part[512];
  for (ssize_t n; (n = ::read(s.err, part, sizeof part)) > 0;) err.append(part, static_cast<size_t>(n));
  ::close(s.err);
  int status = 0;
  EXPECT_EQ(::waitpid(s.pid, &status, 0), s.pid);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

TEST(DigestBounds, PastItsBoundATextKeepsItsFirstLinesWholeAndSaysSo) {
  const std::string log = log_with(100, 40);
  const DigestTexts whole = every_line(log);
  ASSERT_GT(whole.mail_text.size(), 1000u);
  ASSERT_GT(whole.weather_text.size(), 500u);
  DigestTexts bounded;
  bounded.mail_bound = 1000;
  bounded.weather_bound = 500;
  digest::scan_log(write_temp_file("bounded.log", log), bounded);
  EXPECT_TRUE(bounded.mail_left_out);
  EXPECT_TRUE(bounded.weather_left_out);
  EXPECT_TRUE(bounded.has_mail());
  EXPECT_LE(bounded.mail_text.size(), 1000u);
  EXPECT_GT(bounded.mail_text.size(), 900u) << "every line that fits is kept";
  EXPECT_EQ(whole.mail_text.compare(0, bounded.mail_text.size(), bounded.mail_text), 0);
  EXPECT_EQ(bounded.mail_text.back(), '\n');
  EXPECT_EQ(whole.weather_text.compare(0, bounded.weather_text.size(), bounded.weather_text), 0);
  EXPECT_EQ(bounded.weather_text.back(), '\n');
  EXPECT_EQ(bounded.access_time, whole.access_time);
}

TEST(DigestBounds, MailHandedOutInPartsIsTheWholeMailTextInOrder) {
  const std::string log = log_with(5000);
  DigestTexts parts;
  std::string handed;
  int calls = 0;
  parts.mail_out = [&](std::string_view part) {
    handed.append(part);
    ++calls;
  };
  digest::scan_log(write_temp_file("parts.log", log), parts);
  handed += parts.mail_text;
  EXPECT_EQ(handed, every_line(log).mail_text);
  EXPECT_GT(calls, 1);
  EXPECT_LT(parts.mail_text.size(), digest::kMailOutPart + 512);
}

// A log file of more mail than the bound: read twice, every mail line comes
// after the header and the weather, as from a digest kept whole.
TEST(DigestBounds, AFileWithMoreMailThanTheBoundLosesNoLine) {
  const std::string log = log_with(120000);
  const DigestTexts whole = every_line(log);
  ASSERT_GT(whole.mail_text.size(), digest::kMailTextBound);
  const TobrinRun r = run_tobrin_on(write_temp_file("much-mail.log", log));
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(after_header(r.out), whole.weather_text + whole.mail_text);
  EXPECT_NE(r.out.find(digest::texts::kMailArrived), std::string::npos);
}

// From a pipe the log is read once: the mail lines that fit the bound are
// printed, and a message says that the rest was left out.
TEST(DigestBounds, APipeWithMoreMailThanTheBoundPrintsWhatFitsAndSaysSo) {
  const std::string log = log_with(120000);
  const DigestTexts whole = every_line(log);
  std::thread writer;
  const std::string path = fifo_fed_with("mail.fifo", log, writer);
  const TobrinRun r = run_tobrin_on(path);
  writer.join();
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, digest::texts::kPartLeftOut);
  EXPECT_EQ(r.err, sjis("ダイジェストが長すぎるため、一部を省略しました\n"));
  const std::string body = after_header(r.out);
  ASSERT_EQ(body.compare(0, whole.weather_text.size(), whole.weather_text), 0);
  const std::string mail = body.substr(whole.weather_text.size());
  EXPECT_LE(mail.size(), digest::kMailTextBound);
  EXPECT_GT(mail.size(), digest::kMailTextBound - 512);
  EXPECT_EQ(whole.mail_text.compare(0, mail.size(), mail), 0);
}

TEST(DigestBounds, OutputThatCannotBeWrittenIsAMessageOnStandardErrorAndExitCode2) {
  const std::string log = write_temp_file("small.log", log_with(3));
  for (const char* arg : {log.c_str(), "--help", "--version"}) {
    std::FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    platform::StdoutConsole out(full, nullptr);
    platform::StringConsole err;
    const char* argv[] = {"tobrin", arg};
    EXPECT_EQ(digest::run_tobrin(2, argv, platform::LocalTime{}, out, err), 2) << arg;
    EXPECT_EQ(err.bytes, sjis("ダイジェストを書き出せませんでした\n")) << arg;
    std::fclose(full);
  }
}

// A reader that went away before the first byte, or a file-size limit met
// at the start, within the header or within the mail lines: no signal ends
// the program, it says that the digest could not be written.
TEST(DigestBounds, ABrokenPipeOrAFileSizeLimitIsAMessageAndExitCode2) {
  const std::string small = write_temp_file("pipe-small.log", log_with(3));
  const std::string large = write_temp_file("pipe-large.log", log_with(3000));  // a digest of some 150 KB
  ASSERT_GT(every_line(log_with(3000)).mail_text.size(), 100000u);
  for (const std::string* log : {&small, &large}) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]);  // closed before the program starts: its first write fails
    const Started s = start_tobrin(*log, ends[1]);
    ::close(ends[1]);
    std::string err;
    EXPECT_EQ(finished(s, err), 2) << *log;
    EXPECT_EQ(err, digest::texts::kWriteFailed) << *log;
  }
  struct Limit {
    const std::string* log;
    rlim_t bytes;
  } limits[] = {{&small, 0}, {&small, 10}, {&large, 100000}};
  for (const Limit& l : limits) {
    const std::string out_path = temp_dir() + "limited.txt";
    const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(out, 0);
    const rlim_t bytes = l.bytes;
    const Started s = start_tobrin(*l.log, out, [bytes] {
      struct rlimit r = {bytes, bytes};
      ::setrlimit(RLIMIT_FSIZE, &r);
    });
    ::close(out);
    std::string err;
    EXPECT_EQ(finished(s, err), 2) << l.bytes;
    EXPECT_EQ(err, digest::texts::kWriteFailed) << l.bytes;
    EXPECT_EQ(read_file_bytes(out_path).size(), l.bytes) << "written up to the limit";
  }
}

// A log shortened by another process while the program reads it, at a
// different moment in each run: every run gives a digest that holds
// together (a log shortened before it was opened is read as it is then), or
// says that the log changed, with exit code 2. Never a header saying that
// mail arrived over no mail line. The log holds more mail than the bound,
// so that it is read twice.
TEST(DigestBounds, ALogShortenedWhileItIsReadIsSaidToHaveChanged) {
  const std::string log = log_with(150000);
  const DigestTexts whole = every_line(log);
  ASSERT_GT(whole.mail_text.size(), digest::kMailTextBound);
  const std::string path = temp_dir() + "shortened.log";
  const std::string out_path = temp_dir() + "shortened-digest.txt";
  // Cut at a line start: a log shortened before it was opened then has a
  // digest whose mail lines are the first of the whole log's.
  const off_t cut = static_cast<off_t>(log.find('\n', log.size() / 3) + 1);
  int changed = 0;
  for (int run = 0; run < 12; ++run) {
    ::unlink(path.c_str());
    write_temp_file("shortened.log", log);
    const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(out, 0);
    const Started s = start_tobrin(path, out);
    ::close(out);
    std::this_thread::sleep_for(std::chrono::microseconds(1500 * run));
    ASSERT_EQ(::truncate(path.c_str(), run % 2 ? 0 : cut), 0);
    std::string err;
    const int code = finished(s, err);
    const std::string digest = read_file_bytes(out_path);
    if (code == 2) {
      EXPECT_EQ(err, digest::texts::kLogChanged) << run;
      EXPECT_EQ(err, sjis("読み込み中にログが変更されました\n"));
      ++changed;
      continue;
    }
    ASSERT_TRUE(code == 0 || code == 1) << run << ": " << code;
    EXPECT_EQ(err, "") << run;
    // The mail lines that follow are the first of the log's, and there are
    // some exactly when the header says that mail arrived.
    std::string mail;
    const std::string body = after_header(digest);
    for (size_t at = 0, end; at < body.size(); at = end + 1) {
      end = body.find('\n', at);
      ASSERT_NE(end, std::string::npos) << run;
      const std::string line = body.substr(at, end + 1 - at);
      if (line.find(" --from ") != std::string::npos) mail += line;
    }
    EXPECT_EQ(code == 1, !mail.empty()) << run;
    EXPECT_EQ(code == 1, digest.find(digest::texts::kMailArrived) != std::string::npos) << run;
    EXPECT_EQ(whole.mail_text.compare(0, mail.size(), mail), 0) << run;
  }
  RecordProperty("runs_that_found_the_log_changed", changed);
}

#if !defined(__SANITIZE_ADDRESS__)
// The program itself, on 30 MB of mail from a file and from a pipe: its peak
// resident memory stays within 16 MiB. GNU time starts it, so that the peak
// is its own, not that of the test process it would be forked from.
TEST(DigestBounds, TheProgramsMemoryStaysWithin16MiBAtAnyLog) {
  if (::access("/usr/bin/time", X_OK) != 0) GTEST_SKIP() << "no /usr/bin/time (Debian: time)";
  const std::string path = write_temp_file("huge-mail.log", log_with(500000));
  const std::string report = temp_dir() + "peak.txt";
  for (bool through_pipe : {false, true}) {
    std::thread writer;
    const std::string input = through_pipe ? fifo_fed_from("huge.fifo", path, writer) : path;
    const pid_t child = ::fork();
    if (child == 0) {
      std::FILE* sink = std::freopen("/dev/null", "wb", stdout);
      (void)sink;
      ::execl("/usr/bin/time", "time", "-f", "%M", "-o", report.c_str(), TOBRIN_BINARY, input.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (writer.joinable()) writer.join();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << (through_pipe ? "pipe" : "file");
    long peak_kib = 0;
    std::FILE* r = std::fopen(report.c_str(), "r");
    ASSERT_NE(r, nullptr);
    // GNU time notes a non-zero exit on a line before the figure.
    char line[256];
    while (std::fgets(line, sizeof line, r)) std::sscanf(line, "%ld", &peak_kib);
    std::fclose(r);
    EXPECT_GT(peak_kib, 0);
    EXPECT_LT(peak_kib, 16 * 1024) << (through_pipe ? "pipe" : "file");
  }
}
#endif

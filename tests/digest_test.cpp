/*
 * Feeds made-up logs to the digest and compares what comes back with texts written out by hand or
 * worked out a slower way. The tests go from the bottom up: bytes cut into pieces, the skip from
 * one wanted piece to the next, the command with its paths and header, the mail and weather
 * sections, and at the end bytes that are no log at all. For the skip, the expected result comes
 * from a reader that skips nothing, so a kernel or path is judged by plain reading and not by
 * another kernel. Logs reach scan_log through real files in the temporary folder, because mapping
 * and reading differ only there.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <cstdio>
#include <unistd.h>
#include <vector>

#include "digest/digest.h"
#include "digest/texts.h"
#include "tests/digest_oracle.h"
#include "tests/sjis_helper.h"

using digest::DigestTexts;

namespace {

// The clock is an argument of run_tobrin, so a test sets the date that picks the log's name and
// the time that the header shows, and its result does not depend on the day it runs.
platform::LocalTime at(int month, int day, int hour, int minute) {
  platform::LocalTime t;
  t.month = month;
  t.day = day;
  t.hour = hour;
  t.minute = minute;
  return t;
}

// For tests of the sections alone: scan_log is called without the command around it, so neither a
// header line nor an exit code mixes with the texts compared.
DigestTexts scan_bytes(const std::string& log) {
  DigestTexts texts;
  digest::scan_log(write_temp_file("scan.log", log), texts);
  return texts;
}

// Standard error has no member here because run has checked it to be empty by the time this is
// returned.
struct RunResult {
  int code;
  std::string out;
};

// The pointers in argv point into args, which is a copy of the caller's list and lives until the
// return. A test that expects a message on standard error can't use this function, since the check
// below would fail; it calls run_tobrin itself.
RunResult run(std::vector<std::string> args, const platform::LocalTime& now) {
  std::vector<const char*> argv{"tobrin"};
  for (auto& a : args) argv.push_back(a.c_str());
  platform::StringConsole out, err;
  int code = digest::run_tobrin(static_cast<int>(argv.size()), argv.data(), now, out, err);
  EXPECT_EQ(err.bytes, "");
  return {code, out.bytes};
}

// The pieces of bytes as next_line cuts them, with no wanted starts given, so that nothing is
// skipped. Each piece is copied out of line.raw, a view, because the list outlives the reader and
// the stream.
std::vector<std::string> pieces(const std::string& bytes, size_t buffer_size) {
  std::FILE* f = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
  if (bytes.empty()) f = std::tmpfile();
  textscan::TextReader reader(f);
  std::vector<std::string> out;
  textscan::TextLine line;
  while (reader.next_line(buffer_size, line)) out.emplace_back(line.raw);
  std::fclose(f);
  return out;
}

}  // namespace

// --- Line reading -------------------------------------------------------

TEST(TextReader, CutsLinesAsTheScannersBuffersDid) {
  // A buffer of n gives pieces of at most n - 1 bytes, in which the line end takes one byte even
  // when it is CR LF. With 512, 510 bytes and CR LF make 511 and fit in one piece; 511 bytes and
  // LF make 512, so the line end is left for a second, empty piece; 1022 bytes, a b and LF come as
  // 511, 511 and "b". Of several CRs before an LF, just the last belongs to the line end.
  std::string a510(510, 'a'), a511(511, 'a'), a1022(1022, 'a');
  struct Case {
    const char* what;
    std::string input;
    size_t buffer;
    std::vector<std::string> expected;
  } cases[] = {
      {"LF and CR LF both end a line", "one\ntwo\r\nthree", 512, {"one", "two", "three"}},
      {"a lone CR stays in the text", "a\rb\r\r\n", 512, {"a\rb\r"}},
      {"510 bytes before CR LF fit whole", a510 + "\r\nx", 512, {a510, "x"}},
      {"511 bytes: a piece, then the line end alone", a511 + "\n", 512, {a511, ""}},
      {"a long line in pieces of 511", a1022 + "b\n", 512, {a511, a511, "b"}},
      {"the weather buffer cuts at 127", std::string(130, 'w') + "\n", 128,
       {std::string(127, 'w'), "www"}},
      {"no line end at all", "last", 512, {"last"}},
      {"empty file", "", 512, {}},
      {"a blank line is a line", "\n\n", 512, {"", ""}},
  };
  for (const auto& c : cases) EXPECT_EQ(pieces(c.input, c.buffer), c.expected) << c.what;
}

// --- Skipping lines: every kernel, both paths ---------------------------

namespace {

using textscan::ReadPath;
using textscan::ScanKernel;
using textscan::ScanOptions;

// The lines scan_log looks at, as its reader is told.
const textscan::WantedStarts kWanted{{"\x81\x84", "\x81\x40\x82\xb2"}, digest::kScanLogBuffer};

// One setting of the reader with a name that failure messages print, since the same check runs in
// a loop over many settings.
struct Way {
  std::string name;
  ScanOptions options;
};

// Each kernel the processor has, on each path, with windows and chunks small
// enough that lines, line ends and the lead-in of a scan straddle them.
std::vector<Way> every_way() {
  // Nine ways for each kernel: three window sizes, each with and without the helper, on the mapped
  // path, and three chunk sizes on the read path. The smallest size, 64 bytes, is no more than one
  // AVX-512 register, so nearly any line of a log crosses an edge there.
  std::vector<Way> ways;
  const char* kernel_names[] = {"best", "avx512", "avx2", "sse2", "portable"};
  for (ScanKernel k : textscan::supported_scan_kernels()) {
    // The enum's value is the index, so kernel_names has to follow the order of ScanKernel's
    // values; a kernel added there needs its name at the same place here, or the index names the
    // wrong one or runs past the array.
    std::string kn = kernel_names[static_cast<int>(k)];
    for (size_t window : {size_t{64}, size_t{4096}, size_t{1} << 20})
      for (bool helper : {false, true}) {
        ScanOptions o;
        o.kernel = k;
        o.path = ReadPath::mapped;
        o.window = window;
        o.helper = helper;
        ways.push_back({kn + " mapped window " + std::to_string(window) + (helper ? " helper" : ""), o});
      }
    for (size_t chunk : {size_t{64}, size_t{4096}, size_t{1} << 17}) {
      ScanOptions o;
      o.kernel = k;
      o.path = ReadPath::read;
      o.chunk = chunk;
      ways.push_back({kn + " read chunk " + std::to_string(chunk), o});
    }
  }
  return ways;
}

// The temporary folder is the same for every run on the machine: a file of
// this process's own, so that another run never shortens it under the mapping.
std::string own_file(const std::string& name, std::string_view bytes) {
  return write_temp_file(std::to_string(getpid()) + "." + name, bytes);
}

// Looks at the first bytes of a piece, not of a line: a long line cut by the buffer can start a
// wanted piece in its middle. It uses the same kWanted that the skipping reader is given, so the
// two sides of the comparison agree on what is wanted.
bool wanted(std::string_view raw) {
  for (const std::string& prefix : kWanted.prefixes)
    if (raw.starts_with(prefix)) return true;
  return false;
}

// The pieces scan_log would look at, read line by line without skipping.
std::vector<std::string> wanted_pieces(const std::string& bytes) {
  std::vector<std::string> out;
  for (const std::string& p : pieces(bytes, digest::kScanLogBuffer))
    if (wanted(p)) out.push_back(p);
  return out;
}

// The same, skipping between the places the scan finds.
std::vector<std::string> wanted_pieces_skipping(const std::string& path, const ScanOptions& options,
                                                bool* was_mapped = nullptr) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  std::vector<std::string> out;
  {
    // The inner block destroys the reader before fclose closes the stream under it.
    textscan::TextReader reader(f, kWanted, options);
    if (was_mapped) *was_mapped = reader.mapped();
    textscan::TextLine line;
    for (;;) {
      reader.skip_to_wanted();
      if (!reader.next_line(digest::kScanLogBuffer, line)) break;
      // Stopping at a piece that is not wanted is allowed, and this filter drops it; the
      // comparison then fails for a piece that was lost, repeated or cut elsewhere, not for a
      // needless stop.
      if (wanted(line.raw)) out.emplace_back(line.raw);
    }
  }
  std::fclose(f);
  return out;
}

DigestTexts digest_line_by_line(const std::string& bytes) {
  // fmemopen may refuse a length of zero, so an empty log is read from an empty temporary file
  // instead.
  std::FILE* f = bytes.empty() ? std::tmpfile() : fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
  // No recursion: f is a FILE*, so this calls the function of the same name in digest_oracle.h,
  // which is found through the argument's type although the name is hidden here.
  DigestTexts texts = digest_line_by_line(f);
  std::fclose(f);
  return texts;
}

// A log with every shape the scan must not lose: lines of 509 to 513 bytes
// with and without CR, wanted text where a piece begins, NUL bytes, lone CRs,
// the digest's own commands and sections, and CR LF across many boundaries.
std::string tricky_log(unsigned seed, size_t size) {
  // A linear congruential generator, so that a seed gives the same log again and a failure can be
  // repeated. The unsigned product wraps round by definition, and the shift drops the low bits,
  // which repeat after few steps in such a generator, leaving values from 0 to 65535.
  auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  // Beside real commands there are fragments: one byte of the first wanted start, three of the
  // four bytes of the second, and a start followed by a NUL. A scan that compares too few bytes,
  // or reads on over the line end, would be misled by them. The one with the NUL needs its length
  // given, or the string would end there.
  const std::string commands[] = {sjis("＞go wurban"), sjis("＞mail"), sjis("＞MAIL"), sjis("　ご利用時間は、00:1"),
                                  sjis("＞go"), "MAIL>go wurban", "MAIL>list", "MAIL>read new", "MAIL>go x",
                                  sjis("関東の天気 東京"), "  12  SENDER0001             B subject", "action:",
                                  "001 INET GATE", sjis("    題名：件名"), "From: \"A\" <a@b>", "/post", "\x81",
                                  "\x81\x40\x82", std::string("\x81\x84\0go", 5)};
  std::string log;
  while (log.size() < size) {
    std::string line;
    // Of twelve kinds, four are a command or a fragment, two a line about as long as the buffer,
    // and six short noise.
    unsigned kind = next() % 12;
    if (kind < 4) {
      line = commands[next() % std::size(commands)];
    } else if (kind < 6) {
      // 509 to 513 bytes, and in a third of the cases 511 more, which makes 1020 to 1024: the line
      // then ends just before, at or just after the end of its first or second piece.
      size_t len = 509 + next() % 5 + (next() % 3 == 0 ? 511 : 0);
      while (line.size() < len) line.push_back(static_cast<char>('a' + next() % 26));
      // With a buffer of 512, byte 511 is the first of the second piece, so a command put there
      // starts a piece without starting a line. The resize below cuts the line back to len: of 513
      // bytes, two are left of the command, which is just enough for the two-byte start.
      if (next() % 2 && len > 511) line.replace(511, 0, commands[next() % std::size(commands)]);
      line.resize(len);
    } else {
      size_t len = next() % 80;
      while (line.size() < len) {
        // Four of twenty values give NUL, CR and the two bytes of the first wanted start, the
        // others the letters e to t. So lone halves of that start are common, and whole ones turn
        // up by chance inside lines, where they must not count. No LF is drawn, so the line ends
        // only where the code below ends it.
        unsigned c = next() % 20;
        line.push_back(c == 0 ? '\0' : c == 1 ? '\r' : c == 2 ? '\x81' : c == 3 ? '\x84' : static_cast<char>('a' + c));
      }
    }
    log += line + (next() % 2 ? "\r\n" : "\n");
  }
  return log;
}

}  // namespace

// What counts is where a piece starts. After 511 letters the command begins the second piece and
// must be found; after 3000 it lies at byte 445 of the sixth piece (5 x 511 = 2555) and is not
// wanted. In the case of 4095 letters the CR is the last byte of a 4096-byte window and the LF the
// first of the next, so the line end has to be recognised across the edge.
TEST(SkipToWanted, EveryKernelAndPathLosesNoWantedPiece) {
  std::string a511(511, 'a');
  struct Case {
    const char* what;
    std::string log;
  } cases[] = {
      {"empty", ""},
      {"one byte", "\x81"},
      {"shorter than one vector", sjis("＞mail")},
      {"a wanted line, then no line end", "x\n" + sjis("＞go wurban")},
      {"a blank line before", "\n" + sjis("＞mail\n")},
      {"NUL bytes", std::string("\0\n\x81\x84\0\n\0\x81\x84\n", 10)},
      {"wanted text where the second piece starts", a511 + sjis("＞mail\n")},
      {"511 bytes, CR LF: one line", std::string(510, 'a') + "\r\n" + sjis("＞mail\r\n")},
      {"511 bytes, LF: a piece and an empty line", a511 + "\n" + sjis("＞mail\n")},
      {"a long last line without line end", std::string(3000, 'b') + sjis("＞mail")},
      {"CR LF across 4096 and 64", std::string(4095, 'c') + "\r\n" + sjis("＞mail\r\n") + std::string(57, 'd') +
                                       "\r\n" + sjis("＞go wurban")},
      {"tricky lines", tricky_log(1, 300000)},
  };
  std::vector<Way> ways = every_way();
  for (const auto& c : cases) {
    std::string path = own_file("skip.log", c.log);
    std::vector<std::string> expected = wanted_pieces(c.log);
    for (const Way& way : ways) {
      bool was_mapped = false;
      EXPECT_EQ(wanted_pieces_skipping(path, way.options, &was_mapped), expected) << c.what << ", " << way.name;
      // An empty file can't be mapped, as mmap takes no length of zero, so there the reader has to
      // fall back to reading even when the mapped path was asked for. Without this check, a
      // mapping that quietly failed would leave the mapped path untested.
      EXPECT_EQ(was_mapped, way.options.path == ReadPath::mapped && !c.log.empty()) << c.what << ", " << way.name;
    }
  }
}

TEST(SkipToWanted, EveryKernelAndPathGivesTheSameDigest) {
  std::vector<Way> ways = every_way();
  for (unsigned seed : {2u, 3u, 4u}) {
    std::string log = tricky_log(seed, 200000);
    std::string path = own_file("digest.log", log);
    DigestTexts expected = digest_line_by_line(log);
    for (const Way& way : ways) {
      DigestTexts t;
      digest::scan_log(path, t, way.options);
      // The three texts are compared one by one, not with same_digest, so that a failure shows
      // which text differs and how.
      EXPECT_EQ(t.mail_text, expected.mail_text) << seed << ", " << way.name;
      EXPECT_EQ(t.weather_text, expected.weather_text) << seed << ", " << way.name;
      EXPECT_EQ(t.access_time, expected.access_time) << seed << ", " << way.name;
    }
  }
}

TEST(SkipToWanted, PipesAreRead) {
  // The shell's printf turns the octal \201\204 into the bytes 81 84, the full-width sign that
  // starts a command; the backslashes are doubled to get past the C++ compiler. A pipe can't be
  // mapped, so the reader has to take the read path though no option asks for it.
  std::FILE* pipe = popen("printf 'a\\n\\201\\204mail\\n'", "r");
  ASSERT_TRUE(pipe);
  textscan::TextReader reader(pipe, kWanted);
  EXPECT_FALSE(reader.mapped());
  textscan::TextLine line;
  reader.skip_to_wanted();
  ASSERT_TRUE(reader.next_line(digest::kScanLogBuffer, line));
  EXPECT_EQ(line.raw, sjis("＞mail"));
  pclose(pipe);
}

// A log that the terminal program still writes, or rewrites, while the
// digest reads it: read() takes over where the mapping no longer holds.
TEST(SkipToWanted, FileThatChangesSizeIsReadOn) {
  // 20007 bytes, five windows of 4096, of which the reader has handed out only the first line when
  // the file grows. The added command lies past the size that the file had when it was opened.
  std::string head = sjis("＞mail\n") + std::string(20000, '\n');
  std::string tail = sjis("＞go wurban\n");
  for (bool helper : {false, true}) {
    std::string path = own_file("growing.log", head);
    ScanOptions o;
    o.window = 4096;
    o.helper = helper;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    textscan::TextReader reader(f, kWanted, o);
    textscan::TextLine line;
    reader.skip_to_wanted();
    ASSERT_TRUE(reader.next_line(512, line));
    EXPECT_EQ(line.raw, sjis("＞mail"));
    std::FILE* w = std::fopen(path.c_str(), "ab");
    std::fwrite(tail.data(), 1, tail.size(), w);
    // Closing w flushes it, so the added bytes are in the file before the reader goes on.
    std::fclose(w);
    reader.skip_to_wanted();
    ASSERT_TRUE(reader.next_line(512, line)) << helper;
    EXPECT_EQ(line.raw, sjis("＞go wurban")) << helper;
    EXPECT_FALSE(reader.next_line(512, line));
    EXPECT_FALSE(reader.changed()) << "a log that grew is read to its new end";
    std::fclose(f);
  }
  // Shortened at a window not yet checked, and inside the one being read;
  // on the read path, after its first read took the whole file. Each is
  // told as a change once the reader is done.
  for (ReadPath path_kind : {ReadPath::mapped, ReadPath::read})
  for (size_t window : {size_t{4096}, size_t{1} << 20})
  for (bool helper : {false, true}) {
    std::string path = own_file("shrinking.log", sjis("＞mail\n") + std::string(20000, '\n') + sjis("＞go\n"));
    ScanOptions o;
    o.path = path_kind;
    o.window = window;
    o.helper = helper;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    textscan::TextReader reader(f, kWanted, o);
    textscan::TextLine line;
    reader.skip_to_wanted();
    ASSERT_TRUE(reader.next_line(512, line));
    // The file had 20012 bytes. With windows of 4096 the new end lies in the third, which the
    // reader still has to reach; with 1 MiB the whole file is one window, already in use. Touching
    // a mapped page wholly past the new end would raise SIGBUS, and the rest of the page that
    // holds the end reads as NUL bytes.
    ASSERT_EQ(truncate(path.c_str(), 10000), 0);
    // No SIGBUS; past the new end there is nothing, or NUL bytes.
    for (;;) {
      reader.skip_to_wanted();
      if (!reader.next_line(512, line)) break;
      // The read path took the whole file before it was shortened.
      if (path_kind == ReadPath::mapped) {
        // text() stops at the first NUL, so both blank lines and NUL bytes from behind the new end
        // give an empty text. The command that stood at the end of the file must not show up any
        // more.
        EXPECT_EQ(line.text(), "") << window << (helper ? " helper" : "");
      }
    }
    EXPECT_TRUE(reader.changed()) << window << (helper ? " helper" : "") << (reader.mapped() ? " mapped" : "");
    std::fclose(f);
  }
}

// A second scan of a log sees it shorter than the first scan read it.
TEST(SkipToWanted, ALogShorterThanAnEarlierReadOfItHasChanged) {
  const std::string log = sjis("＞mail\n") + std::string(5000, '\n');
  const std::string path = own_file("read-before.log", log);
  for (ReadPath way : {ReadPath::mapped, ReadPath::read})
    for (uint64_t before : {uint64_t{0}, uint64_t{log.size()}, uint64_t{log.size() + 1}}) {
      ScanOptions o;
      o.path = way;
      DigestTexts t;
      // Stands for the count that an earlier scan left in log_read. The log has 5007 bytes: 5007
      // read before is no change, 5008 is, since a byte that was there is gone. Zero, as on a
      // first scan, can't exceed any size and so reports nothing.
      t.log_read_before = before;
      std::FILE* f = std::fopen(path.c_str(), "rb");
      digest::scan_log_stream(f, t, o);
      std::fclose(f);
      EXPECT_EQ(t.log_read, log.size());
      EXPECT_EQ(t.log_changed, before > log.size()) << before;
    }
}

TEST(TextReader, NulEndsTheTextOfItsLine) {
  textscan::TextLine line{std::string_view("ab\0cd", 5)};
  EXPECT_EQ(line.text(), "ab");
  // The literal is split after \0 because the digits that follow would otherwise join the escape,
  // giving \034 and a 5. The length of 6 ends before the line feed, so the last line has no line
  // end, and its text still stops at the NUL after "12".
  DigestTexts t = scan_bytes(sjis("＞mail") + std::string("\0x\n", 3) + sjis("　ご利用時間は、") +
                             std::string("12\0" "345\n", 6));
  EXPECT_EQ(t.access_time, "12");
}

// --- Entry and header ---------------------------------------------------

TEST(Tobrin, NoArgumentShowsUsage) {
  RunResult r = run({}, at(3, 5, 9, 7));
  // The usage text goes to standard output, since run has checked that standard error stayed
  // empty.
  EXPECT_EQ(r.code, 255);
  EXPECT_EQ(r.out, "Tobrin Ver 1.1\n" + sjis("ファイル名またはディレクトリ名を指定してください\n"));
}

TEST(Tobrin, LogPathOfADirectoryGetsTheDaysFile) {
  // Month and day, two digits each, are added only when the argument ends in a slash or a
  // backslash; "C:\LOG" and the empty argument come back as they are.
  struct Case {
    const char* arg;
    platform::LocalTime now;
    const char* path;
  } cases[] = {
      {"C:\\LOG\\", at(3, 5, 0, 0), "C:\\LOG\\#0305.log"},
      {"C:\\LOG\\", at(12, 25, 0, 0), "C:\\LOG\\#1225.log"},
      {"C:\\LOG\\", at(1, 1, 0, 0), "C:\\LOG\\#0101.log"},
      {"/var/log/term/", at(11, 9, 0, 0), "/var/log/term/#1109.log"},
      {"C:\\LOG", at(1, 1, 0, 0), "C:\\LOG"},
      {"", at(1, 1, 0, 0), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(digest::make_log_path(c.arg, c.now), c.path) << c.arg;
  // 表 ends in the byte 5C: the last byte alone decides.
  EXPECT_EQ(digest::make_log_path(sjis("表"), at(2, 3, 0, 0)), sjis("表") + "#0203.log");
}

TEST(Tobrin, ReadsTheDaysLogFromADirectory) {
  write_temp_file("#0305.log", crlf_lines({"＞mail", "MAIL>read new", "001 ABC01234", "    題名：hi"}));
  RunResult r = run({temp_dir()}, at(3, 5, 9, 7));
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "3/05 09:07 " + sjis("メールが来ています\n") + "hi --from ABC01234\n");
}

// A log not written yet (today's, in a folder that is there) is no mail; a
// name that stands for nothing, not even a folder to hold it, is a slip.
TEST(Tobrin, LogThatCannotBeOpenedMeansNoMail) {
  // The date matters: temp_dir() alone stands for the day's file in it, here #1231.log, which no
  // test writes. With March 5 it would find the #0305.log of the test above.
  for (std::string arg : {temp_dir() + "x.log", std::string(""), temp_dir(), temp_dir() + "none"}) {
    RunResult r = run({arg}, at(12, 31, 23, 59));
    EXPECT_EQ(r.code, 0) << arg;
    EXPECT_EQ(r.out, "12/31 23:59 " + sjis("メールはありません\n")) << arg;
  }
  const std::string nowhere = temp_dir() + "no/such/x.log";
  const char* argv[] = {"tobrin", nowhere.c_str()};
  platform::StringConsole out, err;
  EXPECT_EQ(digest::run_tobrin(2, argv, at(12, 31, 23, 59), out, err), 255);
  EXPECT_EQ(out.bytes, "");
  EXPECT_EQ(err.bytes, nowhere + sjis("：ファイルもディレクトリもありません\n"));
}

// A folder however it is written: the way a script names its own folder
// ("%~dp0.", "%cd%", "$PWD") reads today's log in it.
TEST(Tobrin, AFolderWrittenAnyWayReadsItsDaysLog) {
  const std::string dir = temp_dir();
  std::filesystem::create_directories(dir + "logs/sub");
  std::filesystem::copy_file(KARVEL_SOURCE_DIR "/examples/capture.log", dir + "logs/#1220.log");
  // "logs/sub/.." can be followed only if sub exists, which is why it was created with the folder.
  // The date below has to match the copied log's name, #1220.log.
  for (std::string arg : {dir + "logs", dir + "logs/", dir + "logs/.", dir + "logs/sub/..", dir + "logs/./"}) {
    RunResult r = run({arg}, at(12, 20, 8, 15));
    EXPECT_EQ(r.code, 1) << arg;
    EXPECT_NE(r.out.find(sjis("メールが来ています")), std::string::npos) << arg;
  }
}

TEST(Tobrin, HeaderCarriesTheUsageTimeAndPrintsTextsUnchanged) {
  // The log's words hold printf directives, which must come out as they went in. Used as a format
  // anywhere, "%%" would shrink to one sign and "%s" or "%n" would take arguments that are not
  // there. The region row keeps two words, so the third is not in the result.
  std::string log = crlf_lines({"＞go wurban", "関東の天気 100% 晴れ", "%s:%d %n", "x", "%%",
                                "＞go", "　ご利用時間は、01時間02分です"});
  RunResult r = run({write_temp_file("a.log", log)}, at(3, 5, 9, 7));
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "3/05 09:07 " + sjis("ｱｸｾｽﾀｲﾑ 01時間02分 メールはありません\n") +
                       sjis("関東の天気 100% - %s:%d:%n \n           降水確率(6H毎):%%\n"));
}

TEST(Tobrin, ExampleLogGivesItsDigest) {
  std::string dir = KARVEL_SOURCE_DIR "/examples/";
  // The expected file begins with the header line, so date and time have to be the ones written in
  // it.
  RunResult r = run({dir + "capture.log"}, at(12, 20, 8, 15));
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, read_file_bytes(dir + "capture.digest"));
}

// --- Scan and mail section ----------------------------------------------

namespace {

// A list row: number, sender at 6-15, mark at 29, subject from 31.
std::string list_row(const char* sender, char mark, const std::string& subject) {
  std::string row = "  12  ";
  // The sender may have ten characters at most: the difference is unsigned, and a longer one would
  // ask for a huge number of blanks and throw.
  row += std::string(sender) + std::string(10 - std::string(sender).size(), ' ');
  row += std::string(13, ' ');
  row += mark;
  row += ' ';
  return row + subject;
}

}  // namespace

TEST(MailSection, DigestLinesFromListsAndReadMails) {
  // Longer than the 39 bytes that a list row's subject keeps, so that the cut can be seen. A
  // subject from a mail that was read is not cut there, as the case of 200 bytes shows.
  std::string s45 = "Subject-of-forty-five-bytes-in-all,-or-so.xyz";
  ASSERT_EQ(s45.size(), 45u);
  // A list row makes a digest line by itself. A mail that was read needs two: the row with its
  // number gives the sender, from the fifth column, and the subject line then writes the entry.
  // For gateway mail the From: line writes it instead, with the last subject seen. So in the case
  // with two mails, "From: z@x" comes before its own subject and is paired with "first", and
  // "late" appears nowhere.
  struct Case {
    const char* what;
    std::string log;
    std::string mail;
  } cases[] = {
      {"list row with B", sjis("＞mail\nMAIL>list\n") + list_row("SENDER0001", 'B', s45) + "\n",
       "B:" + s45.substr(0, 39) + " --from SENDER0001\n"},
      {"lower-case b is no mail", sjis("＞mail\nMAIL>list\n") + list_row("SENDER0001", 'b', s45) + "\n",
       ""},
      {"list subject loses trailing blanks", sjis("＞mail\nMAIL>LIST\n") + list_row("AB", 'B', "hi   ") + "\n",
       "B:hi --from AB        \n"},
      {"list row of blanks only", sjis("＞mail\nMAIL>list\n") + list_row("AB", 'B', "    ") + "\n",
       "B: --from AB        \n"},
      {"rows after MAIL>down are no list rows",
       sjis("＞mail\nMAIL>list\nMAIL>down\n") + list_row("AB", 'B', "x") + "\n", ""},
      {"＞MAIL in capitals starts the section",
       crlf_lines({"＞MAIL", "MAIL>read new", "001 ABC01234  12/19", "    題名：冬の集まり"}),
       sjis("冬の集まり --from ABC01234  \n")},
      {"＞mail with a trailing blank does not",
       crlf_lines({"＞mail ", "MAIL>read new", "001 ABC01234", "    題名：x"}), ""},
      {"gateway mail takes the quoted name",
       crlf_lines({"＞mail", "action:", "002 INET GATE", "    題名：Re: hi", "From: \"Hanako\" <h@x.jp>"}),
       "Re: hi --from Hanako\n"},
      {"gateway mail without quotes takes the value whole",
       crlf_lines({"＞mail", "action:", "002 INET GATE", "    題名：s", "From: h@x.jp (H)"}),
       "s --from h@x.jp (H)\n"},
      {"gateway From: before the subject takes the last subject read",
       crlf_lines({"＞mail", "action:", "1   A", "    題名：first", "action:", "2   INET GATE",
                   "From: z@x", "    題名：late"}),
       "first --from A\nfirst --from z@x\n"},
      {"gateway subject alone appends nothing", crlf_lines({"＞mail", "action:", "2   INET GATE", "    題名：s"}),
       ""},
      {"header row needs a number", crlf_lines({"＞mail", "MAIL>read new", "x   ABC", "    題名：s"}), ""},
      {"short header row gives a short sender", crlf_lines({"＞mail", "action:", " -7 AB", "    題名：s"}),
       "s --from AB\n"},
      {"a line after /post is skipped even MAIL>go",
       crlf_lines({"＞mail", "/POST", "MAIL>go", "action:", "1   A", "    題名：s"}), "s --from A\n"},
      {"MAIL>go ends the section", crlf_lines({"＞mail", "MAIL>go top", "action:", "1   A", "    題名：s"}),
       ""},
      {"no mail without the mail command", crlf_lines({"action:", "1   A", "    題名：s"}), ""},
      {"a subject of 200 bytes is kept whole",
       crlf_lines({"＞mail", "action:", "1   A"}) + sjis("    題名：") + std::string(200, 's') + "\n",
       std::string(200, 's') + " --from A\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(scan_bytes(c.log).mail_text, c.mail) << c.what;
}

TEST(MailSection, SectionEndsOnlyAtMailGo) {
  // Left by another command, the mail section runs to the end of the log, so
  // the later weather command is never seen.
  DigestTexts t = scan_bytes(crlf_lines({"＞mail", "MAIL>bye", "＞go wurban", "関東の天気 東京", "a b c"}));
  EXPECT_EQ(t.weather_text, "");
  // MAIL>go wurban leads straight from the mail section into the weather section. The full-width
  // go command then ends that one, and the mail rows after it lie outside any mail section, so
  // they add nothing.
  t = scan_bytes(crlf_lines({"＞mail", "MAIL>go wurban", "関東の天気 東京", "a b c", "x", "1", "＞go",
                             "action:", "1   A", "    題名：s"}));
  EXPECT_EQ(t.weather_text, sjis("関東の天気 東京 - a:b c\n           降水確率(6H毎):1\n"));
  EXPECT_EQ(t.mail_text, "");
}

TEST(MailSection, UsageTimeComesFromTheLastLineCutToTenBytes) {
  // The later line replaces the earlier one, also from inside the mail section. Ten bytes are
  // kept: "0123456789ABC" loses its last three, and in the log below two digits, two characters,
  // two digits and one character make 2 + 4 + 2 + 2 = 10 bytes of Shift_JIS, so the ending is
  // dropped.
  DigestTexts t = scan_bytes(crlf_lines({"　ご利用時間は、first", "＞mail", "　ご利用時間は、0123456789ABC"}));
  EXPECT_EQ(t.access_time, "0123456789");
  t = scan_bytes(crlf_lines({"　ご利用時間は、00時間12分です"}));
  EXPECT_EQ(t.access_time, sjis("00時間12分"));
}

// --- Weather section ----------------------------------------------------

TEST(WeatherSection, ForecastBlocks) {
  // A block is four rows: the region row, of which two words are kept, the forecast row with up to
  // three words, a row that is passed over, and the row of rain figures. Each row's text is added
  // as soon as it is read, so a log that stops early leaves an unfinished block without a line
  // feed. In the figures leading blanks are dropped, but a tab stays.
  struct Case {
    const char* what;
    std::initializer_list<std::string_view> lines;
    std::string weather;
  } cases[] = {
      {"nationwide row, two blocks, then ＞go",
       {"＞go wurban", "全国の天気 12月", "関東の天気 東京 20日", "晴れ のち 雨", "skip", "   10 20",
        "近畿の天気 大阪", "くもり", "skip", "\t30", "＞GO mail", "関東の天気 x", "a b c"},
       sjis("関東の天気 東京 - 晴れ:のち 雨\n           降水確率(6H毎):10 20\n"
            "近畿の天気 大阪 - くもり: \n           降水確率(6H毎):\t30\n")},
      {"three-character region name is no region",
       {"＞go wurban", "北海道の天気 札幌", "a b c", "x", "1"}, ""},
      {"region row with one word ends the section",
       {"＞go wurban", "関東の天気", "関東の天気 東京", "a b c"}, ""},
      {"region row as last line keeps its text without line feed",
       {"＞go wurban", "関東の天気 東京"}, sjis("関東の天気 東京 - ")},
      {"usage time line is also the row the state expects",
       {"＞go wurban", "関東の天気 東京", "　ご利用時間は、5分 x"}, sjis("関東の天気 東京 - 　ご利用時間は、5分:x \n")},
      {"second visit without blocks empties the text",
       {"＞go wurban", "関東の天気 東京", "a b c", "x", "1", "＞go", "＞go wurban", "＞go"}, ""},
      {"full-width space is no white space",
       {"＞go wurban", "関東の天気　東京 晴れ", "a b c"}, sjis("関東の天気　東京 晴れ - a:b c\n")},
  };
  for (const auto& c : cases) {
    std::string log;
    for (auto l : c.lines) log += sjis(l) + "\r\n";
    EXPECT_EQ(scan_bytes(log).weather_text, c.weather) << c.what;
  }
  EXPECT_EQ(scan_bytes(crlf_lines({"＞go wurban", "関東の天気 東京", "a b c", "x", "1", "＞go",
                                   "　ご利用時間は、x"})).access_time, "x");
}

TEST(WeatherSection, LongWordsAndManyForecastsAreKeptWhole) {
  std::string log = sjis("＞go wurban\n");
  std::string expected;
  for (int i = 0; i < 20; ++i) {
    // The region row comes to 10 + 1 + 100 = 111 bytes, still within the 127 that the weather
    // buffer holds; a word much longer would be cut into pieces and change the expected text.
    std::string word(100, static_cast<char>('a' + i));
    log += sjis("関東の天気 ") + word + "\n" + word + "\nx\n1\n";
    expected += sjis("関東の天気 ") + word + " - " + word + ": \n" + sjis("           降水確率(6H毎):1\n");
  }
  EXPECT_EQ(scan_bytes(log).weather_text, expected);
}

// --- Bad input ----------------------------------------------------------

TEST(Tobrin, BadInputGivesADigest) {
  std::string binary;
  // 131 is odd, so each run of 256 steps gives all byte values once, among them NUL, LF and the
  // lead bytes of two-byte characters; 4096 bytes hold sixteen such runs.
  for (int i = 0; i < 4096; ++i) binary.push_back(static_cast<char>((i * 131) & 0xff));
  // The others are a line of 3 MiB without an end, a list row of 1 MiB, a subject and a region row
  // that break off after the first byte of a two-byte character, and a log of NUL bytes and CRs.
  std::string cases[] = {
      binary,
      std::string(3 << 20, 'x'),
      sjis("＞mail\nMAIL>list\n") + std::string(1 << 20, 'B'),
      sjis("＞mail\naction:\n1   A\n    題名：") + "\x81",
      sjis("＞go wurban\n関東の天気 ") + "\x81",
      std::string("\0\0\0\n\r\r\r", 7),
  };
  for (const auto& log : cases) {
    RunResult r = run({write_temp_file("bad.log", log)}, at(1, 2, 3, 4));
    // What such a log yields is left open; required are an ordinary exit code, a header and,
    // through run, an empty standard error.
    EXPECT_TRUE(r.code == 0 || r.code == 1);
    EXPECT_TRUE(r.out.starts_with("1/02 03:04 "));
  }
}

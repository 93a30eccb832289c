// The log digest: reads one capture log and prints its mails and forecasts.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "textscan/text_reader.h"
#include "platform/ascii_compare.h"
#include "platform/console_out.h"
#include "platform/local_time.h"

namespace digest {

// How much mail text is handed out at a time, at most.
inline constexpr size_t kMailOutPart = size_t{64} << 10;

// Filled while the log is scanned, printed once at the end. Kept whole
// unless bounds are set: the program bounds them, so that its memory does
// not grow with the log.
struct DigestTexts {
  std::string mail_text;     // one digest line per mail, each ended by "\n"
  std::string weather_text;  // the forecasts of the last weather section
  std::string access_time;   // usage time from the last usage time line, at most 10 bytes
  // Past its bound a text keeps no further line, and says that it left some out.
  size_t mail_bound = SIZE_MAX;
  size_t weather_bound = SIZE_MAX;
  bool mail_left_out = false;
  bool weather_left_out = false;
  // When set, the mail text is handed to it in parts of mail_out_part bytes
  // or a line more as it grows, in order, instead of being kept whole.
  std::function<void(std::string_view)> mail_out;
  size_t mail_out_part = kMailOutPart;
  // Mail arrived: a mail line was kept, handed out or left out.
  bool has_mail() const { return mail_seen || mail_left_out; }
  bool mail_seen = false;
  // The log as the scan found it: the bytes it read, and whether the file
  // was shortened while it was read (then the texts may contradict each
  // other). A scan that reads the log again sets log_read_before to what the
  // first one read: a log shorter than that has changed too.
  uint64_t log_read = 0;
  uint64_t log_read_before = 0;
  bool log_changed = false;
};

// The program's bounds: some 60,000 mail lines at most (fewer where the
// platform holds less text, platform::held_text_bound), and far more
// forecasts than one weather report holds. A log read twice (a file on a
// disk) loses no mail line; from a pipe the lines past the bound are left out.
inline constexpr size_t kMailTextBound = size_t{4} << 20;
inline constexpr size_t kWeatherTextBound = size_t{64} << 10;

// Line buffer sizes of the three scanners; they decide where long lines break.
inline constexpr size_t kScanLogBuffer = 512;
inline constexpr size_t kMailBuffer = 256;
inline constexpr size_t kWeatherBuffer = 128;

// Whole program run; returns the exit code (1 mail, 0 none, 2 the digest
// could not be written or the log changed while it was read, 255 no
// argument). Messages about the run go to err.
int run_tobrin(int argc, const char* const* argv, const platform::LocalTime& now, platform::ConsoleOut& out,
               platform::ConsoleOut& err);

// The log path: the argument, with the day's file name appended when it ends
// in a backslash (or, on this platform, a slash).
std::string make_log_path(std::string_view argument, const platform::LocalTime& now);

// The log opened for reading; nullptr when it cannot be read (it is missing,
// or a device or a folder, which would never end or never begin).
std::FILE* open_log(const std::string& path);
// options choose how the log is read and scanned; the digest is the same for each.
void scan_log(const std::string& path, DigestTexts& texts, const textscan::ScanOptions& options = {});
// The scan of a log already open for reading.
void scan_log_stream(std::FILE* file, DigestTexts& texts, const textscan::ScanOptions& options = {});
void scan_mail_section(textscan::TextReader& log, DigestTexts& texts);
void scan_weather_section(textscan::TextReader& log, DigestTexts& texts);

// Line tests shared by the scanners.
using platform::is_c_space;  // white space as "%d" and "%s" skip it
bool line_is(std::string_view text, std::string_view key);            // whole line, ASCII any case
bool line_begins(std::string_view text, std::string_view key);        // prefix, ASCII any case
bool line_begins_exact(std::string_view text, std::string_view key);  // prefix, byte for byte
bool begins_with_number(std::string_view text);                       // as "%d" would read one
// Sets access_time when text is a usage time line; true when it was one.
bool take_usage_time(std::string_view text, DigestTexts& texts);

}  // namespace digest

#include <cstdio>

#include "digest/digest.h"
#include "digest/texts.h"
#include "platform/input_file.h"

namespace digest {

namespace {

// Every line the scan looks at begins with a full-width character, and the
// rest is screen text of no interest. The commands' letters compare in any
// case, so only the full-width sign before them narrows the search.
textscan::WantedStarts scan_log_lines() {
  return {{std::string(texts::kGoWeather, 2), std::string(texts::kEnterMail, 2), std::string(texts::kUsageTime, 4)},
          kScanLogBuffer};
}

}  // namespace

std::FILE* open_log(const std::string& path) {
  return path.empty() ? nullptr : platform::open_input_file(path, platform::InputFiles::regular_or_pipe);
}

void scan_log(const std::string& path, DigestTexts& texts, const textscan::ScanOptions& options) {
  std::FILE* file = open_log(path);
  if (!file) return;
  scan_log_stream(file, texts, options);
  std::fclose(file);
}

void scan_log_stream(std::FILE* file, DigestTexts& texts, const textscan::ScanOptions& options) {
  textscan::TextReader log(file, scan_log_lines(), options);
  textscan::TextLine line;
  for (;;) {
    log.skip_to_wanted();
    if (!log.next_line(kScanLogBuffer, line)) break;
    std::string_view text = line.text();
    if (line_is(text, texts::kGoWeather)) {
      scan_weather_section(log, texts);
    } else if (line_is(text, texts::kEnterMail)) {
      scan_mail_section(log, texts);
    } else {
      take_usage_time(text, texts);
    }
  }
  texts.log_read = log.bytes_read();
  texts.log_changed = log.changed(texts.log_read_before);
}

}  // namespace digest

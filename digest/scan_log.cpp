#include <cstdio>

#include "digest/digest.h"
#include "digest/texts.h"

namespace digest {

void scan_log(const std::string& path, DigestTexts& texts) {
  std::FILE* file = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
  if (!file) return;
  scan_log_stream(file, texts);
  std::fclose(file);
}

void scan_log_stream(std::FILE* file, DigestTexts& texts) {
  platform::TextReader log(file);
  platform::TextLine line;
  // Every line the scan looks at starts with a full-width character whose
  // lead byte is 81; the rest is screen text of no interest.
  for (;;) {
    log.skip_lines_not_starting_with('\x81', kScanLogBuffer);
    if (!log.next_line(kScanLogBuffer, line)) break;
    std::string_view text = line.raw;
    if (text.empty() || static_cast<unsigned char>(text[0]) != 0x81) continue;
    text = line.text();
    if (line_is(text, texts::kGoWeather)) {
      scan_weather_section(log, texts);
    } else if (line_is(text, texts::kEnterMail)) {
      scan_mail_section(log, texts);
    } else {
      take_usage_time(text, texts);
    }
  }
}

}  // namespace digest

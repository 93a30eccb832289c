// scan_log as it read before any line was skipped: every line read, in the
// scanners' buffers. The digest of each kernel and path must equal this one.
#pragma once
#include <cstdio>
#include <string>

#include "digest/digest.h"
#include "digest/texts.h"

inline digest::DigestTexts digest_line_by_line(std::FILE* file) {
  digest::DigestTexts texts;
  textscan::TextReader log(file);
  textscan::TextLine line;
  while (log.next_line(digest::kScanLogBuffer, line)) {
    std::string_view text = line.text();
    if (digest::line_is(text, digest::texts::kGoWeather)) {
      digest::scan_weather_section(log, texts);
    } else if (digest::line_is(text, digest::texts::kEnterMail)) {
      digest::scan_mail_section(log, texts);
    } else {
      digest::take_usage_time(text, texts);
    }
  }
  return texts;
}

inline bool same_digest(const digest::DigestTexts& a, const digest::DigestTexts& b) {
  return a.mail_text == b.mail_text && a.weather_text == b.weather_text && a.access_time == b.access_time;
}

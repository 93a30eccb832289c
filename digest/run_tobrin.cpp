#include <cstdio>
#include <string_view>

#include "digest/digest.h"
#include "digest/texts.h"

namespace digest {

std::string make_log_path(std::string_view argument, const platform::LocalTime& now) {
  std::string path(argument);
  // The last byte alone decides, even when it is the second byte of a
  // double-byte character, as on the original system.
  if (!path.empty() && (path.back() == '\\' || path.back() == '/')) {
    char name[32];
    std::snprintf(name, sizeof name, "#%02d%02d.log", now.month, now.day);
    path += name;
  }
  return path;
}

namespace {

// --help and --version answer only as the whole command line, so that any
// other argument stays a log path.
bool shows_information(int argc, const char* const* argv, platform::ConsoleOut& out) {
  if (argc != 2) return false;
  const std::string_view option = argv[1];
  if (option == "--help") {
    out.text(texts::kHelp);
  } else if (option == "--version") {
    out.text("tobrin " KARVEL_VERSION "\n");
    out.text(texts::kBanner);
  } else {
    return false;
  }
  out.flush();
  return true;
}

}  // namespace

int run_tobrin(int argc, const char* const* argv, const platform::LocalTime& now,
               platform::ConsoleOut& out) {
  if (shows_information(argc, argv, out)) return 0;
  if (argc < 2) {
    out.text(texts::kBanner);
    out.text(texts::kAskForPath);
    out.flush();
    return 255;
  }
  DigestTexts texts;
  scan_log(make_log_path(argv[1], now), texts);

  char stamp[48];
  std::snprintf(stamp, sizeof stamp, "%d/%02d %02d:%02d ", now.month, now.day, now.hour, now.minute);
  out.text(stamp);
  if (!texts.access_time.empty()) {
    out.text(texts::kAccessTimeLabel);
    out.text(texts.access_time);
    out.text(" ");
  }
  out.text(texts.mail_text.empty() ? texts::kNoMail : texts::kMailArrived);
  out.text(texts.weather_text);
  out.text(texts.mail_text);
  out.flush();
  return texts.mail_text.empty() ? 0 : 1;
}

}  // namespace digest

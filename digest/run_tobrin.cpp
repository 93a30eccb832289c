#include <algorithm>
#include <cstdio>
#include <string_view>

#include "digest/digest.h"
#include "digest/texts.h"
#include "platform/input_file.h"

namespace digest {

std::string make_log_path(std::string_view argument, const platform::LocalTime& now) {
  std::string path(argument);
  char name[32];
  std::snprintf(name, sizeof name, "#%02d%02d.log", now.month, now.day);
  // The last byte alone decides, even when it is the second byte of a
  // double-byte character, as on the original system.
  if (!path.empty() && (path.back() == '\\' || path.back() == '/')) return path + name;
  // A folder written as a script's own folder often is ("%~dp0.", "%cd%",
  // "$PWD", "logs/.."): its log, not a log of the folder's name that can
  // never be read.
  if (platform::path_kind(path) == platform::PathKind::kFolder) return platform::name_in_folder(path, name);
  return path;
}

namespace {

// Neither a file nor a folder, and no folder that a log of that name could
// be written into: a slip of the caller's, not a log not yet written.
bool names_nothing(const std::string& path) {
  return platform::path_kind(path) == platform::PathKind::kNothing &&
         platform::path_kind(platform::folder_of_name(path)) != platform::PathKind::kFolder;
}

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

// code, once all of the output is written; 2 when it could not be, or when
// the log changed while it was read. Standard output is what failed: the
// message goes beside it.
int written(platform::ConsoleOut& out, platform::ConsoleOut& err, int code, bool log_changed = false) {
  out.flush();
  if (out.failed()) {
    err.text(texts::kWriteFailed);
    code = 2;
  }
  if (log_changed) {
    err.text(texts::kLogChanged);
    code = 2;
  }
  err.flush();
  return code;
}

// The mail lines of the whole log, scanned again from its start and handed
// to out as they come, in parts of at most about held bytes, so that none
// is left out and none is kept long. The forecasts were printed already:
// none is kept. False when the log is no longer what the first scan read
// (first_read bytes).
bool print_every_mail_line(std::FILE* log, uint64_t first_read, size_t held, platform::ConsoleOut& out) {
  DigestTexts again;
  again.weather_bound = 0;
  again.log_read_before = first_read;
  again.mail_out = [&out](std::string_view part) { out.text(part); };
  again.mail_out_part = std::min(kMailOutPart, held);
  scan_log_stream(log, again);
  out.text(again.mail_text);
  return !again.log_changed;
}

}  // namespace

int run_tobrin(int argc, const char* const* argv, const platform::LocalTime& now, platform::ConsoleOut& out,
               platform::ConsoleOut& err) {
  if (shows_information(argc, argv, out)) return written(out, err, 0);
  if (argc < 2) {
    out.text(texts::kBanner);
    out.text(texts::kAskForPath);
    out.flush();
    return 255;
  }
  // The header comes first and needs the whole log: the texts are held
  // within bounds while it is read, and a log read to its end can be read
  // again for the mail lines that did not fit. The platform says how much
  // mail text it can hold.
  const size_t mail_bound = std::min(kMailTextBound, platform::held_text_bound());
  DigestTexts texts;
  texts.mail_bound = mail_bound;
  texts.weather_bound = kWeatherTextBound;
  const std::string log_path = make_log_path(argv[1], now);
  if (names_nothing(log_path)) {
    err.raw(argv[1]);
    err.text(texts::kNoSuchPath);
    err.flush();
    return 255;
  }
  std::FILE* log = open_log(log_path);
  if (log) scan_log_stream(log, texts);
  if (texts.log_changed) {
    // Its header could say that mail arrived while no mail line follows:
    // no digest at all.
    std::fclose(log);
    return written(out, err, 2, true);
  }

  char stamp[48];
  std::snprintf(stamp, sizeof stamp, "%d/%02d %02d:%02d ", now.month, now.day, now.hour, now.minute);
  out.text(stamp);
  if (!texts.access_time.empty()) {
    out.text(texts::kAccessTimeLabel);
    out.text(texts.access_time);
    out.text(" ");
  }
  out.text(texts.has_mail() ? texts::kMailArrived : texts::kNoMail);
  out.text(texts.weather_text);
  const bool every_mail =
      texts.mail_left_out && platform::is_regular_file(log) && std::fseek(log, 0, SEEK_SET) == 0;
  bool changed = false;
  if (every_mail) {
    std::string().swap(texts.mail_text);  // the lines come again
    std::string().swap(texts.weather_text);
    changed = !print_every_mail_line(log, texts.log_read, mail_bound, out);
  } else {
    out.text(texts.mail_text);
  }
  if (log) std::fclose(log);
  if (!changed && (texts.weather_left_out || (texts.mail_left_out && !every_mail))) err.text(texts::kPartLeftOut);
  return written(out, err, texts.has_mail() ? 1 : 0, changed);
}

}  // namespace digest

// The POSIX half of console output: iconv for the conversion, the locale's
// character set for the terminal.
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <iconv.h>
#include <langinfo.h>
#include <unistd.h>

#include "platform/console_out.h"
#include "platform/cp932_unicode.h"

namespace platform {

namespace {

// Turns Shift-JIS text into the terminal's character set and picks that set from the environment.
// StdoutConsole records a charset only when its stream is a terminal whose charset is not
// Shift-JIS. Cp932Converter uses a table for UTF-8 and an iconv descriptor, held until
// destruction, for other charsets.
iconv_t as_iconv(void* cd) { return static_cast<iconv_t>(cd); }

}  // namespace

Cp932Converter::Cp932Converter(const char* target_charset) : by_table_(is_utf8_charset(target_charset)) {
  keeps_codes_ = by_table_;
  if (by_table_) return;
  iconv_t cd = iconv_open(target_charset, "CP932");
  // If iconv_open fails, cd_ stays unset and convert_run passes the bytes through unconverted.
  if (cd != reinterpret_cast<iconv_t>(-1)) cd_ = cd;
}

Cp932Converter::~Cp932Converter() {
  if (cd_) iconv_close(as_iconv(cd_));
}

void Cp932Converter::convert_run(std::string_view run, bool final_run, std::string& out) {
  if (run.empty()) return;
  if (by_table_) return convert_run_by_table(run, final_run, out);
  if (!cd_) {
    out.append(run);
    return;
  }
  char* in = const_cast<char*>(run.data());
  size_t in_left = run.size();
  char chunk[1024];
  while (in_left > 0) {
    char* o = chunk;
    size_t o_left = sizeof chunk;
    size_t r = iconv(as_iconv(cd_), &in, &in_left, &o, &o_left);
    out.append(chunk, static_cast<size_t>(o - chunk));
    if (r != static_cast<size_t>(-1)) break;
    // The chunk is full, but iconv has moved in and in_left past what it converted, so the next
    // round resumes there.
    if (errno == E2BIG) continue;
    if (errno == EINVAL && !final_run) {
      // A character cut off at the end of a run that is not the last is kept, not replaced.
      pending_.assign(in, in_left);
      break;
    }
    // EILSEQ, or a lead byte that the text ends on: one placeholder, go on.
    out.push_back(kPlaceholder);
    ++in;
    --in_left;
  }
  iconv(as_iconv(cd_), nullptr, nullptr, nullptr, nullptr);
}

void StdoutConsole::emit(bool) {
  send(buffer_);
  buffer_.clear();
}

StdoutConsole::StdoutConsole(std::FILE* stream) : out_(stream) {
  if (!isatty(fileno(stream))) return;
  std::string codeset = locale_charset();
  if (is_sjis_charset(codeset)) return;
  wanted_charset_ = codeset;
}

std::string locale_charset() {
  for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* v = std::getenv(var);
    if (!v || !*v) continue;
    std::string_view value(v);
    size_t dot = value.find('.');
    if (dot != std::string_view::npos) {
      std::string_view codeset = value.substr(dot + 1);
      // Drops a modifier: UTF-8@x gives UTF-8; without an @, find returns npos and substr keeps
      // everything.
      codeset = codeset.substr(0, codeset.find('@'));
      if (is_utf8_charset(codeset)) return "UTF-8";
    }
    break;  // the first one set decides; it is not plainly UTF-8
  }
  // A program starts in the C locale, and nl_langinfo would report that locale's charset, not the
  // user's.
  std::setlocale(LC_CTYPE, "");
  const char* cs = nl_langinfo(CODESET);
  return cs && *cs ? cs : "UTF-8";
}

}  // namespace platform

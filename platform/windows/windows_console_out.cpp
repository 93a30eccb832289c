// The Windows half of console output: the system's own code page tables for
// the conversion, the console's output code page for the target.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <io.h>
#include <string>

#include "platform/console_out.h"
#include "platform/sjis_class.h"
#include "platform/windows/windows_text.h"

namespace platform {

namespace {

constexpr UINT kCp932 = 932;

// "UTF-8" and "CP<n>" name a code page here; anything else is unknown.
UINT code_page_of(const char* charset) {
  std::string n;
  for (const char* c = charset; *c; ++c)
    if (*c != '-' && *c != '_') n.push_back(static_cast<char>(*c >= 'a' && *c <= 'z' ? *c - 32 : *c));
  if (n == "UTF8") return CP_UTF8;
  if (n.size() > 2 && n.compare(0, 2, "CP") == 0) {
    UINT cp = static_cast<UINT>(std::strtoul(n.c_str() + 2, nullptr, 10));
    if (cp != 0 && IsValidCodePage(cp)) return cp;
  }
  return 0;
}

// What MultiByteToWideChar hands back for bytes that CP932 does not define
// (0x80, 0xA0, 0xFD-0xFF become C1 controls or private-use characters).
bool is_unmapped(wchar_t w) { return (w >= 0x80 && w <= 0x9f) || (w >= 0xe000 && w <= 0xf8ff); }

// One CP932 character (one or two bytes) to UTF-16, or false.
bool to_utf16(const char* bytes, int n, wchar_t& out) {
  wchar_t w[2];
  if (MultiByteToWideChar(kCp932, MB_ERR_INVALID_CHARS, bytes, n, w, 2) != 1 || is_unmapped(w[0])) return false;
  out = w[0];
  return true;
}

void append_in(UINT cp, const std::wstring& w, std::string& out) {
  if (w.empty()) return;
  int n = WideCharToMultiByte(cp, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return;
  size_t at = out.size();
  out.resize(at + static_cast<size_t>(n));
  WideCharToMultiByte(cp, 0, w.data(), static_cast<int>(w.size()), out.data() + at, n, nullptr, nullptr);
}

}  // namespace

Cp932Converter::Cp932Converter(const char* target_charset) {
  UINT cp = code_page_of(target_charset);
  if (cp != 0) cd_ = new UINT(cp);
  keeps_codes_ = cp == CP_UTF8;
}

Cp932Converter::~Cp932Converter() { delete static_cast<UINT*>(cd_); }

void Cp932Converter::convert_run(std::string_view run, bool final_run, std::string& out) {
  if (run.empty()) return;
  if (!cd_) {
    out.append(run);
    return;
  }
  std::wstring w;
  size_t i = 0;
  while (i < run.size()) {
    unsigned char b = static_cast<unsigned char>(run[i]);
    int n = is_sjis_first_byte(b) ? 2 : 1;
    if (n == 2 && i + 1 == run.size() && !final_run) {
      pending_.assign(run.substr(i));
      break;
    }
    if (codes_ && (n == 1 || i + 1 < run.size())) {
      const auto code = static_cast<uint16_t>(n == 2 ? b << 8 | static_cast<unsigned char>(run[i + 1]) : b);
      if (const ClusterCodes::Entry* e = codes_->find(code)) {
        w += wide_from(e->utf8, CP_UTF8);
        i += static_cast<size_t>(n);
        continue;
      }
    }
    wchar_t c;
    if (n == 2 && i + 1 < run.size() && to_utf16(run.data() + i, 2, c)) {
      w.push_back(c);
      i += 2;
    } else if (n == 1 && to_utf16(run.data() + i, 1, c)) {
      w.push_back(c);
      ++i;
    } else {
      w.push_back(static_cast<wchar_t>(kPlaceholder));  // one byte at a time, as iconv does
      ++i;
    }
  }
  append_in(*static_cast<UINT*>(cd_), w, out);
}

// A console gets wide characters, so that the text shows right whatever its
// code page (the byte path garbles 932 and 65001 under wine): the text is
// made UTF-8 on its way to the buffer and UTF-16 at the end. Into a pipe or
// a file the bytes go as they stand.
StdoutConsole::StdoutConsole(std::FILE* stream) : out_(stream) {
  HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode;
  if (h == INVALID_HANDLE_VALUE || !GetConsoleMode(h, &mode)) return;
  wide_console_ = h;
  wanted_charset_ = "UTF-8";
}

namespace {

// Where the buffer ends with a whole character: a UTF-8 sequence cut by the
// end waits for its other bytes.
size_t whole_characters(std::string_view utf8) {
  size_t i = utf8.size();
  for (size_t back = 0; back < 4 && i > 0; ++back) {
    auto b = static_cast<unsigned char>(utf8[--i]);
    if ((b & 0xc0) == 0x80) continue;
    size_t length = b >= 0xf0 ? 4 : b >= 0xe0 ? 3 : b >= 0xc0 ? 2 : 1;
    return utf8.size() - i >= length ? utf8.size() : i;
  }
  return utf8.size();
}

}  // namespace

void StdoutConsole::emit(bool all) {
  if (!wide_console_) {
    send(buffer_);
    buffer_.clear();
    return;
  }
  size_t end = all ? buffer_.size() : whole_characters(buffer_);
  std::wstring w = wide_from(std::string_view(buffer_).substr(0, end), CP_UTF8);
  std::fflush(out_);
  for (size_t done = 0; done < w.size();) {
    DWORD written = 0;
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(w.size() - done, 1 << 14));
    if (!WriteConsoleW(static_cast<HANDLE>(wide_console_), w.data() + done, chunk, &written, nullptr) || !written) {
      failed_ = true;
      break;
    }
    done += written;
  }
  buffer_.erase(0, end);
}

}  // namespace platform

// The Windows half of console output: the system's own code page tables for
// the conversion, the console's output code page for the target.
#include <windows.h>

#include <cstdio>
#include <io.h>
#include <string>

#include "platform/console_out.h"
#include "platform/sjis_class.h"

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

// A console shows text in its output code page: Shift-JIS text as it stands
// for code page 932, converted for any other. Into a pipe or a file the bytes
// go as they stand.
StdoutConsole::StdoutConsole(std::FILE* stream) : out_(stream) {
  HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode;
  if (h == INVALID_HANDLE_VALUE || !GetConsoleMode(h, &mode)) return;
  UINT cp = GetConsoleOutputCP();
  if (cp == kCp932 || cp == 0) return;
  converter_ = new Cp932Converter(("CP" + std::to_string(cp)).c_str());
  if (!converter_->ok()) {
    delete converter_;
    converter_ = nullptr;
  }
}

}  // namespace platform

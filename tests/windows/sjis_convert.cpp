// The fixtures' conversions through the system's code page tables.
#include <windows.h>

#include <stdexcept>

#include "platform/sjis_class.h"
#include "tests/sjis_helper.h"

namespace {

// Converts test text between UTF-8 and CP932 with UTF-16 in the middle. widen and narrow each call
// the system twice, first for the length and then to fill a string of that size; empty input or a
// failed first call gives an empty string. sjis throws when a character has no CP932 form, while
// utf8 goes on past bad bytes.
std::wstring widen(UINT cp, std::string_view s, DWORD flags) {
  int n = MultiByteToWideChar(cp, flags, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(cp, flags, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

std::string narrow(UINT cp, const std::wstring& w, BOOL* lossy) {
  // For CP_UTF8 the call fails if given this pointer or flag. For 932 the flag keeps a similar
  // letter from being substituted without lossy being set.
  BOOL* used = cp == CP_UTF8 ? nullptr : lossy;
  DWORD flags = cp == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  int n = WideCharToMultiByte(cp, flags, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, used);
  std::string s(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(cp, flags, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, used);
  return s;
}

}  // namespace

std::string sjis(std::string_view utf8) {
  BOOL lossy = FALSE;
  std::string out = narrow(932, widen(CP_UTF8, utf8, 0), &lossy);
  if (lossy) throw std::runtime_error("fixture has no CP932 form");
  return out;
}

// A cut or broken character shows as '?'.
std::string utf8(std::string_view cp932) {
  std::wstring w;
  for (size_t i = 0; i < cp932.size();) {
    unsigned char b = static_cast<unsigned char>(cp932[i]);
    // A first byte takes the next one along: 0x82 0xa0 is one step of 2, but a final 0x82 is
    // converted alone.
    size_t n = platform::is_sjis_first_byte(b) && i + 1 < cp932.size() ? 2 : 1;
    std::wstring c = widen(932, cp932.substr(i, n), MB_ERR_INVALID_CHARS);
    w += c.size() == 1 ? c : L"?";
    i += n;
  }
  return narrow(CP_UTF8, w, nullptr);
}

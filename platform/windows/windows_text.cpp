/*
 * Converts text between UTF-16 and a given code page, asking Windows first for the length and then
 * for the converted text. Empty input and a failed conversion both give an empty string.
 */
#include "platform/windows/windows_text.h"

#include <windows.h>

namespace platform {

std::wstring wide_from(std::string_view bytes, unsigned code_page) {
  // Windows takes a length of zero as an error, so empty input never reaches the call.
  if (bytes.empty()) return {};
  int n = MultiByteToWideChar(code_page, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(code_page, 0, bytes.data(), static_cast<int>(bytes.size()), w.data(), n);
  return w;
}

std::string bytes_from(std::wstring_view wide, unsigned code_page) {
  if (wide.empty()) return {};
  int n = WideCharToMultiByte(code_page, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                              nullptr);
  std::string s(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0)
    WideCharToMultiByte(code_page, 0, wide.data(), static_cast<int>(wide.size()), s.data(), n, nullptr, nullptr);
  return s;
}

std::wstring wide_name(std::string_view name, NameText form) {
  // Only kShiftJis selects 932; any other form is read as UTF-8.
  return wide_from(name, form == NameText::kShiftJis ? 932u : static_cast<unsigned>(CP_UTF8));
}

}  // namespace platform

// Standard input and output as plain text, and the writes beside the exit
// code, on Windows: the same services as on POSIX, by the Win32 calls that
// match them.
#include <windows.h>

#include <io.h>
#include <string>

#include "platform/answer_lines.h"
#include "platform/windows/windows_platform.h"
#include "platform/windows/windows_text.h"

namespace platform {

namespace {

std::wstring wide(const std::string& s, UINT code_page) {
  int n = MultiByteToWideChar(code_page, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(code_page, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

// What a person types at a console in another code page, in Shift-JIS.
std::string console_text_to_cp932(const std::string& s) {
  UINT cp = GetConsoleCP();
  if (cp == 932 || cp == 0) return s;
  std::wstring w = wide(s, cp);
  int n = WideCharToMultiByte(932, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, "?", nullptr);
  std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(932, 0, w.data(), static_cast<int>(w.size()), out.data(), n, "?", nullptr);
  return out;
}

}  // namespace

// A console is waited on for the timeout; a pipe or a file is read as it
// comes, its lines being there already or soon.
Platform::LineRead WindowsPlatform::read_input_line(std::string& line, int timeout_ms) {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  const bool console = GetFileType(in) == FILE_TYPE_CHAR;
  for (;;) {
    if (take_answer_line(input_pending_, input_ended_, line)) {
      if (console) line = console_text_to_cp932(line);
      return LineRead::kLine;
    }
    if (input_ended_) return LineRead::kEnd;
    if (console && WaitForSingleObject(in, timeout_ms < 0 ? INFINITE : static_cast<DWORD>(timeout_ms)) ==
                       WAIT_TIMEOUT)
      return LineRead::kTimeout;
    char buf[4096];
    DWORD got = 0;
    if (!ReadFile(in, buf, sizeof buf, &got, nullptr) || got == 0) {
      input_ended_ = true;
      continue;
    }
    // Ctrl-Z at the start of a console line is the end of input.
    if (console && got >= 1 && buf[0] == 0x1a) {
      input_ended_ = true;
      continue;
    }
    append_answer_bytes(input_pending_, std::string_view(buf, got));
  }
}

bool WindowsPlatform::input_echoes() {
  return GetFileType(GetStdHandle(STD_INPUT_HANDLE)) == FILE_TYPE_CHAR &&
         GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) == FILE_TYPE_CHAR;
}

bool WindowsPlatform::descriptor_writable(int fd) {
  return fd >= 0 && _get_osfhandle(fd) != reinterpret_cast<intptr_t>(INVALID_HANDLE_VALUE);
}

bool WindowsPlatform::write_descriptor(int fd, std::string_view bytes) {
  return _write(fd, bytes.data(), static_cast<unsigned>(bytes.size())) == static_cast<int>(bytes.size());
}

// On the console the bytes would show as the console's code page reads them:
// the line goes to it as text, the line end as the console's.
bool WindowsPlatform::write_text_descriptor(int fd, std::string_view text, bool utf8) {
  const intptr_t handle = fd >= 0 ? _get_osfhandle(fd) : -1;
  DWORD mode;
  if (handle == -1 || !GetConsoleMode(reinterpret_cast<HANDLE>(handle), &mode)) return write_descriptor(fd, text);
  std::wstring wide = wide_from(text, utf8 ? 65001 : 932);
  if (!wide.empty() && wide.back() == L'\n') wide.insert(wide.size() - 1, 1, L'\r');
  DWORD written = 0;
  return WriteConsoleW(reinterpret_cast<HANDLE>(handle), wide.data(), static_cast<DWORD>(wide.size()), &written,
                       nullptr) &&
         written == wide.size();
}

// FILE_APPEND_DATA alone makes every write land at the end in one step.
bool WindowsPlatform::append_to_file(const std::string& path, std::string_view bytes) {
  HANDLE h = CreateFileW(wide_name(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
  return CloseHandle(h) && ok;
}

}  // namespace platform

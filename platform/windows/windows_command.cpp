#include "platform/windows/windows_command.h"

#include <windows.h>

#include <vector>

namespace platform {

namespace {

std::wstring from_cp932(const std::string& s) {
  int n = MultiByteToWideChar(932, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(932, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

std::wstring command_interpreter() {
  wchar_t buf[MAX_PATH];
  DWORD n = GetEnvironmentVariableW(L"ComSpec", buf, MAX_PATH);
  return n > 0 && n < MAX_PATH ? std::wstring(buf, n) : std::wstring(L"cmd.exe");
}

}  // namespace

void run_command_interpreter(const std::string& command_line) {
  std::wstring interpreter = command_interpreter();
  std::wstring line = L"\"" + interpreter + L"\" /c " + from_cp932(command_line);
  std::vector<wchar_t> mutable_line(line.begin(), line.end());
  mutable_line.push_back(L'\0');
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(interpreter.c_str(), mutable_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si,
                      &pi))
    return;  // as system() with no interpreter: nothing is shown
  WaitForSingleObject(pi.hProcess, INFINITE);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
}

}  // namespace platform

/*
 * Looks up the interpreter afresh for each command, starts it as a child process and blocks until
 * it exits, without reading its exit code.
 */
#include "platform/windows/windows_command.h"

#include <windows.h>

#include <vector>

#include "platform/windows/windows_text.h"

namespace platform {

namespace {

std::wstring command_interpreter() {
  wchar_t buf[MAX_PATH];
  DWORD n = GetEnvironmentVariableW(L"ComSpec", buf, MAX_PATH);
  // The call gives 0 when ComSpec is unset and the needed size when the buffer is too small; both
  // fall back to cmd.exe.
  return n > 0 && n < MAX_PATH ? std::wstring(buf, n) : std::wstring(L"cmd.exe");
}

}  // namespace

void run_command_interpreter(const std::string& command_line, NameText form) {
  std::wstring interpreter = command_interpreter();
  std::wstring line = L"\"" + interpreter + L"\" /c " + wide_name(command_line, form);
  // CreateProcessW may write into its command line, so it gets a mutable copy.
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

// Test helper started in the background of the launcher's console: on each
// request it writes the console window's cells, read from the buffer itself,
// so that a test sees what the console holds rather than what wine's terminal
// backend made of it. Requests are files in the working folder:
//   dump.req  -> dump.txt (one "T <utf8>" and one "A <attr hex...>" line a row)
//   quit.req  -> ends the helper
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

bool exists(const wchar_t* name) { return GetFileAttributesW(name) != INVALID_FILE_ATTRIBUTES; }

std::string utf8_of(const std::wstring& w) {
  int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}

void dump(HANDLE out) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(out, &info)) return;
  SHORT cols = static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left + 1);
  SHORT rows = static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1);
  std::vector<CHAR_INFO> cells(static_cast<size_t>(cols * rows));
  SMALL_RECT area = info.srWindow;
  if (!ReadConsoleOutputW(out, cells.data(), COORD{cols, rows}, COORD{0, 0}, &area)) return;
  std::string text;
  for (SHORT r = 0; r < rows; ++r) {
    std::wstring row;
    std::string attrs;
    for (SHORT c = 0; c < cols; ++c) {
      const CHAR_INFO& ci = cells[static_cast<size_t>(r * cols + c)];
      row.push_back(ci.Char.UnicodeChar ? ci.Char.UnicodeChar : L' ');
      char hex[8];
      std::snprintf(hex, sizeof hex, " %04x", ci.Attributes);
      attrs += hex;
    }
    text += "T " + utf8_of(row) + "\nA" + attrs + "\n";
  }
  FILE* f = _wfopen(L"dump.tmp", L"wb");
  if (!f) return;
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  MoveFileExW(L"dump.tmp", L"dump.txt", MOVEFILE_REPLACE_EXISTING);
}

}  // namespace

int main() {
  HANDLE out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
  for (int waited = 0; waited < 180000 && !exists(L"quit.req"); waited += 10) {
    if (exists(L"dump.req")) {
      dump(out);
      DeleteFileW(L"dump.req");
    }
    Sleep(10);
  }
  return 0;
}

// Test helper started in the background of the launcher's console: on each
// request it writes the console window's cells, read from the buffer itself,
// so that a test sees what the console holds rather than what wine's terminal
// backend made of it. Requests are files in the working folder:
//   dump.req  -> dump.txt (one "T <utf8>" and one "A <attr hex...>" line a row,
//                then "M <hex>", the input mode)
//   input.req -> its lines as console input records, then the file is gone:
//                "click COL ROW" (a press and a release of the left button),
//                "wheel STEPS COL ROW" (+ away from the user), "size COLS ROWS"
//                (the buffer and the window take that size, and its event),
//                "mode FLAGS" (the input mode, in decimal);
//                wine's terminal backend reports neither mouse nor size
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

void dump(HANDLE in, HANDLE out) {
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
  DWORD mode = 0;
  if (GetConsoleMode(in, &mode)) {
    char m[32];
    std::snprintf(m, sizeof m, "M %lx\n", static_cast<unsigned long>(mode));
    text += m;
  }
  FILE* f = _wfopen(L"dump.tmp", L"wb");
  if (!f) return;
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  MoveFileExW(L"dump.tmp", L"dump.txt", MOVEFILE_REPLACE_EXISTING);
}

void send_records(HANDLE in, HANDLE out) {
  FILE* f = _wfopen(L"input.req", L"rb");
  if (!f) return;
  std::vector<INPUT_RECORD> records;
  char line[128];
  while (std::fgets(line, sizeof line, f)) {
    int a = 0, b = 0, c = 0;
    INPUT_RECORD r{};
    if (std::sscanf(line, "click %d %d", &a, &b) == 2) {
      r.EventType = MOUSE_EVENT;
      r.Event.MouseEvent.dwMousePosition = COORD{static_cast<SHORT>(a), static_cast<SHORT>(b)};
      r.Event.MouseEvent.dwButtonState = FROM_LEFT_1ST_BUTTON_PRESSED;
      records.push_back(r);
      r.Event.MouseEvent.dwButtonState = 0;
      records.push_back(r);
    } else if (std::sscanf(line, "wheel %d %d %d", &a, &b, &c) == 3) {
      r.EventType = MOUSE_EVENT;
      r.Event.MouseEvent.dwMousePosition = COORD{static_cast<SHORT>(b), static_cast<SHORT>(c)};
      r.Event.MouseEvent.dwButtonState = static_cast<DWORD>(static_cast<WORD>(a * 120)) << 16;
      r.Event.MouseEvent.dwEventFlags = MOUSE_WHEELED;
      records.push_back(r);
    } else if (std::sscanf(line, "mode %d", &a) == 1) {
      SetConsoleMode(in, static_cast<DWORD>(a));
    } else if (std::sscanf(line, "size %d %d", &a, &b) == 2) {
      COORD size{static_cast<SHORT>(a), static_cast<SHORT>(b)};
      SMALL_RECT window{0, 0, static_cast<SHORT>(a - 1), static_cast<SHORT>(b - 1)};
      // Growing: the buffer first; shrinking: the window first.
      SetConsoleWindowInfo(out, TRUE, &window);
      SetConsoleScreenBufferSize(out, size);
      SetConsoleWindowInfo(out, TRUE, &window);
      r.EventType = WINDOW_BUFFER_SIZE_EVENT;
      r.Event.WindowBufferSizeEvent.dwSize = size;
      records.push_back(r);
    }
  }
  std::fclose(f);
  DWORD written;
  if (!records.empty()) WriteConsoleInputW(in, records.data(), static_cast<DWORD>(records.size()), &written);
  DeleteFileW(L"input.req");
}

}  // namespace

int main() {
  HANDLE out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
  HANDLE in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, 0, nullptr);
  for (int waited = 0; waited < 180000 && !exists(L"quit.req"); waited += 10) {
    if (exists(L"input.req")) send_records(in, out);
    if (exists(L"dump.req")) {
      dump(in, out);
      DeleteFileW(L"dump.req");
    }
    Sleep(10);
  }
  return 0;
}

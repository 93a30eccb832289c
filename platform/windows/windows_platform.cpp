#include "platform/windows/windows_platform.h"

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/windows/windows_command.h"
#include "platform/windows/windows_console_control.h"
#include "platform/windows/windows_text.h"

namespace platform {

namespace {

long long now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int from_bcd(uint8_t b) { return (b >> 4) * 10 + (b & 0x0f); }

// wine's console differs from Windows' in two ways the screen works around.
bool running_under_wine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

HANDLE open_console_handle(const wchar_t* name) {
  HANDLE h = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  return h == INVALID_HANDLE_VALUE ? nullptr : h;
}

}  // namespace

// Messages: standard output as ever; while the screen is up the screen is
// written first, so a message follows what it speaks of. A file name from
// the command line (UTF-8 here) shows on a console as typed; into a file or
// a pipe it goes in the system's code page, as the C runtime's own argv did.
class WindowsPlatform::Console : public ConsoleOut {
 public:
  explicit Console(WindowsPlatform& p, std::FILE* stream = stdout) : p_(p), out_(stream) {}
  void text(std::string_view cp932) override {
    p_.flush(false);  // a message appears where the cursor is parked
    out_.text(cp932);
  }
  void raw(std::string_view utf8) override {
    p_.flush(false);
    out_.raw(out_.wide() ? std::string(utf8) : bytes_from(wide_from(utf8, CP_UTF8), CP_ACP));
  }
  void flush() override { out_.flush(); }
  void use_cluster_codes(const ClusterCodes* codes) override { out_.use_cluster_codes(codes); }

 private:
  WindowsPlatform& p_;
  StdoutConsole out_;
};

WindowsPlatform::WindowsPlatform(std::string record_dir)
    : wine_(running_under_wine()), record_dir_(std::move(record_dir)),
      wake_timer_(record_dir_.empty() ? "" : record_dir_ + "wake-timer.txt") {
  console_ = std::make_unique<Console>(*this);
  error_console_ = std::make_unique<Console>(*this, stderr);
}

void WindowsPlatform::take_display_switches(const DisplaySwitches& switches) {
  mouse_ = switches.mouse;
  no_color_ = switches.no_color;
  ambiguous_ = switches.ambiguous;
  if (screen_) screen_->set_no_color(no_color_);
}

WindowsPlatform::~WindowsPlatform() {
  restore();
  if (in_) CloseHandle(in_);
  if (out_) CloseHandle(out_);
}

ConsoleOut& WindowsPlatform::console() { return *console_; }
ConsoleOut* WindowsPlatform::error_console() { return error_console_.get(); }

bool WindowsPlatform::open_console() {
  if (!in_) in_ = open_console_handle(L"CONIN$");
  if (!out_) out_ = open_console_handle(L"CONOUT$");
  return in_ && out_;
}

void WindowsPlatform::get_screen_size(int16_t& cols, int16_t& rows) {
  cols = 80;
  rows = 25;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (open_console() && GetConsoleScreenBufferInfo(out_, &info)) {
    left_ = info.srWindow.Left;
    top_ = info.srWindow.Top;
    cols = static_cast<int16_t>(info.srWindow.Right - info.srWindow.Left + 1);
    rows = static_cast<int16_t>(info.srWindow.Bottom - info.srWindow.Top + 1);
  }
  // A console of another size: its cells are all unknown, and the repaint
  // that follows writes every one.
  if (screen_ && (cols != cols_ || rows != rows_)) {
    screen_->resize(cols, rows);
    shown_cursor_col_ = shown_cursor_row_ = -1;
  }
  cols_ = cols;
  rows_ = rows;
}

void WindowsPlatform::start_screen() {
  if (screen_started_) return;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!open_console() || !GetConsoleScreenBufferInfo(out_, &info))
    throw RunEnded(0, "karvel: no console: CONOUT$ cannot be opened");
  install_console_control();
  screen_ = std::make_unique<WindowsConsoleScreen>(cols_, rows_, wine_);
  screen_->set_no_color(no_color_);
  screen_->set_choice_attr(choice_attr_);
  screen_->set_cluster_codes(codes_);
  enter_modes();
  screen_started_ = true;
  // The user knows better than the probe; a probe made for the files counts.
  screen_->set_ambiguous_wide(ambiguous_ >= 0 ? ambiguous_ == 1 : probe_ambiguous_width());
}

// The console shows any Unicode text: the files' clusters get codes, and
// their ambiguous width is what the console does, found out now, before the
// files are read (a console answers at once).
void WindowsPlatform::use_cluster_codes(ClusterCodes& codes) {
  if (!open_console()) return;
  if (ambiguous_ < 0) {
    int16_t cols, rows;
    get_screen_size(cols, rows);  // the probe's place: the window's last row
    ambiguous_ = probe_ambiguous_width() ? 1 : 0;
  }
  codes.enable(ambiguous_ == 1 ? ClusterCodes::Ambiguous::kWide : ClusterCodes::Ambiguous::kNarrow);
  codes_ = &codes;
  if (screen_) screen_->set_cluster_codes(codes_);
  console_->use_cluster_codes(codes_);
  error_console_->use_cluster_codes(codes_);
}

void WindowsPlatform::forget_cluster_codes() {
  if (!codes_) return;
  codes_ = nullptr;
  if (screen_) screen_->set_cluster_codes(nullptr);
  console_->use_cluster_codes(nullptr);
  error_console_->use_cluster_codes(nullptr);
}

void WindowsPlatform::set_choice_attr(uint8_t attr) {
  choice_attr_ = attr;
  if (screen_) screen_->set_choice_attr(attr);
}

void WindowsPlatform::enter_modes() {
  DWORD saved_input;
  if (GetConsoleMode(in_, &saved_input)) {
    // Ctrl-C as a key, no line editing, no echo; keys as key events; size
    // changes as events. Quick edit takes every click for a selection, so
    // it is off while the mouse is the menu's; ENABLE_EXTENDED_FLAGS makes
    // the console take that bit, on the way in and on the way back.
    DWORD raw = saved_input & ~static_cast<DWORD>(ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                                                  ENABLE_VIRTUAL_TERMINAL_INPUT);
    raw |= ENABLE_WINDOW_INPUT;
    if (mouse_) raw = (raw & ~static_cast<DWORD>(ENABLE_QUICK_EDIT_MODE)) | ENABLE_MOUSE_INPUT | ENABLE_EXTENDED_FLAGS;
    SetConsoleMode(in_, raw);
    const DWORD back = mouse_ ? saved_input | ENABLE_EXTENDED_FLAGS : saved_input;
    undo_.push_back([this, back] { SetConsoleMode(in_, back); });
  }
  CONSOLE_CURSOR_INFO cursor;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleCursorInfo(out_, &cursor) && GetConsoleScreenBufferInfo(out_, &info)) {
    WORD colours = info.wAttributes;
    undo_.push_back([this, cursor, colours] {
      SetConsoleCursorInfo(out_, &cursor);
      SetConsoleTextAttribute(out_, colours);
    });
  }
}

void WindowsPlatform::leave_modes() {
  while (!undo_.empty()) {
    auto undo = std::move(undo_.back());
    undo_.pop_back();
    undo();
  }
  cursor_hidden_ = false;  // the cursor as it was found
}

void WindowsPlatform::restore() {
  if (!screen_started_) return;
  flush(false);
  leave_modes();
  screen_started_ = false;
}

// Whether the console's font draws box-drawing characters two cells wide:
// write one on the last row and see how far the cursor went; the cells are
// put back as they were.
bool WindowsPlatform::probe_ambiguous_width() {
  COORD at{static_cast<SHORT>(left_), static_cast<SHORT>(top_ + rows_ - 1)};
  CHAR_INFO saved[2];
  COORD size{2, 1}, origin{0, 0};
  SMALL_RECT area{at.X, at.Y, static_cast<SHORT>(at.X + 1), at.Y};
  bool have_saved = ReadConsoleOutputW(out_, saved, size, origin, &area);
  CONSOLE_SCREEN_BUFFER_INFO before, after;
  GetConsoleScreenBufferInfo(out_, &before);
  SetConsoleCursorPosition(out_, at);
  DWORD written;
  WriteConsoleW(out_, L"\x2500", 1, &written, nullptr);
  const bool wide = GetConsoleScreenBufferInfo(out_, &after) && after.dwCursorPosition.X - at.X >= 2;
  area = {at.X, at.Y, static_cast<SHORT>(at.X + 1), at.Y};
  if (have_saved) WriteConsoleOutputW(out_, saved, size, origin, &area);
  SetConsoleCursorPosition(out_, before.dwCursorPosition);
  return wide;
}

// A cluster as text at its place, in its colours, without wrapping (a
// cluster in the last cell must not scroll the buffer); the cells the
// console left over get the screen's fillers.
void WindowsPlatform::write_cluster(const ConsoleWrite& w) {
  const COORD at{static_cast<SHORT>(left_ + w.col), static_cast<SHORT>(top_ + w.row)};
  CONSOLE_SCREEN_BUFFER_INFO before;
  const bool known = GetConsoleScreenBufferInfo(out_, &before);
  DWORD mode = 0;
  const bool moded = GetConsoleMode(out_, &mode);
  if (moded) SetConsoleMode(out_, mode & ~static_cast<DWORD>(ENABLE_WRAP_AT_EOL_OUTPUT));
  SetConsoleCursorPosition(out_, at);
  SetConsoleTextAttribute(out_, w.cells[0].attr);
  DWORD written = 0;
  WriteConsoleW(out_, w.text.data(), static_cast<DWORD>(w.text.size()), &written, nullptr);
  CONSOLE_SCREEN_BUFFER_INFO after;
  int taken = static_cast<int>(w.cells.size());
  if (GetConsoleScreenBufferInfo(out_, &after) && after.dwCursorPosition.Y == at.Y)
    taken = after.dwCursorPosition.X - at.X;
  if (taken >= 0 && taken < static_cast<int>(w.cells.size())) {
    std::vector<CHAR_INFO> rest;
    for (size_t i = static_cast<size_t>(taken); i < w.cells.size(); ++i) {
      CHAR_INFO ci;
      ci.Char.UnicodeChar = w.cells[i].ch;
      ci.Attributes = w.cells[i].attr;
      rest.push_back(ci);
    }
    COORD size{static_cast<SHORT>(rest.size()), 1}, origin{0, 0};
    SMALL_RECT area{static_cast<SHORT>(at.X + taken), at.Y, static_cast<SHORT>(at.X + w.cells.size() - 1), at.Y};
    WriteConsoleOutputW(out_, rest.data(), size, origin, &area);
  }
  if (moded) SetConsoleMode(out_, mode);
  if (known) SetConsoleTextAttribute(out_, before.wAttributes);
  shown_cursor_col_ = shown_cursor_row_ = -1;  // the text moved it
}

void WindowsPlatform::set_cursor(int col, int row) {
  start_screen();
  screen_->set_cursor(col, row);
}

void WindowsPlatform::set_waiting_cursor(int col, int row, bool visible) {
  start_screen();
  waiting_col_ = col < 0 ? -1 : col;
  waiting_row_ = col < 0 ? -1 : row;
  hide_while_waiting_ = !visible;
}

void WindowsPlatform::put_attr_text(int col, int row, const char* text, size_t length, uint8_t attr) {
  start_screen();
  screen_->put(col, row, text, length, attr);
}

void WindowsPlatform::put_row_text(int row, const char* text, size_t length, size_t from, size_t count, uint8_t attr) {
  start_screen();
  screen_->put_row_text(row, text, length, from, count, attr);
}

void WindowsPlatform::erase_screen() {
  start_screen();
  screen_->erase();
  // A window larger than the grid: the launcher never draws past it, but
  // what was there before must go too.
  const int kept_cols = cols_ < kMaxGridCols ? cols_ : kMaxGridCols;
  const int kept_rows = rows_ < kMaxGridRows ? rows_ : kMaxGridRows;
  if (kept_cols == cols_ && kept_rows == rows_) return;
  for (int row = 0; row < rows_; ++row) {
    const int from = row < kept_rows ? kept_cols : 0;
    if (from >= cols_) continue;
    const COORD at{static_cast<SHORT>(left_ + from), static_cast<SHORT>(top_ + row)};
    const auto count = static_cast<DWORD>(cols_ - from);
    DWORD done = 0;
    FillConsoleOutputCharacterW(out_, L' ', count, at, &done);
    FillConsoleOutputAttribute(out_, 0x07, count, at, &done);
  }
}

void WindowsPlatform::flush_screen() { flush(true); }

void WindowsPlatform::flush(bool waiting) {
  if (!screen_started_) return;
  std::vector<CHAR_INFO> row;
  for (const ConsoleWrite& w : screen_->take_writes()) {
    if (!w.text.empty()) {
      write_cluster(w);
      continue;
    }
    row.resize(w.cells.size());
    for (size_t i = 0; i < w.cells.size(); ++i) {
      row[i].Char.UnicodeChar = w.cells[i].ch;
      row[i].Attributes = w.cells[i].attr;
    }
    COORD size{static_cast<SHORT>(row.size()), 1}, origin{0, 0};
    SMALL_RECT area{static_cast<SHORT>(left_ + w.col), static_cast<SHORT>(top_ + w.row),
                    static_cast<SHORT>(left_ + w.col + static_cast<int>(row.size()) - 1),
                    static_cast<SHORT>(top_ + w.row)};
    WriteConsoleOutputW(out_, row.data(), size, origin, &area);
  }
  const bool elsewhere = waiting && waiting_col_ >= 0;
  int col = elsewhere ? waiting_col_ : screen_->cursor_col(), row_no = elsewhere ? waiting_row_ : screen_->cursor_row();
  const bool hide = waiting && hide_while_waiting_;
  CONSOLE_CURSOR_INFO cursor;
  if (hide != cursor_hidden_ && GetConsoleCursorInfo(out_, &cursor)) {
    cursor.bVisible = hide ? FALSE : TRUE;
    SetConsoleCursorInfo(out_, &cursor);
    cursor_hidden_ = hide;
  }
  if ((col != shown_cursor_col_ || row_no != shown_cursor_row_) && col >= 0 && row_no >= 0 && col < cols_ &&
      row_no < rows_) {
    SetConsoleCursorPosition(out_, COORD{static_cast<SHORT>(left_ + col), static_cast<SHORT>(top_ + row_no)});
    shown_cursor_col_ = col;
    shown_cursor_row_ = row_no;
  }
}

void WindowsPlatform::check_console_control() {
  uint32_t ev = pending_console_control();
  if (ev != 0) throw RunEnded(static_cast<int>(ev), "karvel: ended by the console");
}

void WindowsPlatform::pump(int timeout_ms) {
  check_console_control();
  HANDLE waits[2] = {in_, console_control_event()};
  DWORD r = WaitForMultipleObjects(waits[1] ? 2 : 1, waits, FALSE, timeout_ms < 0 ? INFINITE : timeout_ms);
  check_console_control();
  if (take_console_ctrl_c()) keys_.push_back(0x03);
  if (r == WAIT_TIMEOUT || r == WAIT_OBJECT_0 + 1) return;
  if (r == WAIT_FAILED) throw RunEnded(0, "karvel: the console went away");
  DWORD count = 0;
  if (!GetNumberOfConsoleInputEvents(in_, &count)) throw RunEnded(0, "karvel: the console went away");
  if (count == 0) return;
  INPUT_RECORD records[64];
  DWORD got = 0;
  if (!ReadConsoleInputW(in_, records, count < 64 ? count : 64, &got))
    throw RunEnded(0, "karvel: the console went away");
  for (DWORD i = 0; i < got; ++i) take_record(&records[i]);
}

// Keys, size changes and the mouse; focus and menu events answer nothing.
void WindowsPlatform::take_record(const void* input_record) {
  const INPUT_RECORD& r = *static_cast<const INPUT_RECORD*>(input_record);
  if (r.EventType == KEY_EVENT) {
    const KEY_EVENT_RECORD& k = r.Event.KeyEvent;
    keys_in_.translate({k.bKeyDown != 0, k.wVirtualKeyCode, k.uChar.UnicodeChar, k.dwControlKeyState, k.wRepeatCount},
                       keys_);
  } else if (r.EventType == WINDOW_BUFFER_SIZE_EVENT) {
    screen_changed_ = true;  // the window's size is read again by the repaint
  } else if (r.EventType == MOUSE_EVENT && mouse_) {
    const MOUSE_EVENT_RECORD& m = r.Event.MouseEvent;
    // Reported in the buffer's coordinates; the screen is the window.
    InputEvent e = mouse_in_.translate(
        {m.dwMousePosition.X - left_, m.dwMousePosition.Y - top_, m.dwButtonState, m.dwEventFlags});
    if (e.kind != InputEvent::Kind::kNone && e.col >= 0 && e.row >= 0 && e.col < cols_ && e.row < rows_)
      events_.push_back({keys_taken_ + keys_.size(), e});
  }
}

bool WindowsPlatform::event_first() const {
  return screen_changed_ || (!events_.empty() && events_.front().after_keys <= keys_taken_);
}

InputEvent WindowsPlatform::take_event() {
  if (!screen_started_) return {};
  if (screen_changed_) {
    screen_changed_ = false;
    return {InputEvent::Kind::kScreenChanged};
  }
  if (!event_first()) return {};
  InputEvent e = events_.front().event;
  events_.pop_front();
  return e;
}

void WindowsPlatform::forget_screen() {
  if (!screen_started_) return;
  screen_->forget();
  shown_cursor_col_ = shown_cursor_row_ = -1;
}

void WindowsPlatform::drop_typed_keys() {
  start_screen();
  do {
    keys_.clear();
    events_.clear();
    pump(0);
  } while (!keys_.empty() || !events_.empty());
}

bool WindowsPlatform::key_waiting() {
  start_screen();
  if (keys_.empty() && !event_first()) pump(0);
  return !keys_.empty() && !event_first();
}

uint8_t WindowsPlatform::read_key_byte() {
  start_screen();
  flush_screen();
  while (keys_.empty()) pump(-1);
  while (!events_.empty() && events_.front().after_keys <= keys_taken_) events_.pop_front();
  uint8_t b = keys_.front();
  keys_.pop_front();
  ++keys_taken_;
  return b;
}

// A test sends its keys only once the run waits for them: keys typed
// before then are drained unread.
void WindowsPlatform::note_key_wait() {
  if (key_wait_noted_ || record_dir_.empty()) return;
  key_wait_noted_ = true;
  if (std::FILE* f = std::fopen((record_dir_ + "key-wait.txt").c_str(), "w")) std::fclose(f);
}

bool WindowsPlatform::wait_for_key(int timeout_ms) {
  start_screen();
  flush_screen();
  note_key_wait();
  long long deadline = now_ms() + timeout_ms;
  while (keys_.empty() && events_.empty() && !screen_changed_) {
    long long left = deadline - now_ms();
    if (left <= 0) break;
    pump(static_cast<int>(left));
  }
  return !keys_.empty() || !events_.empty() || screen_changed_;
}

void WindowsPlatform::set_wake_alarm(uint8_t hour_bcd, uint8_t minute_bcd, uint8_t second_bcd) {
  wake_timer_.arm(from_bcd(hour_bcd), from_bcd(minute_bcd), from_bcd(second_bcd));
}

// The command runs with the console in its normal mode; what it writes is
// the console's content afterwards.
void WindowsPlatform::run_command(const std::string& command_line, NameText form) {
  start_screen();
  flush(false);
  leave_modes();
  run_command_interpreter(command_line, form);
  take_console_ctrl_c();  // the command's, not a key for the menu
  enter_modes();
  screen_->forget();
  shown_cursor_col_ = shown_cursor_row_ = -1;
  check_console_control();
}

}  // namespace platform

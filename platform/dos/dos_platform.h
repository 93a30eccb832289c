// The launcher's platform on DOS: the PC text display written directly (its
// DOS/V shadow buffer where there is one), keys from the keyboard BIOS, the
// DOS clock, the real-time clock's alarm, and the command interpreter.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/cell_grid.h"
#include "platform/console_out.h"
#include "platform/platform.h"

namespace platform {

class DosPlatform : public Platform {
 public:
  DosPlatform();
  ~DosPlatform() override;
  DosPlatform(const DosPlatform&) = delete;
  DosPlatform& operator=(const DosPlatform&) = delete;

  void get_screen_size(int16_t& cols, int16_t& rows) override;
  void set_cursor(int col, int row) override;
  void put_attr_text(int col, int row, const char* text, size_t length, uint8_t attr) override;
  void put_row_text(int row, const char* text, size_t length, size_t from, size_t count, uint8_t attr) override;
  void erase_screen() override;
  void flush_screen() override;
  void forget_screen() override;
  bool key_waiting() override;
  uint8_t read_key_byte() override;
  bool wait_for_key(int timeout_ms) override;
  LocalTime local_time() override;
  void set_wake_alarm(uint8_t hour_bcd, uint8_t minute_bcd, uint8_t second_bcd) override;
  void run_command(const std::string& command_line, NameText form) override;
  ConsoleOut& console() override { return out_; }
  ConsoleOut* error_console() override { return &error_out_; }
  // MORE, which pages a report through a pipe, starts a line at CR LF only.
  const char* report_line_end() override { return "\r\n"; }

  // What the screen shows goes out; Ctrl-C and Ctrl-Break get their old
  // handlers back. Also done by the destructor and on every way out.
  void restore();

 private:
  void read_screen_back();
  void compose_row(int row, uint8_t* out);
  void idle();

  int cols_ = 80, rows_ = 25;
  uint32_t buffer_ = 0xb8000;  // the text buffer's linear address
  bool shadow_ = false;        // DOS/V: the buffer is shown after a refresh call
  uint16_t buffer_segment_ = 0xb800, buffer_offset_ = 0;
  uint8_t page_ = 0;             // the display page shown
  bool enhanced_keys_ = true;    // INT 16h 10h/11h; an old keyboard BIOS has only 00h/01h
  CellGrid grid_{80, 25};
  std::vector<ScreenChar> composed_;
  std::vector<uint8_t> shown_;  // what the buffer holds: character and attribute bytes
  bool all_dirty_ = true;
  int cursor_col_ = -1, cursor_row_ = -1;
  int shown_cursor_col_ = -1, shown_cursor_row_ = -1;
  int pending_byte_ = -1;  // the scan code after a 00
  StdoutConsole out_;
  StdoutConsole error_out_{stderr};
};

}  // namespace platform

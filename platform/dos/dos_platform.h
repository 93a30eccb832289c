// The launcher's platform on DOS: the PC text display written directly (its
// DOS/V shadow buffer where there is one), keys from the keyboard BIOS, the
// DOS clock, the real-time clock's alarm, and the command interpreter.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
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
  void set_waiting_cursor(int col, int row, bool visible) override;
  void put_attr_text(int col, int row, const char* text, size_t length, uint8_t attr) override;
  void put_row_text(int row, const char* text, size_t length, size_t from, size_t count, uint8_t attr) override;
  void erase_screen() override;
  void flush_screen() override;
  void forget_screen() override;
  void set_choice_attr(uint8_t attr) override { choice_attr_ = attr; }
  void set_command_attr(uint8_t attr) override { command_attr_ = attr; }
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
  // dos_plain_io.cpp: standard input and output through DOS handles, text
  // written with CR LF line ends.
  LineRead read_input_line(std::string& line, int timeout_ms) override;
  bool input_echoes() override;
  bool descriptor_writable(int fd) override;
  bool write_descriptor(int fd, std::string_view bytes) override;
  bool append_to_file(const std::string& path, std::string_view bytes) override;

  // NO_COLOR: the choice shows in reverse video, every other cell plain.
  void take_display_switches(const DisplaySwitches& switches) override { no_color_ = switches.no_color; }

  // What the screen shows goes out; Ctrl-C and Ctrl-Break get their old
  // handlers back. Also done by the destructor and on every way out.
  void restore();

 private:
  void read_screen_back();
  void compose_row(int row, uint8_t* out);
  void idle();
  void show_cursor(int col, int row);
  void leave_cursor();
  void give_command_attr();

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
  int waiting_col_ = -1, waiting_row_ = -1;  // set_waiting_cursor's place, -1: set_cursor's
  bool hide_while_waiting_ = false;
  bool cursor_hidden_ = false;  // the BIOS cursor shape is off now
  bool no_color_ = false;
  int choice_attr_ = -1;
  uint8_t command_attr_ = 0x07;  // what a command's text shows in
  int pending_byte_ = -1;  // the scan code after a 00
  std::string input_pending_;  // standard input read past the line handed out
  bool input_ended_ = false;
  StdoutConsole out_;
  StdoutConsole error_out_{stderr};
};

}  // namespace platform

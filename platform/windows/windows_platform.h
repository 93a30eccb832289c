// The real platform on Windows: the console (CONIN$ / CONOUT$) for screen and
// keys, the local clock, a waitable timer for the wake alarm, the command
// interpreter for commands.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/run_ended.h"
#include "platform/windows/windows_console_screen.h"
#include "platform/windows/windows_keys.h"
#include "platform/windows/windows_mouse.h"
#include "platform/windows/windows_wake_timer.h"

namespace platform {

class WindowsPlatform : public Platform {
 public:
  // record_dir: where a test build notes the wake time it armed
  // (wake-timer.txt) and that the first key is awaited (key-wait.txt);
  // empty for none.
  explicit WindowsPlatform(std::string record_dir = "");
  ~WindowsPlatform() override;

  void get_screen_size(int16_t& cols, int16_t& rows) override;
  void set_cursor(int col, int row) override;
  void set_waiting_cursor(int col, int row, bool visible) override;
  void put_attr_text(int col, int row, const char* text, size_t length, uint8_t attr) override;
  void put_row_text(int row, const char* text, size_t length, size_t from, size_t count, uint8_t attr) override;
  void erase_screen() override;
  void set_choice_attr(uint8_t attr) override;
  void use_cluster_codes(ClusterCodes& codes) override;
  void forget_cluster_codes() override;
  void take_display_switches(const DisplaySwitches& switches) override;
  void flush_screen() override;
  void forget_screen() override;
  bool key_waiting() override;
  uint8_t read_key_byte() override;
  bool wait_for_key(int timeout_ms) override;
  void drop_typed_keys() override;
  InputEvent take_event() override;
  LocalTime local_time() override { return read_local_time(); }
  LocalTime local_time_after(int seconds) override { return read_local_time_after(seconds); }
  void set_wake_alarm(uint8_t hour_bcd, uint8_t minute_bcd, uint8_t second_bcd) override;
  void run_command(const std::string& command_line, NameText form) override;
  ConsoleOut& console() override;
  ConsoleOut* error_console() override;
  LineRead read_input_line(std::string& line, int timeout_ms) override;  // windows_plain_io.cpp
  bool input_echoes() override;
  bool descriptor_writable(int fd) override;
  bool write_descriptor(int fd, std::string_view bytes) override;
  bool write_text_descriptor(int fd, std::string_view text, bool utf8) override;
  const char* text_line_end() const override { return "\r\n"; }  // as every text file written here
  bool append_to_file(const std::string& path, std::string_view bytes) override;

  // Every way out: input mode, cursor and colours as they were.
  void restore();

 private:
  class Console;
  bool open_console();
  void start_screen();  // the console from the first drawing on
  void enter_modes();
  void leave_modes();
  // Whether the console draws characters of ambiguous width two cells wide.
  bool probe_ambiguous_width();
  void write_cluster(const ConsoleWrite& w);
  // Reads the console's input within timeout_ms (-1: until something);
  // throws RunEnded when the console fails or the run is to end.
  void pump(int timeout_ms);
  void check_console_control();
  void note_key_wait();
  // The cells and the cursor to the console: waiting, the cursor where the
  // program waits for a key; otherwise at set_cursor's place and shown.
  void flush(bool waiting);
  void take_record(const void* input_record);  // one INPUT_RECORD
  bool event_first() const;

  void* in_ = nullptr;   // CONIN$
  void* out_ = nullptr;  // CONOUT$
  bool wine_ = false;
  bool screen_started_ = false;
  int left_ = 0, top_ = 0;  // the window's place in the screen buffer
  int cols_ = 80, rows_ = 25;
  int shown_cursor_col_ = -1, shown_cursor_row_ = -1;
  int waiting_col_ = -1, waiting_row_ = -1;  // where the cursor waits for a key; -1: at its place
  bool hide_while_waiting_ = false;
  bool cursor_hidden_ = false;  // the console's cursor was last hidden
  std::unique_ptr<WindowsConsoleScreen> screen_;
  ConsoleKeyTranslator keys_in_;
  std::deque<uint8_t> keys_;
  size_t keys_taken_ = 0;  // key bytes read so far: the place of an event among them
  struct QueuedEvent {
    size_t after_keys;  // stands before the key byte of this number
    InputEvent event;
  };
  std::deque<QueuedEvent> events_;  // clicks and wheel turns in their place among the keys
  bool screen_changed_ = false;     // the console's size changed: repaint at the next pass
  bool mouse_ = true;               // KARVEL_MOUSE=off leaves the mouse to the console (quick edit)
  bool no_color_ = false;           // NO_COLOR: only the choice stands out
  int ambiguous_ = -1;              // KARVEL_AMBIGUOUS: 0 narrow, 1 wide, -1 probe the console
  uint8_t choice_attr_ = 0x70;      // the selection bar's, which alone stands out without colours
  ClusterCodes* codes_ = nullptr;   // the run's, while it lasts
  ConsoleMouseTranslator mouse_in_;
  std::vector<std::function<void()>> undo_;  // reversals of the mode changes, last first
  std::string record_dir_;
  bool key_wait_noted_ = false;
  WakeTimer wake_timer_;
  std::unique_ptr<Console> console_;
  std::unique_ptr<Console> error_console_;
  std::string input_pending_;  // standard input read past the last line taken
  bool input_ended_ = false;
};

}  // namespace platform

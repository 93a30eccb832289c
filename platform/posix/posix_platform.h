// The real platform: the controlling terminal (/dev/tty) for screen and
// keys, the local clock, the RTC wake alarm, /bin/sh for commands.
#pragma once
#include <sys/types.h>
#include <termios.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/key_decoder.h"
#include "platform/platform.h"
#include "platform/run_ended.h"
#include "platform/posix/terminal_screen.h"

namespace platform {

class PosixPlatform : public Platform {
 public:
  // wake_alarm_path: the RTC's wakealarm file.
  explicit PosixPlatform(std::string wake_alarm_path);
  ~PosixPlatform() override;

  void get_screen_size(int16_t& cols, int16_t& rows) override;
  void set_cursor(int col, int row) override;
  void set_waiting_cursor(int col, int row, bool visible) override;
  void put_attr_text(int col, int row, const char* text, size_t length, uint8_t attr) override;
  void put_row_text(int row, const char* text, size_t length, size_t from, size_t count, uint8_t attr) override;
  void erase_screen() override;
  void flush_screen() override;
  bool key_waiting() override;
  uint8_t read_key_byte() override;
  bool wait_for_key(int timeout_ms) override;
  void drop_typed_keys() override;
  LocalTime local_time() override { return read_local_time(); }
  LocalTime local_time_after(int seconds) override { return read_local_time_after(seconds); }
  void set_wake_alarm(uint8_t hour_bcd, uint8_t minute_bcd, uint8_t second_bcd) override;
  void run_command(const std::string& command_line, NameText form) override;
  ConsoleOut& console() override;
  ConsoleOut* error_console() override { return &error_out_; }
  void forget_screen() override;
  void set_choice_attr(uint8_t attr) override;
  void take_display_switches(const DisplaySwitches& switches) override;
  void use_cluster_codes(ClusterCodes& codes) override;
  void forget_cluster_codes() override;
  bool settle_ambiguous_width(ClusterCodes& codes) override;
  InputEvent take_event() override;
  LineRead read_input_line(std::string& line, int timeout_ms) override;  // posix_plain_io.cpp
  bool input_echoes() override;
  void begin_plain_mode() override { plain_signal_fd(); }
  bool descriptor_writable(int fd) override;
  bool write_descriptor(int fd, std::string_view bytes) override;
  bool append_to_file(const std::string& path, std::string_view bytes) override;

  // The standard descriptors the caller left closed (bit n for descriptor
  // n; fill_closed_standard_descriptors): their stand-ins take no result.
  void set_closed_at_start(int descriptors) { closed_at_start_ = descriptors; }

  // Every way out: attributes reset, wrap on, cursor shown, modes restored.
  void restore();
  // The same without the rest of the frame, for a way out by a failure
  // (memory refused): only the restore goes out, as when a signal ends it.
  void restore_dropping_frame();

 private:
  class Console;
  bool open_terminal();
  void start_screen();  // the terminal from the first drawing on
  void enter_modes();
  // ending: the run ends by a signal, and what the terminal does not take
  // within kRestoreMs is dropped.
  void leave_modes(bool ending = false);
  static constexpr int kRestoreMs = 200;
  // The changes to the terminal: waiting, the cursor where the program waits
  // for a key; otherwise at set_cursor's place and shown.
  void flush(bool waiting);
  // The one place where the ambiguous width is decided: from the probe's
  // answer, or before the first drawing from what is known otherwise.
  void decide_ambiguous_width(bool wide);
  void take_probe_answer();
  ssize_t read_burst();
  void settle_width_probe();
  static constexpr int kProbeSettleMs = 200;
  std::unique_ptr<KeyDecoder> new_decoder();  // with the event sink and the Ctrl-Z rule
  void write_tty(const std::string& bytes);
  void write_tty_within(const std::string& bytes, int total_ms);
  void wait_writable();
  void on_input_event(const InputEvent& e);
  bool event_first() const;
  // Signals that change the screen or stop the program, as the loop sees them.
  void take_screen_signals();
  // Terminal restored, stopped by SIGTSTP (the whole job for Ctrl-Z), then
  // modes again and the screen to be painted.
  void suspend(bool whole_job);
  // Reads what the terminal has within timeout_ms (-1: until something)
  // into the decoder; throws RunEnded on end of input or a signal.
  void pump(int timeout_ms);
  void check_signal();
  // The plain mode's wait: the ending signals' handlers in place (a signal
  // ends it as it ends the screen, with the run's log line), the wake-ups
  // of other signals drained; the descriptor that a signal makes readable.
  int plain_signal_fd();
  // Waits for the command's process; an ending signal ends the command
  // first (SIGKILL after kCommandGraceMs) and is left pending.
  void wait_for_command(pid_t pid);
  static constexpr int kCommandGraceMs = 500;

  std::string wake_alarm_path_;
  int tty_ = -1;
  bool screen_started_ = false;
  bool plain_signals_ = false;  // plain_signal_fd installed the handlers
  int cols_ = 80, rows_ = 25;
  std::string charset_;
  std::unique_ptr<TerminalScreen> screen_;
  const ClusterCodes* codes_ = nullptr;  // the run's, once handed over on a UTF-8 terminal
  std::unique_ptr<KeyDecoder> decoder_;
  ToCp932 to_cp932_;
  bool probe_awaiting_ = false;  // the width probe is out, its answer not in
  bool probe_unanswered_ = false;  // it went unanswered before a command: not asked again
  int probe_col_ = 0;            // where its glyph stands
  int answered_ambiguous_ = -1;  // the probe's answer: 0 narrow, 1 wide, -1 none yet
  std::deque<uint8_t> keys_;
  struct termios found_modes_ {};   // the terminal's modes when the program first changed them
  bool modes_found_ = false;        // every way out sets them again, whatever a command did
  struct QueuedEvent {
    size_t after_keys;  // key bytes ever queued before it
    InputEvent event;
  };
  std::deque<QueuedEvent> events_;  // mouse events in their place among the keys
  size_t keys_taken_ = 0;           // key bytes read so far
  bool screen_changed_ = false;     // resizes and resumptions, merged
  bool suspend_requested_ = false;  // Ctrl-Z was read
  // From the environment, read once.
  bool no_color_ = false;           // NO_COLOR set and not empty
  bool mouse_ = true;               // KARVEL_MOUSE=off leaves the mouse to the terminal
  int ambiguous_ = -1;              // KARVEL_AMBIGUOUS: 0 narrow, 1 wide, -1 ask the terminal
  bool job_control_ = false;        // SIGTSTP was not ignored at start-up
  std::vector<std::string> undo_;   // reversals of the mode changes, as bytes, last first
  int park_col_ = 0, park_row_ = 0;   // set_cursor's place
  bool park_known_ = false;           // set_cursor was called
  int waiting_col_ = -1, waiting_row_ = -1;  // where the cursor waits for a key; -1: at its place
  bool hide_while_waiting_ = false;
  bool cursor_hidden_ = false;        // the terminal was last told to hide it
  std::unique_ptr<Console> console_;
  StdoutConsole error_out_{stderr};
  std::string input_pending_;  // standard input read past the last line taken
  bool input_ended_ = false;
  bool wake_alarm_armed_ = false;  // this run's own alarm is set: a new one replaces it
  int closed_at_start_ = 0;
};

}  // namespace platform

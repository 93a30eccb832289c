// The platform in memory: the cell grid, a script of key bytes, a clock
// that the test sets, and records of alarms and commands. Its text view is
// what a user would see (pairs by the grid's rule, a lone half blank); the
// raw view is the bytes as written.
#pragma once
#include <deque>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/cell_grid.h"
#include "platform/platform.h"

namespace platform {

struct AlarmRequest {
  uint8_t hour_bcd, minute_bcd, second_bcd;
};

// Thrown when the code under test reads a key that the script does not hold.
struct KeyScriptExhausted : std::runtime_error {
  KeyScriptExhausted() : std::runtime_error("read_key_byte: the key script is exhausted") {}
};
struct IdleTooLong : std::runtime_error {
  IdleTooLong() : std::runtime_error("wait_for_key: idle past the test's limit") {}
};

class MemoryPlatform : public Platform {
 public:
  MemoryPlatform(int cols = 80, int rows = 25);

  void get_screen_size(int16_t& cols, int16_t& rows) override;
  void set_cursor(int col, int row) override;
  void set_waiting_cursor(int col, int row, bool visible) override {
    waiting_col = col < 0 ? -1 : col;
    waiting_row = col < 0 ? -1 : row;
    cursor_visible = visible;
  }
  void put_attr_text(int col, int row, const char* text, size_t length, uint8_t attr) override;
  void put_row_text(int row, const char* text, size_t length, size_t from, size_t count, uint8_t attr) override;
  void erase_screen() override;
  bool key_waiting() override;
  uint8_t read_key_byte() override;
  bool wait_for_key(int timeout_ms) override;
  LocalTime local_time() override { return clock; }
  LocalTime local_time_after(int seconds) override;
  void set_wake_alarm(uint8_t h, uint8_t m, uint8_t s) override { alarms.push_back({h, m, s}); }
  void run_command(const std::string& command_line, NameText form) override;
  ConsoleOut& console() override { return out; }
  ConsoleOut* error_console() override { return &err; }
  void forget_screen() override { ++forgotten; }
  void set_choice_attr(uint8_t attr) override { choice_attr = attr; }
  // As a UTF-8 terminal does, when the test asks for it (shows_clusters).
  void use_cluster_codes(ClusterCodes& codes) override {
    if (!shows_clusters) return;
    codes.enable(cluster_ambiguous);
    cluster_codes = &codes;
  }
  void forget_cluster_codes() override { cluster_codes = nullptr; }
  // The table as it was at the last frame: the run's own is gone when the
  // test looks at the screen.
  void flush_screen() override {
    if (cluster_codes) shown_codes = *cluster_codes;
  }
  InputEvent take_event() override;
  // memory_plain_io.cpp
  LineRead read_input_line(std::string& line, int timeout_ms) override;
  bool descriptor_writable(int fd) override { return descriptors.count(fd) != 0; }
  bool write_descriptor(int fd, std::string_view bytes) override;
  bool append_to_file(const std::string& path, std::string_view bytes) override;

  // Test side.
  void type(const std::string& bytes);             // keys already typed: waiting at once
  void type_later(const std::string& bytes);       // keys that arrive at the first idle wait
  // Events that arrive with the later keys, after those typed so far.
  void click_later(int col, int row);
  void wheel_later(bool up);
  // The display becomes cols x rows; every cell shows '~' until painted.
  void resize_later(int new_cols, int new_rows);
  void advance_seconds(int seconds);               // moves the clock on
  // One idle wait of the code under test: a jump of the clock_jumps, then
  // the time waited; past idle_limit_seconds in all, IdleTooLong.
  void idle_for(int timeout_ms);
  // The byte and attribute written into the cell; a cell never written
  // holds the display's own: a space in 07 at first, '~' after a resize.
  WrittenByte written(int col, int row) const;
  std::string row_text(int row) const;             // the row as shown, trailing blanks dropped
  std::string screen_text() const;                 // every row as shown, joined by "\n"
  // The row as a UTF-8 terminal shows it, one cell after the other: what
  // the cluster codes stand for (a padded one with its blank), every other
  // character by the CP932 table; trailing blanks dropped.
  std::string utf8_row_text(int row) const;
  std::string raw_row_text(int row) const;         // the row's bytes as written, trailing blanks dropped
  std::string attr_row(int row, int from, int count) const;  // attributes as hex pairs

  int cols, rows;
  CellGrid grid;
  char unwritten = ' ';            // what the display shows in a cell never written
  int erased = 0;                  // erase_screen calls
  int cursor_col = 0, cursor_row = 0;
  int waiting_col = -1, waiting_row = -1;  // where the cursor waits for a key; -1: at its place
  bool cursor_visible = true;              // while waiting
  std::deque<uint8_t> keys;
  std::deque<uint8_t> later_keys;
  struct QueuedEvent {
    size_t after_bytes;  // how many key bytes of the whole script come before it
    InputEvent event;
    int cols = 0, rows = 0;  // the new size of a screen change
  };
  std::deque<QueuedEvent> events, later_events;
  size_t bytes_read = 0;           // key bytes taken so far
  bool screen_changed = false;     // a screen change passed by read_key_byte, still to be taken
  int forgotten = 0;               // forget_screen calls
  int choice_attr = -1;            // set_choice_attr's attribute
  int idle_seconds = 0;                 // how long the code under test has waited
  int idle_limit_seconds = 3 * 86400;   // a launcher idle past this fails the test
  LocalTime clock;
  // Jumps of the clock, in seconds, one at each idle wait before it moves on
  // (a machine that slept, a process stopped, a clock set forward or back).
  std::deque<int> clock_jumps;
  // A daylight-saving switch: that many seconds from now the clock jumps by
  // zone_switch_by seconds (0: none).
  int zone_switch_in = 0;
  int zone_switch_by = 0;
  std::vector<AlarmRequest> alarms;
  std::vector<std::string> commands;
  std::vector<std::pair<int, int>> command_cursors;  // the cursor's column and row as each command ran
  // What a command paints when it runs (the background of a wallpaper command).
  std::vector<std::string> command_output;
  StringConsole out;
  StringConsole err;  // standard error
  // Whether the screen shows a UTF-8 file's clusters (off: as a Shift-JIS
  // screen, every existing test's view), and its width of ambiguous ones.
  bool shows_clusters = false;
  ClusterCodes::Ambiguous cluster_ambiguous = ClusterCodes::Ambiguous::kNarrow;
  const ClusterCodes* cluster_codes = nullptr;  // the run's, while it runs
  ClusterCodes shown_codes;
  // The plain mode's standard input, a line each; when they are used up the
  // input ends, or with input_stays_open it waits, the clock moving on.
  std::deque<std::string> input_lines;
  bool input_stays_open = false;
  std::map<int, std::string> descriptors;  // open descriptors, each with what was written on it
  std::map<std::string, std::string> files;  // files appended to, by path
  bool writes_fail = false;                  // every descriptor write and append fails
};

}  // namespace platform

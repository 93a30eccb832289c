// Terminal input to PC key bytes: a pure push parser fed bytes and elapsed
// time. A key without a character arrives as 00 and its PC scan code; text
// arrives as CP932 bytes.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "platform/input_event.h"

namespace platform {

// Converts one character of the terminal's character set to CP932.
// Returns true with the bytes in out (empty: no CP932 form, dropped), or
// false while the bytes so far are an incomplete character.
using ToCp932 = std::function<bool(const std::string& bytes, std::string& out)>;

// The UTF-8 form of ToCp932, by the built-in table.
ToCp932 utf8_to_cp932();
// One UTF-8 character by the built-in table: false while it is incomplete,
// nothing out for a malformed one or one without a CP932 form.
bool utf8_char_to_cp932(const std::string& bytes, std::string& out);
// The same from any iconv character set name.
ToCp932 charset_to_cp932(const char* charset);

// Where mouse reports and Ctrl-Z go, in their place among the keys.
using EventSink = std::function<void(const InputEvent&)>;

class KeyDecoder {
 public:
  static constexpr int kEscapeTimeoutMs = 100;
  // The rest of a mouse report cut off by the Escape timeout, and a paste
  // whose end marker never came, are given up after this much silence.
  static constexpr int kLeftoverTimeoutMs = 1000;

  // Without a sink, mouse reports are swallowed like any unknown sequence.
  explicit KeyDecoder(ToCp932 to_cp932, EventSink on_event = nullptr);
  // With job control, Ctrl-Z is a suspend event instead of the byte 1A.
  void set_ctrl_z_suspends(bool on) { ctrl_z_suspends_ = on; }
  // One byte from the terminal; finished keys are appended to out.
  void feed(uint8_t byte, std::deque<uint8_t>& out);
  // Time with no byte; a lone Escape becomes a key once 100 ms have passed.
  void elapse(int ms, std::deque<uint8_t>& out);
  // An Escape waits for the bytes that may follow it.
  bool waiting_for_sequence() const { return state_ != State::kGround; }
  // How long until elapse() would decide, while waiting.
  int ms_until_decision() const { return timeout_ms() - waited_ms_; }
  // A cursor position report ("\033[row;colR", row 2 or more) seen since the
  // last call: the terminal's answer to a question, never a key.
  bool take_position_report(int& row, int& col) {
    if (report_row_ < 0) return false;
    row = report_row_;
    col = report_col_;
    report_row_ = -1;
    return true;
  }

 private:
  enum class State {
    kGround,
    kEscape,
    kCsi,
    kSs3,
    kText,
    kMouseX10,    // the three raw bytes after "\033[M"
    kMouseTail,   // what is left of an SGR mouse report after the timeout
    kPaste,       // between "\033[200~" and "\033[201~": dropped
  };
  void finish_csi_or_report(uint8_t final_byte, std::deque<uint8_t>& out);
  void finish_csi(uint8_t final_byte, std::deque<uint8_t>& out);
  void finish_sgr_mouse(uint8_t final_byte);
  void report_button(int button, int col, int row);
  void start_text(uint8_t byte, std::deque<uint8_t>& out);
  void end_paste_on(uint8_t byte);
  int timeout_ms() const;

  ToCp932 to_cp932_;
  EventSink on_event_;
  bool ctrl_z_suspends_ = false;
  State state_ = State::kGround;
  std::string params_;  // parameter and intermediate bytes of a CSI sequence; the bytes of an X10 report
  std::string text_;    // an incomplete character
  size_t paste_end_matched_ = 0;  // bytes of the paste's end marker seen so far
  int waited_ms_ = 0;
  int report_row_ = -1, report_col_ = -1;  // the last position report, -1 when taken
};

}  // namespace platform

// Terminal input to PC key bytes: a pure push parser fed bytes and elapsed
// time. A key without a character arrives as 00 and its PC scan code; text
// arrives as CP932 bytes.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

namespace platform {

// Converts one character of the terminal's character set to CP932.
// Returns true with the bytes in out (empty: no CP932 form, dropped), or
// false while the bytes so far are an incomplete character.
using ToCp932 = std::function<bool(const std::string& bytes, std::string& out)>;

// The UTF-8 form of ToCp932, through iconv.
ToCp932 utf8_to_cp932();
// The same from any iconv character set name.
ToCp932 charset_to_cp932(const char* charset);

class KeyDecoder {
 public:
  static constexpr int kEscapeTimeoutMs = 100;

  explicit KeyDecoder(ToCp932 to_cp932);
  // One byte from the terminal; finished keys are appended to out.
  void feed(uint8_t byte, std::deque<uint8_t>& out);
  // Time with no byte; a lone Escape becomes a key once 100 ms have passed.
  void elapse(int ms, std::deque<uint8_t>& out);
  // An Escape waits for the bytes that may follow it.
  bool waiting_for_sequence() const { return state_ != State::kGround; }
  // How long until elapse() would decide, while waiting.
  int ms_until_decision() const { return kEscapeTimeoutMs - waited_ms_; }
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
  enum class State { kGround, kEscape, kCsi, kSs3, kText };
  void finish_csi(uint8_t final_byte, std::deque<uint8_t>& out);
  void start_text(uint8_t byte, std::deque<uint8_t>& out);

  ToCp932 to_cp932_;
  State state_ = State::kGround;
  std::string params_;  // parameter and intermediate bytes of a CSI sequence
  std::string text_;    // an incomplete character
  int waited_ms_ = 0;
  int report_row_ = -1, report_col_ = -1;  // the last position report, -1 when taken
};

}  // namespace platform

// Console key events to PC key bytes. Keys without a character are turned
// into the terminal sequences the key decoder knows, so both platforms give
// the same scan codes from one table; text arrives as CP932 bytes.
#pragma once
#include <cstdint>
#include <deque>

#include "platform/key_decoder.h"

namespace platform {

// The parts of a console key event that decide the key.
struct ConsoleKey {
  bool down = true;
  uint16_t virtual_key = 0;
  wchar_t ch = 0;              // UTF-16 unit, 0 for none
  uint32_t control_state = 0;  // SHIFT_PRESSED, *_CTRL_PRESSED, *_ALT_PRESSED
  uint16_t repeat = 1;
};

class ConsoleKeyTranslator {
 public:
  ConsoleKeyTranslator();
  // One key event; finished key bytes are appended to out.
  void translate(const ConsoleKey& key, std::deque<uint8_t>& out);

 private:
  void translate_once(const ConsoleKey& key, std::deque<uint8_t>& out);
  void feed(const char* sequence, std::deque<uint8_t>& out);
  void text(const wchar_t* utf16, int units, std::deque<uint8_t>& out);

  KeyDecoder decoder_;
  wchar_t high_surrogate_ = 0;  // the first half of a character outside the BMP
};

}  // namespace platform

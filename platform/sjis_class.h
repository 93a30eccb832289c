// Shift-JIS byte classes, the one place that knows which bytes begin a
// double-byte character and which may end one. Text cutting, the cell grid
// and every converter of CP932 text ask here.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

// The class of a byte within its text.
enum class SjisClass : int8_t {
  kNone = -1,   // the text ended at or before the position, or the byte cannot follow the one before it
  kSingle = 0,  // a single-byte character
  kFirst = 1,   // the first byte of a double-byte character
  kSecond = 2,  // its second byte
};

constexpr bool is_sjis_first_byte(unsigned char b) { return (b >= 0x81 && b <= 0x9f) || (b >= 0xe0 && b <= 0xfc); }
constexpr bool is_sjis_second_byte(unsigned char b) { return (b >= 0x40 && b <= 0x7e) || (b >= 0x80 && b <= 0xfc); }

// The class of byte when the byte before it had the class previous. After a
// byte that cannot follow a first byte the next one is classified afresh, so
// one broken pair does not disturb the rest of a text.
constexpr SjisClass sjis_next_class(unsigned char byte, SjisClass previous) {
  if (byte == 0) return SjisClass::kNone;
  if (previous == SjisClass::kFirst) return is_sjis_second_byte(byte) ? SjisClass::kSecond : SjisClass::kNone;
  return is_sjis_first_byte(byte) ? SjisClass::kFirst : SjisClass::kSingle;
}

// The class of the byte at pos, classifying from the start of the text; a
// NUL ends the text, and so does its end.
constexpr SjisClass sjis_class_at(std::string_view text, int pos) {
  if (pos < 0) return SjisClass::kNone;
  SjisClass c = SjisClass::kNone;
  for (size_t i = 0; i <= static_cast<size_t>(pos); ++i) {
    if (i >= text.size() || text[i] == 0) return SjisClass::kNone;
    c = sjis_next_class(static_cast<unsigned char>(text[i]), c);
  }
  return c;
}

}  // namespace platform

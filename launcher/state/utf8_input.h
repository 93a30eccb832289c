// Input files written in UTF-8, told apart from Shift-JIS ones: scripts
// written on Linux today are UTF-8, and the launcher works in Shift-JIS.
#pragma once
#include <string_view>

namespace karvel {

inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Whether the bytes seen so far read as UTF-8: all of them well-formed, and
// at least one character of more than one byte (plain ASCII reads the same
// either way). Real Shift-JIS text fails at its first double-byte
// character, whose second byte is no UTF-8 continuation or whose first is
// one.
struct Utf8Evidence {
  bool well_formed = true;
  bool multi_byte = false;
  // Lines are fed one by one; a character never spans a line end.
  void add(std::string_view text);
  bool reads_as_utf8() const { return well_formed && multi_byte; }
};

// Takes a leading byte order mark off text; true when there was one.
bool strip_byte_order_mark(std::string_view& text);

}  // namespace karvel

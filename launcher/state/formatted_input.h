// Numbers read as the C library's formatted input reads them into 16-bit
// values: "%d", "%x" and "%c", beyond 16 bits wrapping modulo 2^16.
#pragma once
#include <cstdint>
#include <string_view>

namespace karvel {

// Reads fields from text as a format of 'd' (decimal), 'x' (hexadecimal)
// and 'c' (exactly one byte, thrown away) would. Numbers go to numbers[] in
// order. Returns how many fields were read before the first that could not
// be, as sscanf counts them.
int scan_fields(std::string_view text, std::string_view format, int16_t* numbers);

// Bare digits at pos, as the files hold nearly every number: none of the
// blank, sign and prefix steps apply, and they wrap alike. False when
// text[pos] is no digit.
inline bool read_digits(std::string_view text, size_t& pos, int16_t& value) {
  size_t p = pos;
  uint16_t v = 0;
  for (unsigned d; p < text.size() && (d = static_cast<unsigned char>(text[p]) - unsigned{'0'}) <= 9; ++p)
    v = static_cast<uint16_t>(v * 10 + d);
  if (p == pos) return false;
  value = static_cast<int16_t>(v);
  pos = p;
  return true;
}

// One number with "%d" or "%x"; false when none can be read.
bool scan_decimal_in_full(std::string_view text, int16_t& value);  // every step, for what is no bare number
inline bool scan_decimal(std::string_view text, int16_t& value) {
  size_t pos = 0;
  return read_digits(text, pos, value) || scan_decimal_in_full(text, value);
}
bool scan_hex(std::string_view text, int16_t& value);

}  // namespace karvel

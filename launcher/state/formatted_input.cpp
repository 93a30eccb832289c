#include "launcher/state/formatted_input.h"

#include "platform/ascii_compare.h"

namespace karvel {

namespace {

using platform::is_c_space;

// Decimal digits are what the input files hold by far the most, so the
// base is fixed at compile time.
template <int Base>
int digit_value(char c) {
  const unsigned decimal = static_cast<unsigned char>(c) - unsigned{'0'};
  if (decimal <= 9) return static_cast<int>(decimal);
  if (Base == 10) return -1;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One number at pos: blanks, a sign, a 0x prefix for base 16, digits.
template <int Base>
bool read_number(std::string_view text, size_t& pos, int16_t& value) {
  size_t p = pos;
  while (p < text.size() && is_c_space(text[p])) ++p;
  bool negative = false;
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) negative = text[p++] == '-';
  // "0x" counts as a prefix only with a hex digit after it; otherwise the 0
  // alone is the number.
  if (Base == 16 && p + 2 < text.size() && text[p] == '0' && (text[p + 1] == 'x' || text[p + 1] == 'X') &&
      digit_value<16>(text[p + 2]) >= 0)
    p += 2;
  uint16_t v = 0;
  size_t first = p;
  for (int d; p < text.size() && (d = digit_value<Base>(text[p])) >= 0; ++p)
    v = static_cast<uint16_t>(v * Base + d);
  if (p == first) return false;
  if (negative) v = static_cast<uint16_t>(0u - v);
  value = static_cast<int16_t>(v);
  pos = p;
  return true;
}

}  // namespace

int scan_fields(std::string_view text, std::string_view format, int16_t* numbers) {
  size_t pos = 0;
  int fields = 0;
  for (char f : format) {
    if (f == 'c') {
      if (pos >= text.size()) break;
      ++pos;
    } else {
      int16_t v;
      const bool read = (f == 'd' && read_digits(text, pos, v)) ||
                        (f == 'x' ? read_number<16>(text, pos, v) : read_number<10>(text, pos, v));
      if (!read) break;
      *numbers++ = v;
    }
    ++fields;
  }
  return fields;
}

bool scan_decimal_in_full(std::string_view text, int16_t& value) {
  size_t pos = 0;
  return read_number<10>(text, pos, value);
}

bool scan_hex(std::string_view text, int16_t& value) {
  size_t pos = 0;
  return read_number<16>(text, pos, value);
}

}  // namespace karvel

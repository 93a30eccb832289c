#include "launcher/state/formatted_input.h"

namespace karvel {

namespace {

bool is_c_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

int digit_value(char c, int base) {
  int v = -1;
  if (c >= '0' && c <= '9') v = c - '0';
  else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
  return v < base ? v : -1;
}

// One number at pos: blanks, a sign, a 0x prefix for base 16, digits.
bool read_number(std::string_view text, size_t& pos, int base, int16_t& value) {
  size_t p = pos;
  while (p < text.size() && is_c_space(text[p])) ++p;
  bool negative = false;
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) negative = text[p++] == '-';
  // "0x" counts as a prefix only with a hex digit after it; otherwise the 0
  // alone is the number.
  if (base == 16 && p + 2 < text.size() && text[p] == '0' && (text[p + 1] == 'x' || text[p + 1] == 'X') &&
      digit_value(text[p + 2], 16) >= 0)
    p += 2;
  uint16_t v = 0;
  size_t first = p;
  for (int d; p < text.size() && (d = digit_value(text[p], base)) >= 0; ++p)
    v = static_cast<uint16_t>(v * base + d);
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
      if (!read_number(text, pos, f == 'x' ? 16 : 10, v)) break;
      *numbers++ = v;
    }
    ++fields;
  }
  return fields;
}

bool scan_decimal(std::string_view text, int16_t& value) { return scan_fields(text, "d", &value) == 1; }
bool scan_hex(std::string_view text, int16_t& value) { return scan_fields(text, "x", &value) == 1; }

}  // namespace karvel

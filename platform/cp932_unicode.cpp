/*
 * Converts single characters between CP932 and Unicode and reads or writes them as UTF-8. Both
 * CP932 directions handle ASCII and half-width katakana by arithmetic and leave double-byte
 * characters to the included tables, if the build has them. The functions keep no state between
 * calls, so a caller steps through text by the length each read returns.
 */
#include "platform/cp932_unicode.h"

#include <algorithm>

namespace platform {

namespace {

// A build whose screen shows Shift-JIS itself (DOS) keeps no double-byte
// table: only ASCII and the half-width katakana convert there.
#ifndef KARVEL_NO_DOUBLE_BYTE_TABLES
#include "platform/cp932_tables.inc"
#endif

// Rows run on across the gap between the lead ranges: 0x9f gives 30 and 0xe0 gives 31.
int lead_row(unsigned lead) {
  if (lead >= 0x81 && lead <= 0x9f) return static_cast<int>(lead - 0x81);
  if (lead >= 0xe0 && lead <= 0xfc) return static_cast<int>(lead - 0xe0 + 31);
  return -1;
}

// 0x7f is no trail byte, so 0x7e gives column 62 and 0x80 gives 63.
int trail_column(unsigned trail) {
  if (trail >= 0x40 && trail <= 0x7e) return static_cast<int>(trail - 0x40);
  if (trail >= 0x80 && trail <= 0xfc) return static_cast<int>(trail - 0x80 + 63);
  return -1;
}

}  // namespace

// Code 0 also yields 0, so a caller must tell NUL from a failed conversion itself.
uint32_t cp932_to_unicode(uint16_t code) {
  if (code < 0x80) return code;
  if (code >= 0xa1 && code <= 0xdf) return 0xff61 + (code - 0xa1u);  // half-width katakana
  if (code <= 0xff) return 0;
  int row = lead_row(code >> 8), col = trail_column(code & 0xff);
  if (row < 0 || col < 0) return 0;
#ifdef KARVEL_NO_DOUBLE_BYTE_TABLES
  return 0;
#else
  return kCp932Double[row][col];
#endif
}

uint16_t unicode_to_cp932(uint32_t cp) {
  if (cp < 0x80) return static_cast<uint16_t>(cp);
  if (cp > 0xffff) return 0;  // CP932 has nothing past the first plane: an emoji needs no search
#ifdef KARVEL_NO_DOUBLE_BYTE_TABLES
  return cp >= 0xff61 && cp <= 0xff9f ? static_cast<uint16_t>(0xa1 + (cp - 0xff61)) : 0;
#else
  const auto* end = kUnicodeToCp932 + sizeof kUnicodeToCp932 / sizeof kUnicodeToCp932[0];
  // The search needs the pairs sorted by code point, their first element.
  const auto* at = std::lower_bound(kUnicodeToCp932, end, cp, [](const uint16_t* e, uint32_t v) { return e[0] < v; });
  return at != end && (*at)[0] == cp ? (*at)[1] : 0;
#endif
}

void append_utf8(uint32_t cp, std::string& s) {
  if (cp < 0x80) {
    s.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    s.push_back(static_cast<char>(0xc0 | cp >> 6));
    s.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
  } else if (cp < 0x10000) {
    s.push_back(static_cast<char>(0xe0 | cp >> 12));
    s.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
    s.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
  } else {
    s.push_back(static_cast<char>(0xf0 | cp >> 18));
    s.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3f)));
    s.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
    s.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
  }
}

// at must lie inside text, as the first byte is read unchecked.
Utf8Char read_utf8_char(std::string_view text, size_t at) {
  using Form = Utf8Char::Form;
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return {Form::kWhole, lead, 1};
  // 0xc0 and 0xc1 could only start overlong forms, and 0xf5 and up would pass U+10FFFF.
  const size_t need = lead >= 0xc2 && lead <= 0xdf ? 2 : lead >= 0xe0 && lead <= 0xef ? 3 : lead >= 0xf0 && lead <= 0xf4 ? 4 : 0;
  if (need == 0) return {Form::kMalformed, 0, 1};
  // Keeps the lead's payload bits: for need 3 the mask is 0x0f, so 0xe3 leaves 3.
  uint32_t cp = lead & (0x7f >> need);
  size_t have = 1;
  while (have < need && at + have < text.size() && (byte(at + have) & 0xc0) == 0x80) {
    cp = cp << 6 | (byte(at + have) & 0x3f);
    ++have;
  }
  // E3 81 at the end of text is cut short; before 0x41 it is malformed with length 2, and 0x41 is
  // read next.
  if (have < need) return {at + have == text.size() ? Form::kCutShort : Form::kMalformed, 0, have};
  static constexpr uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};  // shorter forms are malformed
  if (cp < kLeast[need] || (cp >= 0xd800 && cp <= 0xdfff) || cp > 0x10ffff) return {Form::kMalformed, 0, need};
  return {Form::kWhole, cp, need};
}

bool is_utf8_charset(std::string_view name) {
  std::string n;
  for (char c : name)
    if (c != '-' && c != '_') n.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c));
  return n == "utf8";
}

}  // namespace platform

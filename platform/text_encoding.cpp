/*
 * Converts text between UTF-8 and code page 932 one character at a time, through table lookups on
 * code points. Neither direction fails: what cannot be converted becomes a question mark and the
 * loop moves on.
 */
#include "platform/text_encoding.h"

#include "platform/cp932_unicode.h"

namespace platform {

// By the same table as the terminal's output, so that no conversion module
// has to be loaded (a statically linked program has none to load).
std::string utf8_to_cp932(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[at]);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++at;
      continue;
    }
    const Utf8Char ch = read_utf8_char(text, at);
    // Malformed input and a character without a mapping both end up as 0. A real NUL never gets
    // here, because the ASCII branch has already copied it.
    uint16_t code = ch.form == Utf8Char::Form::kWhole ? unicode_to_cp932(ch.cp) : 0;
    if (code == 0) {
      out.push_back('?');
    } else if (code > 0xff) {
      out.push_back(static_cast<char>(code >> 8));
      out.push_back(static_cast<char>(code & 0xff));
    } else {
      out.push_back(static_cast<char>(code));
    }
    at += ch.length;
  }
  return out;
}

std::string cp932_to_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 3 / 2);
  for (size_t at = 0; at < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[at]);
    bool lead = (c >= 0x81 && c <= 0x9f) || (c >= 0xe0 && c <= 0xfc);
    uint16_t code = c;
    size_t length = 1;
    if (lead && at + 1 < text.size()) {
      code = static_cast<uint16_t>(c << 8 | static_cast<unsigned char>(text[at + 1]));
      length = 2;
    }
    uint32_t cp = c < 0x80 ? c : cp932_to_unicode(code);
    // A lookup result of 0 means no character, except for a NUL byte, whose code point really is
    // 0.
    if (cp == 0 && c != 0) {
      out.push_back('?');
    } else {
      append_utf8(cp, out);
    }
    at += length;
  }
  return out;
}

}  // namespace platform

#include "platform/text_encoding.h"

#include "platform/cp932_unicode.h"

namespace platform {

namespace {

// The code point of the UTF-8 character at text[at] and its length; 0 for
// what is no well-formed character.
uint32_t decode_utf8(std::string_view text, size_t at, size_t& length) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(at);
  length = 1;
  size_t need = lead >= 0xf0 && lead <= 0xf4 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc2 && lead <= 0xdf ? 2 : 0;
  if (lead >= 0xf5) need = 0;
  if (need == 0) return 0;
  // A character cut short or broken is one "?" with what continues it.
  size_t have = 1;
  while (have < need && at + have < text.size() && (byte(at + have) & 0xc0) == 0x80) ++have;
  length = have;
  if (have < need) return 0;
  uint32_t cp = lead & (0x7f >> need);
  for (size_t i = 1; i < need; ++i) cp = cp << 6 | (byte(at + i) & 0x3f);
  // Overlong forms, surrogates and values past U+10FFFF are no characters.
  static constexpr uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kLeast[need] || (cp >= 0xd800 && cp <= 0xdfff) || cp > 0x10ffff) return 0;
  return cp;
}

}  // namespace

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
    size_t length = 0;
    uint32_t cp = decode_utf8(text, at, length);
    uint16_t code = cp != 0 ? unicode_to_cp932(cp) : 0;
    if (code == 0) {
      out.push_back('?');
    } else if (code > 0xff) {
      out.push_back(static_cast<char>(code >> 8));
      out.push_back(static_cast<char>(code & 0xff));
    } else {
      out.push_back(static_cast<char>(code));
    }
    at += length;
  }
  return out;
}

}  // namespace platform

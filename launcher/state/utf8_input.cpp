#include "launcher/state/utf8_input.h"

namespace karvel {

namespace {

bool continuation(unsigned char c) { return (c & 0xc0) == 0x80; }

// Length of the well-formed UTF-8 character at text[i], 0 when there is none:
// no overlong forms, no surrogates, nothing past U+10FFFF.
size_t character_length(std::string_view text, size_t i) {
  const unsigned char c = static_cast<unsigned char>(text[i]);
  if (c < 0x80) return 1;
  size_t n = c >= 0xc2 && c <= 0xdf ? 2 : c >= 0xe0 && c <= 0xef ? 3 : c >= 0xf0 && c <= 0xf4 ? 4 : 0;
  if (n == 0 || i + n > text.size()) return 0;
  const unsigned char c1 = static_cast<unsigned char>(text[i + 1]);
  // The second byte's range is narrower after these leads.
  if ((c == 0xe0 && c1 < 0xa0) || (c == 0xed && c1 > 0x9f) || (c == 0xf0 && c1 < 0x90) || (c == 0xf4 && c1 > 0x8f))
    return 0;
  for (size_t k = 1; k < n; ++k)
    if (!continuation(static_cast<unsigned char>(text[i + k]))) return 0;
  return n;
}

}  // namespace

void Utf8Evidence::add(std::string_view text) {
  for (size_t i = 0; well_formed && i < text.size();) {
    size_t n = character_length(text, i);
    if (n == 0) well_formed = false;
    if (n > 1) multi_byte = true;
    i += n;
  }
}

bool strip_byte_order_mark(std::string_view& text) {
  if (!text.starts_with(kByteOrderMark)) return false;
  text.remove_prefix(kByteOrderMark.size());
  return true;
}

}  // namespace karvel

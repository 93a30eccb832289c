/*
 * Judges across successive calls whether input is UTF-8, and drops a leading byte order mark.
 */
#include "launcher/state/utf8_input.h"

#include "platform/cp932_unicode.h"

namespace karvel {

void Utf8Evidence::add(std::string_view text) {
  // A malformed sequence settles it for good: later calls then read nothing.
  for (size_t i = 0; well_formed && i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {  // most of a line: no call for it
      ++i;
      continue;
    }
    const platform::Utf8Char c = platform::read_utf8_char(text, i);
    if (c.form != platform::Utf8Char::Form::kWhole) well_formed = false;
    if (c.length > 1) multi_byte = true;
    i += c.length;
  }
}

bool strip_byte_order_mark(std::string_view& text) {
  if (!text.starts_with(kByteOrderMark)) return false;
  // Only the caller's view moves, past three bytes; the buffer keeps them.
  text.remove_prefix(kByteOrderMark.size());
  return true;
}

}  // namespace karvel

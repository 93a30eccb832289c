#include "launcher/screen/sjis.h"

namespace karvel {

namespace {
bool is_first_byte(unsigned char b) { return (b >= 0x81 && b <= 0x9f) || (b >= 0xe0 && b <= 0xfc); }
bool is_second_byte(unsigned char b) { return (b >= 0x40 && b <= 0x7e) || (b >= 0x80 && b <= 0xfc); }
}  // namespace

SjisClass sjis_next_class(unsigned char byte, SjisClass previous) {
  if (byte == 0) return -1;
  if (previous == 1) return is_second_byte(byte) ? 2 : -1;
  return is_first_byte(byte) ? 1 : 0;
}

SjisClass sjis_class_at(std::string_view text, int pos) {
  if (pos < 0) return -1;
  SjisClass c = -1;
  for (int i = 0; i <= pos; ++i) {
    if (static_cast<size_t>(i) >= text.size() || text[static_cast<size_t>(i)] == 0) return -1;
    c = sjis_next_class(static_cast<unsigned char>(text[static_cast<size_t>(i)]), c);
  }
  return c;
}

std::string_view sjis_cut(std::string_view text, size_t max_bytes) {
  if (text.size() <= max_bytes) return text;
  size_t n = max_bytes;
  if (n > 0 && sjis_class_at(text, static_cast<int>(n - 1)) == 1) --n;
  return text.substr(0, n);
}

}  // namespace karvel

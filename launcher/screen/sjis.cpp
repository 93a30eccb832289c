/*
 * Cuts text to a byte limit, dropping one byte more where a character would be split.
 */
#include "launcher/screen/sjis.h"

namespace karvel {

std::string_view sjis_cut(std::string_view text, size_t max_bytes) {
  if (text.size() <= max_bytes) return text;
  size_t n = max_bytes;
  if (n > 0 && sjis_class_at(text, static_cast<int>(n - 1)) == SjisClass::kFirst) --n;
  return text.substr(0, n);
}

}  // namespace karvel

#include "platform/text_encoding.h"

#include <cerrno>
#include <iconv.h>

namespace platform {

namespace {

// Bytes of the UTF-8 character that begins with lead; 1 for a byte that
// begins none.
size_t utf8_length(unsigned char lead) {
  if (lead >= 0xc2 && lead <= 0xdf) return 2;
  if (lead >= 0xe0 && lead <= 0xef) return 3;
  if (lead >= 0xf0 && lead <= 0xf4) return 4;
  return 1;
}

bool all_ascii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

}  // namespace

std::string utf8_to_cp932(std::string_view text) {
  // ASCII is the same in both, and most lines of a state file are ASCII.
  if (all_ascii(text)) return std::string(text);
  // Opened once: loading the conversion costs far more than one line.
  static iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(text);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  // Every UTF-8 character gives at most as many Shift-JIS bytes.
  std::string out(text.size(), '\0');
  char* in = const_cast<char*>(text.data());
  size_t in_left = text.size();
  char* op = out.data();
  size_t out_left = out.size();
  while (in_left > 0) {
    if (iconv(cd, &in, &in_left, &op, &out_left) != static_cast<size_t>(-1)) break;
    if (errno != EILSEQ && errno != EINVAL) break;
    // Unconvertible, malformed or cut short: one "?" for it, then go on.
    size_t length = utf8_length(static_cast<unsigned char>(*in));
    size_t skip = 1;
    while (skip < length && skip < in_left && (static_cast<unsigned char>(in[skip]) & 0xc0) == 0x80) ++skip;
    if (out_left == 0) break;
    *op++ = '?';
    --out_left;
    in += skip;
    in_left -= skip;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  out.resize(out.size() - out_left);
  return out;
}

}  // namespace platform

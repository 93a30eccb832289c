// Shift-JIS byte classes: where a text may be cut without splitting a
// double-byte character.
#pragma once
#include <string_view>

namespace karvel {

// -1 end of text or a byte that cannot follow the one before it,
// 0 single-byte character, 1 first byte, 2 second byte of a double-byte one.
using SjisClass = int;

SjisClass sjis_next_class(unsigned char byte, SjisClass previous);
// The class of the byte at pos, classifying from the start; a NUL ends the text.
SjisClass sjis_class_at(std::string_view text, int pos);
// The longest prefix of at most max_bytes that ends on a character boundary.
std::string_view sjis_cut(std::string_view text, size_t max_bytes);

}  // namespace karvel

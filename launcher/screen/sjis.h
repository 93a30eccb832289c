// Shift-JIS byte classes: where a text may be cut without splitting a
// double-byte character. The classes themselves are the platform's.
#pragma once
#include <string_view>

#include "platform/sjis_class.h"

namespace karvel {

using platform::SjisClass;
using platform::sjis_class_at;
using platform::sjis_next_class;

// The longest prefix of at most max_bytes that ends on a character boundary.
std::string_view sjis_cut(std::string_view text, size_t max_bytes);

}  // namespace karvel

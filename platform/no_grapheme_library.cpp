// The Windows and DOS builds link no Unicode segmentation library: their screens
// are never handed cluster codes (they keep Platform's answer),
// so these are only what the portable code needs to link, one character a
// cluster.
#include "platform/cp932_unicode.h"
#include "platform/grapheme.h"

namespace platform {

size_t grapheme_cluster_length(std::string_view text, size_t at) { return read_utf8_char(text, at).length; }

ClusterWidth cluster_width(std::string_view) { return ClusterWidth::kNone; }

const char* unicode_version() { return nullptr; }

}  // namespace platform

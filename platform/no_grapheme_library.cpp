// The DOS build shows no Unicode and has no room for the tables: its screen
// is never handed cluster codes (it keeps Platform's answer), so these are
// only what the portable code needs to link, one character a cluster.
#include "platform/cp932_unicode.h"
#include "platform/grapheme.h"

namespace platform {

size_t grapheme_cluster_length(std::string_view text, size_t at) { return read_utf8_char(text, at).length; }

ClusterWidth cluster_width(std::string_view) { return ClusterWidth::kNone; }

const char* unicode_version() { return nullptr; }

}  // namespace platform

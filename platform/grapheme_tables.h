// Grapheme clusters and their widths from tables generated at build time
// out of the Unicode data files (unicode_tables.cmake), for a build that
// links no segmentation library: the same rules and data utf8proc follows,
// so that every build answers alike (a native test holds the two together).
#pragma once
#include <cstddef>
#include <string_view>

#include "platform/grapheme.h"

namespace platform::grapheme_tables {

size_t grapheme_cluster_length(std::string_view text, size_t at);
ClusterWidth cluster_width(std::string_view cluster);
const char* unicode_version();

}  // namespace platform::grapheme_tables

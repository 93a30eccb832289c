// Windows links no segmentation library: the tables generated from the
// Unicode data that the POSIX build's utf8proc follows give the same answers.
#include "platform/grapheme.h"
#include "platform/grapheme_tables.h"

namespace platform {

size_t grapheme_cluster_length(std::string_view text, size_t at) {
  return grapheme_tables::grapheme_cluster_length(text, at);
}

ClusterWidth cluster_width(std::string_view cluster) { return grapheme_tables::cluster_width(cluster); }

const char* unicode_version() { return grapheme_tables::unicode_version(); }

}  // namespace platform

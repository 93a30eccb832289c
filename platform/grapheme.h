// Unicode's extended grapheme clusters and the cells a terminal gives them,
// from a library made for it (and the Unicode data it was built from), never
// from tables typed here.
#pragma once
#include <cstddef>
#include <string_view>

namespace platform {

// The bytes of the extended grapheme cluster that starts at text[at], at
// least 1. A byte that begins no well-formed UTF-8 character is a cluster
// of its own.
size_t grapheme_cluster_length(std::string_view text, size_t at);

// How wide a cluster shows on a terminal that draws the characters of
// ambiguous East Asian width one cell wide.
enum class ClusterWidth {
  kNone,       // nothing to show (a control or format character): no cells
  kNarrow,     // one cell
  kAmbiguous,  // one cell, or two on a terminal that draws these wide
  kWide,       // two cells: wide, full-width, emoji presentation, flags
};
ClusterWidth cluster_width(std::string_view cluster);

// The version of Unicode the answers above follow.
const char* unicode_version();

}  // namespace platform

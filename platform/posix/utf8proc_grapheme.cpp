#include <utf8proc.h>

#include <algorithm>
#include <cstdint>

#include "platform/cp932_unicode.h"
#include "platform/grapheme.h"

namespace platform {

namespace {

// Ranges of East Asian width A, generated from the Unicode data at build time.
struct AmbiguousRange {
  uint32_t from, to;
};
const AmbiguousRange kAmbiguous[] = {
#include "east_asian_ambiguous.inc"
};

bool ambiguous(uint32_t cp) {
  const auto* end = std::end(kAmbiguous);
  const auto* at = std::upper_bound(std::begin(kAmbiguous), end, cp,
                                    [](uint32_t v, const AmbiguousRange& r) { return v < r.from; });
  return at != std::begin(kAmbiguous) && cp <= (at - 1)->to;
}

bool plain(utf8proc_int32_t cp) {
  const auto bound = utf8proc_get_property(cp)->boundclass;
  return bound == UTF8PROC_BOUNDCLASS_OTHER || bound == UTF8PROC_BOUNDCLASS_EXTENDED_PICTOGRAPHIC;
}

}  // namespace

size_t grapheme_cluster_length(std::string_view text, size_t at) {
  Utf8Char first = read_utf8_char(text, at);
  if (first.form != Utf8Char::Form::kWhole) return first.length;
  utf8proc_int32_t state = 0;
  size_t end = at + first.length;
  auto previous = static_cast<utf8proc_int32_t>(first.cp);
  while (end < text.size()) {
    // Nothing joins an ASCII character to the one before it but CR LF and
    // a prepended mark: the common case needs no reading of the rules.
    if (static_cast<unsigned char>(text[end]) < 0x80 && previous != '\r' &&
        utf8proc_get_property(previous)->boundclass != UTF8PROC_BOUNDCLASS_PREPEND)
      break;
    Utf8Char next = read_utf8_char(text, end);
    if (next.form != Utf8Char::Form::kWhole) break;
    const auto cp = static_cast<utf8proc_int32_t>(next.cp);
    // Two characters that neither join nor extend anything (a run of
    // emoji, of CJK) break with no state to keep: two lookups, not the rules.
    if (plain(previous) && plain(cp)) break;
    if (utf8proc_grapheme_break_stateful(previous, cp, &state)) break;
    previous = cp;
    end += next.length;
  }
  return end - at;
}

// A cluster shows as its first character does, except that an emoji
// presentation selector or a second regional indicator (a flag) makes it
// an emoji two cells wide.
ClusterWidth cluster_width(std::string_view cluster) {
  Utf8Char first = read_utf8_char(cluster, 0);
  if (first.form != Utf8Char::Form::kWhole) return ClusterWidth::kNone;
  const auto cp = static_cast<utf8proc_int32_t>(first.cp);
  const utf8proc_category_t category = utf8proc_category(cp);
  if (category == UTF8PROC_CATEGORY_CC || category == UTF8PROC_CATEGORY_CF || category == UTF8PROC_CATEGORY_ZL ||
      category == UTF8PROC_CATEGORY_ZP || category == UTF8PROC_CATEGORY_CS || category == UTF8PROC_CATEGORY_CN)
    return ClusterWidth::kNone;
  if (category == UTF8PROC_CATEGORY_MN || category == UTF8PROC_CATEGORY_ME) return ClusterWidth::kNone;
  if (utf8proc_charwidth(cp) == 2) return ClusterWidth::kWide;
  const bool flag = first.cp >= 0x1f1e6 && first.cp <= 0x1f1ff && cluster.size() > first.length;
  if (flag || cluster.find("\xEF\xB8\x8F") != std::string_view::npos) return ClusterWidth::kWide;  // U+FE0F
  return ambiguous(first.cp) ? ClusterWidth::kAmbiguous : ClusterWidth::kNarrow;
}

const char* unicode_version() { return utf8proc_unicode_version(); }

}  // namespace platform

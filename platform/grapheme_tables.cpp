#include "platform/grapheme_tables.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "platform/cp932_unicode.h"

namespace platform::grapheme_tables {

namespace {

// Unicode's Grapheme_Cluster_Break values (and Extended_Pictographic), by
// their own names. EmojiZwj is no property: an emoji, its extenders and a
// zero width joiner seen so far (rule GB11).
enum class Break : uint8_t {
  Other, CR, LF, Control, Extend, ZWJ, Regional_Indicator, Prepend, SpacingMark,
  L, V, T, LV, LVT, Extended_Pictographic, EmojiZwj,
};

struct BreakRange {
  uint32_t from, to;
  Break value;
};
struct Range {
  uint32_t from, to;
};

#include "unicode_tables.inc"

template <typename R, size_t N>
const R* range_of(const R (&table)[N], uint32_t cp) {
  const R* at = std::upper_bound(std::begin(table), std::end(table), cp,
                                 [](uint32_t v, const R& r) { return v < r.from; });
  return at != std::begin(table) && cp <= (at - 1)->to ? at - 1 : nullptr;
}

Break break_of(uint32_t cp) {
  const BreakRange* r = range_of(kBreaks, cp);
  return r ? r->value : Break::Other;
}

bool is_control(Break b) { return b == Break::CR || b == Break::LF || b == Break::Control; }

// Whether UAX #29 lets a cluster end between a character of class before
// and one of class after (rules GB3 to GB999).
bool may_break(Break before, Break after) {
  if (before == Break::CR && after == Break::LF) return false;
  if (is_control(before) || is_control(after)) return true;
  if (before == Break::L && (after == Break::L || after == Break::V || after == Break::LV || after == Break::LVT))
    return false;
  if ((before == Break::LV || before == Break::V) && (after == Break::V || after == Break::T)) return false;
  if ((before == Break::LVT || before == Break::T) && after == Break::T) return false;
  if (after == Break::Extend || after == Break::ZWJ || after == Break::SpacingMark || before == Break::Prepend)
    return false;
  if (before == Break::EmojiZwj && after == Break::Extended_Pictographic) return false;
  if (before == Break::Regional_Indicator && after == Break::Regional_Indicator) return false;
  return true;
}

// The class that stands for everything before the next character: a second
// regional indicator closes its pair, and an emoji keeps its extenders and
// a joiner in view.
Break state_after(Break state, Break next) {
  if (state == Break::Regional_Indicator && next == Break::Regional_Indicator) return Break::Other;
  if (state == Break::Extended_Pictographic) {
    if (next == Break::Extend) return Break::Extended_Pictographic;
    if (next == Break::ZWJ) return Break::EmojiZwj;
  }
  return next;
}

}  // namespace

size_t grapheme_cluster_length(std::string_view text, size_t at) {
  Utf8Char first = read_utf8_char(text, at);
  if (first.form != Utf8Char::Form::kWhole) return first.length;
  Break state = break_of(first.cp);
  size_t end = at + first.length;
  while (end < text.size()) {
    Utf8Char next = read_utf8_char(text, end);
    if (next.form != Utf8Char::Form::kWhole) break;
    const Break b = break_of(next.cp);
    if (may_break(state, b)) break;
    state = state_after(state, b);
    end += next.length;
  }
  return end - at;
}

// As the library's: the first character decides, but an emoji presentation
// selector or a second regional indicator (a flag) makes an emoji.
ClusterWidth cluster_width(std::string_view cluster) {
  Utf8Char first = read_utf8_char(cluster, 0);
  if (first.form != Utf8Char::Form::kWhole || range_of(kZeroWidth, first.cp)) return ClusterWidth::kNone;
  if (range_of(kWide, first.cp)) return ClusterWidth::kWide;
  const bool flag = first.cp >= 0x1f1e6 && first.cp <= 0x1f1ff && cluster.size() > first.length;
  if (flag || cluster.find("\xEF\xB8\x8F") != std::string_view::npos) return ClusterWidth::kWide;  // U+FE0F
  return range_of(kAmbiguousWidth, first.cp) ? ClusterWidth::kAmbiguous : ClusterWidth::kNarrow;
}

const char* unicode_version() { return kUnicodeVersion; }

}  // namespace platform::grapheme_tables

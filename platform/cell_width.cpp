/*
 * Looks a code point up in two small constant tables, one for its width class and one for the line
 * that fills the cell after a one-cell box-drawing glyph; a miss gives 1 or null.
 */
#include "platform/cell_width.h"

namespace platform {

namespace {

// One-cell box-drawing glyphs whose right side continues a horizontal line:
// their second cell gets a line, so frames stay closed.
struct LineFiller {
  uint32_t cp;
  const char* filler;  // UTF-8
};
// The filler matches the weight of the glyph's right arm, not of its verticals: 0x2520 takes the
// light line, 0x251d the heavy one.
const LineFiller kLineFillers[] = {
    {0x2500, "\u2500"}, {0x250c, "\u2500"}, {0x2514, "\u2500"}, {0x251c, "\u2500"},  // ─ ┌ └ ├
    {0x252c, "\u2500"}, {0x2534, "\u2500"}, {0x253c, "\u2500"}, {0x2520, "\u2500"},  // ┬ ┴ ┼ ┠
    {0x2530, "\u2500"}, {0x2538, "\u2500"}, {0x2542, "\u2500"},                      // ┰ ┸ ╂
    {0x2501, "\u2501"}, {0x250f, "\u2501"}, {0x2517, "\u2501"}, {0x2523, "\u2501"},  // ━ ┏ ┗ ┣
    {0x2533, "\u2501"}, {0x253b, "\u2501"}, {0x254b, "\u2501"}, {0x251d, "\u2501"},  // ┳ ┻ ╋ ┝
    {0x252f, "\u2501"}, {0x2537, "\u2501"}, {0x253f, "\u2501"},                      // ┯ ┷ ┿
};

}  // namespace

int east_asian_width(uint32_t cp) {
  struct Range {
    uint32_t from, to;
  };
  static const Range kWide[] = {
      {0x1100, 0x115f}, {0x2e80, 0x303e}, {0x3041, 0x33ff}, {0x3400, 0x4dbf}, {0x4e00, 0x9fff},
      {0xa000, 0xa4cf}, {0xac00, 0xd7a3}, {0xf900, 0xfaff}, {0xfe30, 0xfe4f}, {0xff00, 0xff60},
      {0xffe0, 0xffe6},
  };
  // Both ends count: 0xff60 gives 2, while 0xff61 lies between two ranges and gives 1.
  for (const auto& r : kWide)
    if (cp >= r.from && cp <= r.to) return 2;
  return 1;
}

const char* line_filler_utf8(uint32_t cp) {
  for (const auto& f : kLineFillers)
    if (f.cp == cp) return f.filler;
  return nullptr;
}

}  // namespace platform

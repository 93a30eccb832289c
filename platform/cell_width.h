// How many cells a character takes, as East Asian terminals and consoles
// see it, and what fills the second cell of a one-cell glyph that stands for
// a two-byte character. Shared by every screen that shows CP932 cells.
#pragma once
#include <cstdint>

namespace platform {

// Width class of a code point: 2 wide, 1 ambiguous (one or two cells,
// depending on the terminal's or the console's font).
int east_asian_width(uint32_t cp);

// The UTF-8 line that continues a one-cell box-drawing glyph to the right,
// so frames stay closed; null where a blank fills the cell.
const char* line_filler_utf8(uint32_t cp);

}  // namespace platform

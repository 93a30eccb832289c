// One rule for the grid and the terminal alike: the bytes 07, 08, 0A and 0D
// act on the write position of a screen write and are never stored or sent.
#pragma once

namespace platform {

// True when b was one of them: 07 does nothing, 08 steps left but not past
// column 0, 0D goes to column 0, 0A goes one row down and never scrolls.
inline bool apply_control_byte(unsigned char b, int& col, int& row) {
  switch (b) {
    case 0x07: return true;
    case 0x08: if (col > 0) --col; return true;
    case 0x0d: col = 0; return true;
    case 0x0a: ++row; return true;
    default: return false;
  }
}

}  // namespace platform

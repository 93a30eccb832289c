// The text screen as the launcher sees it: cells of a byte and an attribute
// at absolute positions, never cleared, scrolled or read back.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "launcher/state/context.h"
#include "platform/cell_grid.h"

namespace karvel {

// The widest screen the launcher uses, whatever the display reports.
inline constexpr int16_t kMaxColumns = 127;
// The tallest: the largest window (256 lines, frame, shadow and the row
// below) and the information box's 256 lines fit. A taller display keeps
// its rows below blank, as a wider one keeps its columns past 127.
inline constexpr int16_t kMaxRows = 260;
static_assert(kMaxColumns < platform::kMaxGridCols && kMaxRows <= platform::kMaxGridRows,
              "every cell the launcher draws is one the platforms keep");

void get_screen_size(Launcher& k, int16_t& cols, int16_t& rows);
void set_cursor(Launcher& k, int col, int row);
// The bytes into consecutive cells with one attribute; the cursor stays.
void put_attr_text(Launcher& k, int col, int row, std::string_view text, int16_t attr);
// Bytes from .. from + count - 1 of a text that lies along the row from
// column 0, each at its own column: the pieces of one such text written at
// different times show its characters whole where they meet.
void put_row_text(Launcher& k, int row, std::string_view text, size_t from, size_t count, int16_t attr);
// put_attr_text with attr_normal=.
void put_text(Launcher& k, int col, int row, std::string_view text);

}  // namespace karvel

/*
 * Hands the screen code's calls on to the platform, narrowing attributes to a byte; positions and
 * lengths go through unchecked.
 */
#include "launcher/screen/screen.h"

namespace karvel {

void get_screen_size(Launcher& k, int16_t& cols, int16_t& rows) { k.platform.get_screen_size(cols, rows); }

void set_cursor(Launcher& k, int col, int row) { k.platform.set_cursor(col, row); }

void put_attr_text(Launcher& k, int col, int row, std::string_view text, int16_t attr) {
  // Only the low eight bits of an attribute reach the screen.
  k.platform.put_attr_text(col, row, text.data(), text.size(), static_cast<uint8_t>(attr & 0xff));
}

void put_row_text(Launcher& k, int row, std::string_view text, size_t from, size_t count, int16_t attr) {
  k.platform.put_row_text(row, text.data(), text.size(), from, count, static_cast<uint8_t>(attr & 0xff));
}

// Reads the setting at each call, so a changed attr_normal shows from the next drawing on.
void put_text(Launcher& k, int col, int row, std::string_view text) {
  put_attr_text(k, col, row, text, k.settings.attr_normal);
}

}  // namespace karvel

#include "platform/windows/windows_console_screen.h"

#include <windows.h>

#include "platform/cell_width.h"
#include "platform/write_position.h"

namespace platform {

namespace {

constexpr wchar_t kPlaceholder = L'?';
constexpr wchar_t kUnknown = 0;
// Keeps wine's terminal layout right in the trailing cell of a wide glyph,
// where a repeated character would be printed twice.
constexpr wchar_t kZeroWidthSpace = 0x200b;

bool is_lead(int b) { return (b >= 0x81 && b <= 0x9f) || (b >= 0xe0 && b <= 0xfc); }
bool is_trail(int b) { return (b >= 0x40 && b <= 0x7e) || (b >= 0x80 && b <= 0xfc); }

// One CP932 character to UTF-16; bytes CP932 leaves undefined come back as
// C1 controls or private-use characters and count as unmapped.
wchar_t to_utf16(const char* bytes, int n) {
  wchar_t w[2];
  if (MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, bytes, n, w, 2) != 1) return kPlaceholder;
  if ((w[0] >= 0x80 && w[0] <= 0x9f) || (w[0] >= 0xe000 && w[0] <= 0xf8ff)) return kPlaceholder;
  return w[0];
}

wchar_t single_byte_glyph(int b) {
  if (b >= 0x20 && b < 0x7f) return static_cast<wchar_t>(b);
  if (b >= 0xa1 && b <= 0xdf) {
    char c = static_cast<char>(b);
    return to_utf16(&c, 1);
  }
  return kPlaceholder;  // a control byte, or one that no character has
}

wchar_t filler_for(wchar_t glyph) {
  const char* line = line_filler_utf8(glyph);
  wchar_t w[2];
  if (line && MultiByteToWideChar(CP_UTF8, 0, line, -1, w, 2) == 2) return w[0];
  return L' ';
}

// The PC's foreground 7 on a coloured background.
bool grey_on_colour(uint16_t attr) { return (attr & 0x0f) == 0x07 && (attr & 0xf0) != 0; }

}  // namespace

WindowsConsoleScreen::WindowsConsoleScreen(int cols, int rows, bool wine)
    : cols_(cols), rows_(rows), wine_(wine), bytes_(static_cast<size_t>(cols * rows)),
      shown_(static_cast<size_t>(cols * rows), ConsoleCell{kUnknown, 0}) {}

void WindowsConsoleScreen::put(int col, int row, const char* text, size_t length, uint8_t attr) {
  if (col < 0 || row < 0 || col >= cols_ || row >= rows_) return;
  for (size_t i = 0; i < length; ++i) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    if (apply_control_byte(b, col, row)) {
      if (row >= rows_) return;  // never scrolls
      continue;
    }
    // A pair only when both bytes come in the same write, as on a terminal.
    bool pair = is_lead(b) && i + 1 < length && is_trail(static_cast<unsigned char>(text[i + 1]));
    ByteCell* r = &bytes_[static_cast<size_t>(row * cols_)];
    if (pair && col + 1 < cols_) {
      uint16_t code = static_cast<uint16_t>(b << 8 | static_cast<unsigned char>(text[i + 1]));
      r[col] = {b, attr, 1, code};
      r[col + 1] = {static_cast<unsigned char>(text[i + 1]), attr, 2, code};
    } else if (col < cols_) {
      r[col] = {pair ? int16_t{'?'} : int16_t{b}, attr, 0, 0};  // a half that does not fit
    }
    if (pair) ++i;
    col += pair ? 2 : 1;
  }
}

// What a terminal leaves of a character whose other half was overwritten:
// a one-cell glyph stays (or its filler does), a wide glyph goes blank.
ConsoleCell WindowsConsoleScreen::orphan_half(const ByteCell& cell) const {
  char two[2] = {static_cast<char>(cell.code >> 8), static_cast<char>(cell.code & 0xff)};
  wchar_t glyph = to_utf16(two, 2);
  if (glyph == kPlaceholder) return {kPlaceholder, cell.attr};
  if (east_asian_width(glyph) == 2 || ambiguous_wide_) return {L' ', cell.attr};
  return {cell.half == 1 ? glyph : filler_for(glyph), cell.attr};
}

std::vector<ConsoleCell> WindowsConsoleScreen::compose_row(int row) const {
  std::vector<ConsoleCell> cells(static_cast<size_t>(cols_), ConsoleCell{kUnknown, 0});
  const ByteCell* r = &bytes_[static_cast<size_t>(row * cols_)];
  for (int c = 0; c < cols_; ++c) {
    if (r[c].byte < 0) continue;
    bool whole = r[c].half == 1 && c + 1 < cols_ && r[c + 1].half == 2 && r[c + 1].code == r[c].code;
    if (!whole) {
      cells[c] = r[c].half ? orphan_half(r[c]) : ConsoleCell{single_byte_glyph(r[c].byte), r[c].attr};
      continue;
    }
    char two[2] = {static_cast<char>(r[c].byte), static_cast<char>(r[c + 1].byte)};
    wchar_t glyph = to_utf16(two, 2);
    if (glyph == kPlaceholder) {
      cells[c] = {kPlaceholder, r[c].attr};
      cells[c + 1] = {kPlaceholder, r[c + 1].attr};
    } else if (east_asian_width(glyph) == 2 || ambiguous_wide_) {
      if (wine_) {
        cells[c] = {glyph, r[c].attr};
        cells[c + 1] = {kZeroWidthSpace, r[c + 1].attr};
      } else {
        cells[c] = {glyph, static_cast<uint16_t>(r[c].attr | COMMON_LVB_LEADING_BYTE)};
        cells[c + 1] = {glyph, static_cast<uint16_t>(r[c + 1].attr | COMMON_LVB_TRAILING_BYTE)};
      }
    } else {
      cells[c] = {glyph, r[c].attr};
      cells[c + 1] = {filler_for(glyph), r[c + 1].attr};
    }
    ++c;
  }
  return cells;
}

// Under wine, a foreground 7 resets the outer terminal's background while
// wine thinks it kept it: such cells go out on black first, then again in
// their colours, so wine sends the background afresh.
void WindowsConsoleScreen::add_writes(int row, const std::vector<ConsoleCell>& cells, int from, int to,
                                      std::vector<ConsoleWrite>& out) {
  ConsoleWrite w{from, row, std::vector<ConsoleCell>(cells.begin() + from, cells.begin() + to)};
  if (!wine_) {
    out.push_back(std::move(w));
    return;
  }
  ConsoleWrite first = w;
  for (auto& cell : first.cells)
    if (grey_on_colour(cell.attr)) cell.attr = 0x07;
  out.push_back(std::move(first));
  for (int c = from; c < to;) {
    if (!grey_on_colour(cells[c].attr)) {
      ++c;
      continue;
    }
    int end = c;
    while (end < to && grey_on_colour(cells[end].attr)) ++end;
    out.push_back({c, row, std::vector<ConsoleCell>(cells.begin() + c, cells.begin() + end)});
    c = end;
  }
}

std::vector<ConsoleWrite> WindowsConsoleScreen::take_writes() {
  std::vector<ConsoleWrite> out;
  for (int row = 0; row < rows_; ++row) {
    std::vector<ConsoleCell> cells = compose_row(row);
    ConsoleCell* shown = &shown_[static_cast<size_t>(row * cols_)];
    // Runs of changed cells; a cell never written is left as the console has it.
    for (int c = 0; c < cols_;) {
      if (cells[c].ch == kUnknown || cells[c] == shown[c]) {
        ++c;
        continue;
      }
      int end = c;
      while (end < cols_ && cells[end].ch != kUnknown && !(cells[end] == shown[end])) ++end;
      // A wide glyph goes out whole.
      if (c > 0 && (cells[c].attr & COMMON_LVB_TRAILING_BYTE)) --c;
      if (end < cols_ && (cells[end - 1].attr & COMMON_LVB_LEADING_BYTE)) ++end;
      if (wine_ && c > 0 && cells[c].ch == kZeroWidthSpace && cells[c - 1].ch != kUnknown) --c;
      if (wine_ && end < cols_ && cells[end].ch == kZeroWidthSpace) ++end;
      add_writes(row, cells, c, end, out);
      for (int i = c; i < end; ++i) shown[i] = cells[i];
      c = end;
    }
  }
  return out;
}

void WindowsConsoleScreen::forget() {
  for (auto& b : bytes_) b.byte = -1;
  for (auto& s : shown_) s = ConsoleCell{kUnknown, 0};
}

}  // namespace platform

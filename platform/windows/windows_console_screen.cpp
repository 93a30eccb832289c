#include "platform/windows/windows_console_screen.h"

#include <windows.h>

#include "platform/cell_width.h"

namespace platform {

namespace {

constexpr wchar_t kPlaceholder = L'?';
constexpr wchar_t kUnknown = 0;
// Keeps wine's terminal layout right in the trailing cell of a wide glyph,
// where a repeated character would be printed twice.
constexpr wchar_t kZeroWidthSpace = 0x200b;

// One CP932 character to UTF-16; bytes CP932 leaves undefined come back as
// C1 controls or private-use characters and count as unmapped.
wchar_t to_utf16(const char* bytes, int n) {
  wchar_t w[2];
  if (MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, bytes, n, w, 2) != 1) return kPlaceholder;
  if ((w[0] >= 0x80 && w[0] <= 0x9f) || (w[0] >= 0xe000 && w[0] <= 0xf8ff)) return kPlaceholder;
  return w[0];
}

// A byte that no character has (80, A0, FD-FF) is a blank, as on a text
// display and a terminal; a control byte is a placeholder.
wchar_t single_byte_glyph(int b) {
  if (b >= 0x20 && b < 0x7f) return static_cast<wchar_t>(b);
  if (b >= 0xa1 && b <= 0xdf) {
    char c = static_cast<char>(b);
    return to_utf16(&c, 1);
  }
  if (b == 0x80 || b == 0xa0 || b >= 0xfd) return L' ';
  return kPlaceholder;
}

wchar_t filler_for(wchar_t glyph) {
  const char* line = line_filler_utf8(glyph);
  wchar_t w[2];
  if (line && MultiByteToWideChar(CP_UTF8, 0, line, -1, w, 2) == 2) return w[0];
  return L' ';
}

// The part of the window the grid keeps: past it nothing is drawn, and
// erase_screen fills it.
int kept(int n, int most) { return n < 0 ? 0 : n < most ? n : most; }

// The PC's foreground 7 on a coloured background.
bool grey_on_colour(uint16_t attr) { return (attr & 0x0f) == 0x07 && (attr & 0xf0) != 0; }

}  // namespace

WindowsConsoleScreen::WindowsConsoleScreen(int cols, int rows, bool wine)
    : cols_(kept(cols, kMaxGridCols)), rows_(kept(rows, kMaxGridRows)), wine_(wine), grid_(cols_, rows_),
      shown_(static_cast<size_t>(cols_ * rows_), ConsoleChar{kUnknown, 0}) {}

std::vector<ConsoleChar> WindowsConsoleScreen::compose_row(int row) const {
  std::vector<ScreenChar> shown;
  grid_.compose_row(row, shown);
  std::vector<ConsoleChar> cells(static_cast<size_t>(cols_), ConsoleChar{kUnknown, 0});
  for (int c = 0; c < cols_; ++c) {
    const ScreenChar& sc = shown[static_cast<size_t>(c)];
    if (sc.part == ScreenChar::Part::kUnwritten || sc.part == ScreenChar::Part::kRightHalf) continue;
    if (sc.part == ScreenChar::Part::kWhole) {
      cells[c] = {single_byte_glyph(sc.code), look_of(sc.attr)};
      continue;
    }
    const uint16_t second_attr = look_of(shown[static_cast<size_t>(c + 1)].attr);
    char two[2] = {static_cast<char>(sc.code >> 8), static_cast<char>(sc.code & 0xff)};
    wchar_t glyph = to_utf16(two, 2);
    if (glyph == kPlaceholder) {
      cells[c] = {kPlaceholder, look_of(sc.attr)};
      cells[c + 1] = {kPlaceholder, second_attr};
    } else if (east_asian_width(glyph) == 2 || ambiguous_wide_) {
      if (wine_) {
        cells[c] = {glyph, look_of(sc.attr)};
        cells[c + 1] = {kZeroWidthSpace, second_attr};
      } else {
        cells[c] = {glyph, static_cast<uint16_t>(look_of(sc.attr) | COMMON_LVB_LEADING_BYTE)};
        cells[c + 1] = {glyph, static_cast<uint16_t>(second_attr | COMMON_LVB_TRAILING_BYTE)};
      }
    } else {
      cells[c] = {glyph, look_of(sc.attr)};
      cells[c + 1] = {filler_for(glyph), second_attr};
    }
    ++c;
  }
  return cells;
}

// Under wine, a foreground 7 resets the outer terminal's background while
// wine thinks it kept it: such cells go out on black first, then again in
// their colours, so wine sends the background afresh.
void WindowsConsoleScreen::add_writes(int row, const std::vector<ConsoleChar>& cells, int from, int to,
                                      std::vector<ConsoleWrite>& out) {
  ConsoleWrite w{from, row, std::vector<ConsoleChar>(cells.begin() + from, cells.begin() + to)};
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
    out.push_back({c, row, std::vector<ConsoleChar>(cells.begin() + c, cells.begin() + end)});
    c = end;
  }
}

std::vector<ConsoleWrite> WindowsConsoleScreen::take_writes() {
  std::vector<ConsoleWrite> out;
  for (int row = 0; row < rows_; ++row) {
    if (!grid_.row_changed(row)) continue;
    grid_.clear_changed(row);
    std::vector<ConsoleChar> cells = compose_row(row);
    ConsoleChar* shown = &shown_[static_cast<size_t>(row * cols_)];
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
  grid_.forget();
  for (auto& s : shown_) s = ConsoleChar{kUnknown, 0};
}

void WindowsConsoleScreen::resize(int cols, int rows) {
  cols_ = kept(cols, kMaxGridCols);
  rows_ = kept(rows, kMaxGridRows);
  grid_.resize(cols_, rows_);
  shown_.assign(static_cast<size_t>(cols_ * rows_), ConsoleChar{kUnknown, 0});
}

}  // namespace platform

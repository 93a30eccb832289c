#include "platform/windows/windows_console_screen.h"

#include <windows.h>

#include "platform/cell_width.h"
#include "platform/windows/windows_text.h"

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

// Composed (NFC), a letter and its accent are one UTF-16 unit where Unicode
// has the pair as one character: the one cell a console's cell can hold.
std::wstring composed(const std::wstring& w) {
  int n = NormalizeString(NormalizationC, w.data(), static_cast<int>(w.size()), nullptr, 0);
  if (n <= 0) return w;
  std::wstring out(static_cast<size_t>(n), L'\0');
  n = NormalizeString(NormalizationC, w.data(), static_cast<int>(w.size()), out.data(), n);
  if (n <= 0) return w;
  out.resize(static_cast<size_t>(n));
  return out;
}

}  // namespace

const std::wstring& WindowsConsoleScreen::text_of(uint16_t code, const ClusterCodes::Entry& e) const {
  auto found = texts_.find(code);
  if (found != texts_.end()) return found->second;
  return texts_[code] = composed(wide_from(ClusterCodes::screen_text(e), CP_UTF8));
}

// A code's cells: its text's first unit in the first, its next units in the
// next cells while they last (wine's console shows a cell's unit, so two
// halves of a surrogate pair show the character), then fillers. A code the
// screens show as placeholders is written cell by cell.
bool WindowsConsoleScreen::put_cluster(uint16_t code, uint16_t attr, uint16_t second_attr, int col,
                                       std::vector<ConsoleChar>& cells) const {
  const ClusterCodes::Entry* e = codes_ ? codes_->find(code) : nullptr;
  if (!e) return false;
  if (!e->placeholder.empty()) {
    for (int i = 0; i < e->cells; ++i) {
      const char ch = static_cast<size_t>(i) < e->placeholder.size() ? e->placeholder[static_cast<size_t>(i)] : ' ';
      cells[static_cast<size_t>(col + i)] = {static_cast<wchar_t>(ch), i == 0 ? attr : second_attr};
    }
    return true;
  }
  const std::wstring& text = text_of(code, *e);
  const wchar_t filler = wine_ ? kZeroWidthSpace : L' ';
  for (int i = 0; i < e->cells; ++i) {
    const wchar_t ch = static_cast<size_t>(i) < text.size() ? text[static_cast<size_t>(i)] : filler;
    cells[static_cast<size_t>(col + i)] = {ch, i == 0 ? attr : second_attr, code, i == 0};
  }
  return true;
}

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
      if (!put_cluster(sc.code, look_of(sc.attr), 0, c, cells)) cells[c] = {single_byte_glyph(sc.code), look_of(sc.attr)};
      continue;
    }
    const uint16_t second_attr = look_of(shown[static_cast<size_t>(c + 1)].attr);
    if (put_cluster(sc.code, look_of(sc.attr), second_attr, c, cells)) {
      ++c;
      continue;
    }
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
  ConsoleWrite w{from, row, std::vector<ConsoleChar>(cells.begin() + from, cells.begin() + to), {}};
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
    out.push_back({c, row, std::vector<ConsoleChar>(cells.begin() + c, cells.begin() + end), {}});
    c = end;
  }
}

// The clusters of [from, to) first, each as its text; then the other cells,
// which put right whatever a cluster wider on the console than here covered.
void WindowsConsoleScreen::add_cluster_writes(int row, const std::vector<ConsoleChar>& cells, int from, int to,
                                              std::vector<ConsoleWrite>& out) {
  for (int c = from; c < to; ++c) {
    if (!cells[c].first) continue;
    int end = c + 1;
    while (end < to && cells[end].code == cells[c].code && !cells[end].first) ++end;
    out.push_back({c, row, std::vector<ConsoleChar>(cells.begin() + c, cells.begin() + end),
                   text_of(cells[c].code, *codes_->find(cells[c].code))});
  }
  for (int c = from; c < to;) {
    if (cells[c].code != 0) {
      ++c;
      continue;
    }
    int end = c;
    while (end < to && cells[end].code == 0) ++end;
    add_writes(row, cells, c, end, out);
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
      // So does a cluster, and what follows it on the row, in case the
      // console gives it more cells than the launcher does.
      while (c > 0 && cells[c].code != 0 && !cells[c].first) --c;
      bool cluster = false;
      for (int i = c; i < end; ++i) cluster = cluster || cells[i].code != 0;
      if (cluster)
        while (end < cols_ && cells[end].ch != kUnknown) ++end;
      add_cluster_writes(row, cells, c, end, out);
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

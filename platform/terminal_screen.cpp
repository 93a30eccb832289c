/*
 * Turns positioned CP932 text into escape sequences and glyph bytes, sending a character only when
 * its cell is not already recorded as showing it. put splits the text into bytes and pairs, clips
 * them and hands each to draw, which checks cells_ and appends position, colour and glyph to out_.
 * The records change as output is appended, not when it is sent, so whatever take_output returns
 * has to reach the terminal, in order.
 */
#include "platform/terminal_screen.h"

#include <cerrno>
#include <cstdio>
#include <iconv.h>

#include "platform/write_position.h"

namespace platform {

namespace {

constexpr char kPlaceholder = '?';

// PC colour order (blue 1, green 2, red 4) to ANSI order (red 1, green 2, blue 4).
const int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

bool is_lead(unsigned char b) { return (b >= 0x81 && b <= 0x9f) || (b >= 0xe0 && b <= 0xfc); }
bool is_trail(unsigned char b) { return (b >= 0x40 && b <= 0x7e) || (b >= 0x80 && b <= 0xfc); }

// Succeeds only if the whole input converts into the 16-byte buffer; on failure out is left
// untouched. The second iconv call resets the descriptor, so a rejected sequence cannot affect the
// next conversion.
bool convert(void* cd, const char* in, size_t n, std::string& out) {
  if (cd == reinterpret_cast<void*>(-1)) return false;
  char* ip = const_cast<char*>(in);
  char buf[16];
  char* op = buf;
  size_t il = n, ol = sizeof buf;
  size_t r = iconv(static_cast<iconv_t>(cd), &ip, &il, &op, &ol);
  iconv(static_cast<iconv_t>(cd), nullptr, nullptr, nullptr, nullptr);
  if (r == static_cast<size_t>(-1) || il != 0) return false;
  out.assign(buf, static_cast<size_t>(op - buf));
  return true;
}

std::string convert_utf8(const char* utf8, const char* charset) {
  iconv_t cd = iconv_open(charset, "UTF-8");
  std::string out;
  if (cd != reinterpret_cast<iconv_t>(-1)) {
    convert(cd, utf8, std::string(utf8).size(), out);
    iconv_close(cd);
  }
  return out;
}

}  // namespace

std::string sgr_for(uint8_t attr) {
  char b[32];
  // For attr 0x1e, bit 3 gives 90 and PC colour 6 maps to 3, so 93; background 1 maps to 4, so 44:
  // ESC[0;93;44m. The leading 0 clears a blink left by the previous attribute.
  int fg = ((attr & 0x08) ? 90 : 30) + kPcToAnsi[attr & 7];
  int bg = 40 + kPcToAnsi[(attr >> 4) & 7];
  std::snprintf(b, sizeof b, "\033[0;%d;%d%sm", fg, bg, (attr & 0x80) ? ";5" : "");
  return b;
}

TerminalScreen::TerminalScreen(int cols, int rows, const char* charset)
    : cols_(cols), rows_(rows), charset_(charset), cells_(static_cast<size_t>(cols * rows)) {
  to_charset_ = iconv_open(charset, "CP932");
  to_ucs4_ = iconv_open("UCS-4LE", "CP932");
}

TerminalScreen::~TerminalScreen() {
  if (to_charset_ != reinterpret_cast<void*>(-1)) iconv_close(static_cast<iconv_t>(to_charset_));
  if (to_ucs4_ != reinterpret_cast<void*>(-1)) iconv_close(static_cast<iconv_t>(to_ucs4_));
}

const Glyph& TerminalScreen::glyph_of(uint16_t code) {
  auto found = glyphs_.find(code);
  if (found != glyphs_.end()) return found->second;
  Glyph g;
  char bytes[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xff)};
  bool two = code > 0xff;
  const char* in = two ? bytes : bytes + 1;
  std::string ucs4;
  if (!convert(to_charset_, in, two ? 2 : 1, g.bytes) || !convert(to_ucs4_, in, two ? 2 : 1, ucs4) ||
      ucs4.size() != 4) {
    g.bytes.assign(two ? 2 : 1, kPlaceholder);  // unmapped: a placeholder a cell
    g.cells = two ? 2 : 1;
    return glyphs_[code] = g;
  }
  uint32_t cp = static_cast<uint8_t>(ucs4[0]) | static_cast<uint8_t>(ucs4[1]) << 8 |
                static_cast<uint8_t>(ucs4[2]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(ucs4[3])) << 24;
  g.cells = two ? 2 : 1;
  // The glyph takes one cell here but the text counts two, so a filler covers the second. That
  // depends on ambiguous_wide_, which is why changing the setting empties the cache.
  if (two && east_asian_width(cp) == 1 && !ambiguous_wide_) {
    if (const char* line = line_filler_utf8(cp)) g.filler = convert_utf8(line, charset_.c_str());
    if (g.filler.empty()) g.filler = " ";
  }
  return glyphs_[code] = g;
}

void TerminalScreen::move_to(int col, int row) {
  if (col == cur_col_ && row == cur_row_) return;
  char b[32];
  std::snprintf(b, sizeof b, "\033[%d;%dH", row + 1, col + 1);
  out_ += b;
  cur_col_ = col;
  cur_row_ = row;
}

void TerminalScreen::use_attr(uint8_t attr) {
  if (attr == attr_) return;
  out_ += sgr_for(attr);
  attr_ = attr;
}

// A wide glyph half overwritten takes its other half with it on a terminal.
void TerminalScreen::unhook_neighbours(int col, int row) {
  // A right half makes the cell to its left unknown, a left half the one to its right, so the next
  // draw there sends it again.
  int32_t c = at(col, row).content;
  if (c >= 0x20000 && col > 0) at(col - 1, row).content = -1;
  if (c >= 0x10000 && c < 0x20000 && col + 1 < cols_) at(col + 1, row).content = -1;
}

void TerminalScreen::draw(int col, int row, uint16_t code, int cells, uint8_t attr) {
  // Pair 0x82a0 is recorded as 0x182a0 and 0x282a0, so a half never compares equal to a single
  // byte or to the other half.
  int32_t first = cells == 2 ? 0x10000 | code : code;
  bool same = at(col, row).content == first && at(col, row).attr == attr &&
              (cells == 1 || (at(col + 1, row).content == (0x20000 | code) && at(col + 1, row).attr == attr));
  if (same) return;
  // Has to run before the cells are recorded below, since it reads their old contents.
  for (int i = 0; i < cells; ++i) unhook_neighbours(col + i, row);
  const Glyph& g = glyph_of(code);
  move_to(col, row);
  use_attr(attr);
  out_ += g.bytes;
  out_ += g.filler;
  at(col, row) = {first, attr};
  if (cells == 2) at(col + 1, row) = {0x20000 | code, attr};
  cur_col_ += cells;
  if (cur_col_ >= cols_) cur_col_ = -1;  // with wrap off the cursor sticks at the edge
}

void TerminalScreen::put(int col, int row, const char* text, size_t length, uint8_t attr) {
  if (col < 0 || row < 0 || col >= cols_ || row >= rows_) return;
  for (size_t i = 0; i < length; ++i) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    if (apply_control_byte(b, col, row)) {
      if (row >= rows_) return;  // never scrolls
      continue;
    }
    bool pair = is_lead(b) && i + 1 < length && is_trail(static_cast<unsigned char>(text[i + 1]));
    // Past the right edge nothing is drawn but col still advances. With 80 columns, a pair at
    // column 79 shows one placeholder there and moves col to 81.
    if (col < cols_) {
      if (pair && col + 1 < cols_) {
        draw(col, row, static_cast<uint16_t>(b << 8 | static_cast<unsigned char>(text[i + 1])), 2, attr);
      } else {
        // A half of a character that does not fit, or a broken one.
        bool shown = !pair && !is_lead(b) && b >= 0x20 && b != 0x7f;
        draw(col, row, shown ? b : static_cast<uint16_t>(kPlaceholder), 1, attr);
      }
    }
    if (pair) ++i;
    col += pair ? 2 : 1;
  }
}

void TerminalScreen::set_cursor(int col, int row) {
  want_col_ = col;
  want_row_ = row;
}

std::string TerminalScreen::take_output() {
  if (want_col_ >= 0 && want_row_ >= 0 && want_col_ < cols_ && want_row_ < rows_) move_to(want_col_, want_row_);
  std::string out;
  out.swap(out_);
  return out;
}

void TerminalScreen::forget() {
  cur_col_ = cur_row_ = -1;
  attr_ = -1;
  // No character is recorded as -1, so this alone makes draw send each cell again; attr needs no
  // reset.
  for (auto& c : cells_) c.content = -1;
}

}  // namespace platform

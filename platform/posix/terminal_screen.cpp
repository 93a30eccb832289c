#include "platform/posix/terminal_screen.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>

#include "platform/cp932_unicode.h"
#include "platform/posix/terminal_codes.h"

namespace platform {

namespace {

constexpr char kPlaceholder = '?';

// PC colour order (blue 1, green 2, red 4) to ANSI order (red 1, green 2, blue 4).
const int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Frame characters and markers where the terminal's character set has no
// form for them: one ASCII character and a filler, still two cells each.
struct AsciiFrame {
  uint16_t code;  // CP932
  char glyph, filler;
};
const AsciiFrame kAsciiFrames[] = {
    {0x849f, '-', '-'}, {0x84a0, '|', ' '},  // ─ │
    {0x84a1, '+', '-'}, {0x84a2, '+', ' '},  // ┌ ┐
    {0x84a3, '+', ' '}, {0x84a4, '+', '-'},  // ┘ └
    {0x84a5, '+', '-'}, {0x84a6, '+', '-'},  // ├ ┬
    {0x84a7, '+', ' '}, {0x84a8, '+', '-'},  // ┤ ┴
    {0x84a9, '+', '-'},                      // ┼
    {0x8173, '<', '<'}, {0x8174, '>', '>'},  // 《 》 submenu markers
    {0x83cb, 'v', ' '},                      // ν check mark
    {0x81a3, '^', '-'}, {0x81a5, 'v', '-'},  // ▲ ▼ lines hidden above, below: in a border
    {0x8163, '.', '.'},                      // … a cut caption: two dots in its two cells
};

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

// An emoji sequence (joined, with a skin tone, a flag, a presentation
// selector): terminals disagree on its width, so the cursor's column after
// it is not taken for known.
bool emoji_sequence(std::string_view utf8) {
  size_t characters = 0;
  bool emoji_part = false;
  for (size_t at = 0; at < utf8.size(); ++characters) {
    const Utf8Char c = read_utf8_char(utf8, at);
    emoji_part = emoji_part || c.cp >= 0x1f000 || c.cp == 0x200d || c.cp == 0xfe0f || c.cp == 0x20e3;
    at += c.length;
  }
  return characters > 1 && emoji_part;
}

// As the PC shows the attribute; a colour from bit 3 is one of the bright
// eight (90-97), never bold, which terminals draw in a heavier face.
Pen pen_for(uint8_t attr) {
  Pen p;
  p.fg = ((attr & 0x08) ? 90 : 30) + kPcToAnsi[attr & 7];
  p.bg = 40 + kPcToAnsi[(attr >> 4) & 7];
  p.blink = (attr & 0x80) != 0;
  return p;
}

// The part of the terminal the grid keeps: past it nothing is drawn, and
// the erase of the whole display ("\033[2J") is what clears it.
int kept(int n, int most) { return n < 0 ? 0 : std::min(n, most); }

}  // namespace

std::string sgr_for(uint8_t attr) { return sgr_change(nullptr, pen_for(attr)); }

TerminalScreen::TerminalScreen(int cols, int rows, const char* charset)
    : cols_(kept(cols, kMaxGridCols)),
      rows_(kept(rows, kMaxGridRows)),
      charset_(charset),
      utf8_(is_utf8_charset(charset)),
      grid_(cols_, rows_),
      shown_(static_cast<size_t>(cols_ * rows_)) {
  if (utf8_) return;  // by table: no conversion to load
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
  if (const ClusterCodes::Entry* e = codes_ ? codes_->find(code) : nullptr) {
    g.bytes = ClusterCodes::screen_text(*e);
    g.cells = e->cells;
    g.width_unsure = e->placeholder.empty() && emoji_sequence(e->utf8);
    return glyphs_[code] = g;
  }
  char bytes[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xff)};
  bool two = code > 0xff;
  const char* in = two ? bytes : bytes + 1;
  std::string ucs4;
  uint32_t cp = utf8_ ? cp932_to_unicode(code) : 0;
  if (utf8_ && cp != 0) {
    append_utf8(cp, g.bytes);
  } else if (utf8_ || !convert(to_charset_, in, two ? 2 : 1, g.bytes) || !convert(to_ucs4_, in, two ? 2 : 1, ucs4) ||
             ucs4.size() != 4) {
    for (const auto& a : kAsciiFrames) {
      if (a.code != code) continue;
      g.bytes.assign(1, a.glyph);
      g.filler.assign(1, a.filler);
      g.cells = 2;
      return glyphs_[code] = g;
    }
    // A character the terminal cannot show: a placeholder a cell. A single
    // byte with no character at all (80, A0, FD-FF) is blank, as on a text display.
    g.bytes.assign(two ? 2 : 1, two ? kPlaceholder : ' ');
    g.cells = two ? 2 : 1;
    return glyphs_[code] = g;
  } else {
    cp = static_cast<uint8_t>(ucs4[0]) | static_cast<uint8_t>(ucs4[1]) << 8 | static_cast<uint8_t>(ucs4[2]) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(ucs4[3])) << 24;
  }
  g.cells = two ? 2 : 1;
  if (two && east_asian_width(cp) == 1 && !ambiguous_wide_) {
    if (const char* line = line_filler_utf8(cp)) g.filler = utf8_ ? std::string(line) : convert_utf8(line, charset_.c_str());
    if (g.filler.empty()) g.filler = " ";
  }
  return glyphs_[code] = g;
}

void TerminalScreen::move_to(int col, int row) {
  if (col == cur_col_ && row == cur_row_) return;
  // A move over unchanged cells, never the cells again: what the terminal
  // shows there is left alone even where resending it would be shorter.
  out_ += cursor_move(cur_col_, cur_row_, col, row);
  cur_col_ = col;
  cur_row_ = row;
}

// Without colours only two looks remain: the choice, and everything else.
int16_t TerminalScreen::look_of(uint8_t attr) const {
  if (!no_color_) return attr;
  return attr == choice_attr_ ? 0x100 : 0x101;
}

// The shortest change of rendition that shows attr. Colours that are not
// bright can also be shown as their swap in reverse video, which looks the
// same: a selection bar in the swapped colours of its window then costs one
// parameter, not a foreground and a background.
void TerminalScreen::use_attr(uint8_t attr) {
  int16_t look = look_of(attr);
  if (look == attr_) return;
  Pen want[2];
  int choices = 1;
  if (no_color_) {
    want[0].reverse = look == 0x100;
  } else {
    want[0] = pen_for(attr);
    if (!(attr & 0x08)) {
      want[1] = {want[0].bg - 10, want[0].fg + 10, want[0].blink, true};
      choices = 2;
    }
  }
  const Pen* from = pen_known_ ? &pen_ : nullptr;
  std::string best = sgr_change(from, want[0]);
  int chosen = 0;
  for (int i = 1; i < choices; ++i) {
    std::string code = sgr_change(from, want[i]);
    if (code.size() < best.size()) best = code, chosen = i;
  }
  out_ += best;
  pen_ = want[chosen];
  pen_known_ = true;
  attr_ = look;
}

// One character as the terminal is to show it, sent only when it differs.
void TerminalScreen::show(int col, int row, uint16_t code, int cells, uint8_t attr) {
  int16_t look = look_of(attr);
  int32_t first = cells == 2 ? 0x10000 | code : code;
  bool same = shown_at(col, row).content == first && shown_at(col, row).look == look &&
              (cells == 1 || (shown_at(col + 1, row).content == (0x20000 | code) && shown_at(col + 1, row).look == look));
  if (same) return;
  const Glyph& g = glyph_of(code);
  shown_at(col, row) = {first, look};
  if (cells == 2) shown_at(col + 1, row) = {0x20000 | code, look};
  if (!g.filler.empty() && !width_known_) {
    // A wide glyph covers its filler, a narrow one leaves it standing.
    move_to(col + 1, row);
    use_attr(attr);
    out_ += g.filler;
    cur_col_ = -1;
    move_to(col, row);
    out_ += g.bytes;
    cur_col_ = -1;
    return;
  }
  move_to(col, row);
  use_attr(attr);
  out_ += g.bytes;
  out_ += g.filler;
  cur_col_ += cells;
  if (cur_col_ >= cols_ || g.width_unsure) cur_col_ = -1;  // with wrap off the cursor sticks at the edge
}

bool TerminalScreen::append_width_probe(int& probe_col) {
  // Not on row 0, whose report "\033[1;3R" reads as Alt-F3; and where a
  // wide glyph still leaves the cursor room before the edge.
  for (int row = 1; row < rows_; ++row) {
    for (int col = 0; col + 2 < cols_; ++col) {
      int32_t c = shown_at(col, row).content;
      if (c < 0x10000 || c >= 0x20000) continue;
      const Glyph& g = glyph_of(static_cast<uint16_t>(c & 0xffff));
      if (g.filler.empty()) continue;
      move_to(col, row);
      use_attr(grid_.written(col, row).attr);
      out_ += g.bytes;
      out_ += "\033[6n";
      cur_col_ = -1;
      probe_col = col;
      return true;
    }
  }
  return false;
}

// Cells never written keep what the terminal shows.
void TerminalScreen::compose_row(int row) {
  grid_.compose_row(row, row_);
  for (int col = 0; col < cols_; ++col) {
    const ScreenChar& c = row_[static_cast<size_t>(col)];
    switch (c.part) {
      case ScreenChar::Part::kUnwritten:
      case ScreenChar::Part::kRightHalf: break;
      case ScreenChar::Part::kLeftHalf: show(col, row, c.code, 2, c.attr); break;
      case ScreenChar::Part::kWhole: {
        const bool printable = c.code >= 0x20 && c.code != 0x7f;
        show(col, row, printable ? c.code : static_cast<uint16_t>(kPlaceholder), 1, c.attr);
        break;
      }
    }
  }
}

// After a reset of the rendition to 07's colours, so that a terminal that
// erases in the current background shows the PC's black.
void TerminalScreen::erase() {
  grid_.erase(0x07);
  use_attr(0x07);
  out_ += "\033[2J";
  const Shown blank{' ', look_of(0x07)};
  for (auto& s : shown_) s = blank;
}

void TerminalScreen::set_cursor(int col, int row) {
  want_col_ = col;
  want_row_ = row;
}

bool TerminalScreen::cursor_wanted() const {
  return want_col_ >= 0 && want_row_ >= 0 && want_col_ < cols_ && want_row_ < rows_;
}

TerminalScreen::ComposeState TerminalScreen::compose_state(const std::vector<int>& rows) const {
  ComposeState s{cur_col_, cur_row_, attr_, pen_, pen_known_, {}, out_};
  for (int row : rows) s.shown.insert(s.shown.end(), &shown_[static_cast<size_t>(row * cols_)],
                                      &shown_[static_cast<size_t>(row * cols_)] + cols_);
  return s;
}

void TerminalScreen::set_compose_state(const std::vector<int>& rows, ComposeState&& s) {
  cur_col_ = s.cur_col;
  cur_row_ = s.cur_row;
  attr_ = s.attr;
  pen_ = s.pen;
  pen_known_ = s.pen_known;
  for (size_t i = 0; i < rows.size(); ++i)
    std::copy_n(&s.shown[i * static_cast<size_t>(cols_)], cols_, &shown_[static_cast<size_t>(rows[i] * cols_)]);
  out_ = std::move(s.out);
}

// The rows in the order that sends fewer bytes, cursor back in place
// included: top down, or bottom up. A bar moved down one line costs one
// change of rendition instead of two when the row that already has the
// terminal's rendition goes first. Only a key's few changed rows are tried
// both ways: a whole window or screen gains next to nothing by it, and
// would cost copies of all its rows.
void TerminalScreen::compose_changed_rows() {
  constexpr size_t kRowsTriedBothWays = 4;
  std::vector<int> rows;
  for (int row = 0; row < rows_; ++row) {
    if (!grid_.row_changed(row)) continue;
    grid_.clear_changed(row);
    rows.push_back(row);
  }
  auto compose = [&](bool up) {
    for (size_t i = 0; i < rows.size(); ++i) compose_row(rows[up ? rows.size() - 1 - i : i]);
    return out_.size() + (cursor_wanted() ? cursor_move(cur_col_, cur_row_, want_col_, want_row_).size() : 0);
  };
  if (rows.size() < 2 || rows.size() > kRowsTriedBothWays) {
    compose(false);
    return;
  }
  ComposeState start = compose_state(rows);
  size_t down = compose(false);
  ComposeState top_down = compose_state(rows);
  set_compose_state(rows, std::move(start));
  if (compose(true) >= down) set_compose_state(rows, std::move(top_down));
}

std::string TerminalScreen::take_output(int* probe_col) {
  compose_changed_rows();
  if (probe_col && !append_width_probe(*probe_col)) *probe_col = -1;
  if (cursor_wanted()) move_to(want_col_, want_row_);
  std::string out;
  out.swap(out_);
  return out;
}

void TerminalScreen::forget() {
  cur_col_ = cur_row_ = -1;
  attr_ = -1;
  pen_known_ = false;
  grid_.forget();
  for (auto& s : shown_) s = Shown{};
}

// Cells already shown in the old or the new choice attribute change looks:
// composing every row sends just those.
void TerminalScreen::set_choice_attr(uint8_t attr) {
  if (choice_attr_ == attr) return;
  choice_attr_ = attr;
  attr_ = -1;
  if (no_color_) grid_.mark_all_changed();
}

void TerminalScreen::resend() {
  cur_col_ = cur_row_ = -1;
  attr_ = -1;
  pen_known_ = false;
  for (auto& s : shown_) s = Shown{};
  grid_.mark_all_changed();
}

void TerminalScreen::resend_erased() {
  resend();
  use_attr(0x07);
  out_ += "\033[2J";
  const Shown blank{' ', look_of(0x07)};
  for (auto& s : shown_) s = blank;
}

void TerminalScreen::resize(int cols, int rows) {
  cols_ = kept(cols, kMaxGridCols);
  rows_ = kept(rows, kMaxGridRows);
  grid_.resize(cols_, rows_);
  shown_.assign(static_cast<size_t>(cols_ * rows_), Shown{});
  cur_col_ = cur_row_ = -1;
  attr_ = -1;
  pen_known_ = false;
}

}  // namespace platform

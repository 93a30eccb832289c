// The screen code's shortest forms (relative moves, cells sent again over a
// gap, renditions changed by their differences or shown as reverse video)
// read by a real terminal emulator: after every batch the terminal shows what
// a fresh terminal shows when the same cells are painted from nothing.
#include <gtest/gtest.h>
#include <vterm.h>

#include <random>
#include <string>
#include <vector>

#include "platform/posix/terminal_screen.h"

namespace {

constexpr int kCols = 30, kRows = 8;

class Emulator {
 public:
  Emulator() {
    vt_ = vterm_new(kRows, kCols);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
    write("\033[?7l");  // as the program starts
  }
  ~Emulator() { vterm_free(vt_); }
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  void write(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

  // Every cell as a person sees it: character, colours (reverse video
  // swapped), blink; then the cursor.
  std::string shown() {
    std::string s;
    for (int row = 0; row < kRows; ++row) {
      for (int col = 0; col < kCols; ++col) {
        VTermScreenCell cell;
        vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell);
        if (cell.chars[0] == 0xffffffff) {  // the right half of a wide glyph, in the colours of its left half
          s += "> ";
          continue;
        }
        const VTermColor& fg = cell.attrs.reverse ? cell.bg : cell.fg;
        const VTermColor& bg = cell.attrs.reverse ? cell.fg : cell.bg;
        s += std::to_string(cell.chars[0]) + "/" + colour(fg) + "/" + colour(bg) + (cell.attrs.blink ? "b " : " ");
      }
      s += "\n";
    }
    VTermPos cursor;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &cursor);
    return s + "cursor " + std::to_string(cursor.col) + "," + std::to_string(cursor.row);
  }

 private:
  static std::string colour(const VTermColor& c) {
    if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c)) return "d";
    return VTERM_COLOR_IS_INDEXED(&c) ? std::to_string(c.indexed.idx) : "rgb";
  }
  VTerm* vt_;
  VTermScreen* screen_;
};

struct Put {
  int col, row;
  std::string cp932;
  uint8_t attr;
};

// Pieces that pair, half-pair, take a filler or none; colours plain, bright,
// blinking and swapped.
const char* const kPieces[] = {"a", "Item", " ", "  ", "\x82\xa0", "\x81\x45", "\x84\x9f", "\x84\xa1", "\x84\xa0",
                               "\x82", "\x45", "\xb1", "xyz"};
const uint8_t kAttrs[] = {0x07, 0x70, 0x1f, 0xf1, 0x8c, 0x4e, 0x0f, 0x06, 0x77};

void replay(platform::TerminalScreen& t, const std::vector<Put>& puts) {
  for (const auto& p : puts) t.put(p.col, p.row, p.cp932.data(), p.cp932.size(), p.attr);
}

// unknown_first: the width not known for the first batches, as until the
// terminal answers; no_color: the looks without colours.
void check_random_batches(unsigned seed, bool unknown_first, bool no_color) {
  std::mt19937 rng(seed);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  platform::TerminalScreen t(kCols, kRows, "UTF-8");
  t.set_no_color(no_color);
  t.set_choice_attr(0x70);
  if (unknown_first) t.set_ambiguous_width_unknown();
  Emulator incremental;
  std::vector<Put> puts;
  int cursor_col = 0, cursor_row = kRows - 2;
  t.set_cursor(cursor_col, cursor_row);
  for (int batch = 0; batch < 60; ++batch) {
    if (batch == 10) t.set_ambiguous_wide(false);  // the answer of an emulator that draws them narrow
    for (int n = 1 + pick(5); n > 0; --n) {
      Put p{pick(kCols), pick(kRows), "", kAttrs[pick(sizeof kAttrs)]};
      for (int k = 1 + pick(4); k > 0; --k) p.cp932 += kPieces[pick(sizeof kPieces / sizeof *kPieces)];
      puts.push_back(p);
      t.put(p.col, p.row, p.cp932.data(), p.cp932.size(), p.attr);
    }
    if (pick(8) == 0) t.set_cursor(cursor_col = pick(kCols), cursor_row = pick(kRows));
    incremental.write(t.take_output());

    platform::TerminalScreen fresh(kCols, kRows, "UTF-8");
    fresh.set_no_color(no_color);
    fresh.set_choice_attr(0x70);
    fresh.set_ambiguous_wide(false);
    fresh.set_cursor(cursor_col, cursor_row);
    replay(fresh, puts);
    Emulator whole;
    whole.write(fresh.take_output());
    ASSERT_EQ(incremental.shown(), whole.shown()) << "seed " << seed << ", batch " << batch;
  }
}

TEST(ScreenCodesInAnEmulator, BatchesShowWhatAWholePaintShows) {
  for (unsigned seed = 1; seed <= 40; ++seed) check_random_batches(seed, false, false);
}

TEST(ScreenCodesInAnEmulator, BeforeAndAfterTheWidthIsKnown) {
  for (unsigned seed = 1; seed <= 40; ++seed) check_random_batches(seed, true, false);
}

TEST(ScreenCodesInAnEmulator, WithoutColours) {
  for (unsigned seed = 1; seed <= 20; ++seed) check_random_batches(seed, false, true);
}

}  // namespace

#include "launcher/screen/info_box.h"

#include <algorithm>
#include <cstdio>

#include "launcher/state/line_reader.h"
#include "launcher/state/texts.h"
#include "launcher/state/utf8_input.h"
#include "launcher/screen/screen.h"
#include "launcher/screen/sjis.h"
#include "platform/input_file.h"
#include "platform/text_encoding.h"

namespace karvel {

namespace {

constexpr size_t kInfoPiece = 253;  // a file line is read in pieces of 253 bytes
// Pieces kept for a later layout at another size: more lines than any
// screen the launcher lays out holds.
constexpr size_t kInfoPiecesKept = 256;

// The box stands at the right edge when there is more room there than left
// of the top menu's window.
bool box_at_right(const Launcher& k) {
  const MenuWindow& w = k.screen.window;
  return k.screen.screen_cols - (w.left + w.width) > w.left;
}

// More than the largest box can show, and a bound for a file without end.
constexpr size_t kInfoProbe = 1 << 20;

// The information file's first bytes, in their Shift-JIS form when it is a
// UTF-8 file, so that its lines are cut exactly as a Shift-JIS file's are.
// Only a file on a disk is read: a FIFO or a terminal would wait for input
// that the keyboard, in raw mode, cannot end. False when there is none.
bool read_info_text(const std::string& path, platform::NameText form, platform::ClusterCodes& codes, std::string& bytes) {
  std::FILE* file = platform::open_input_file(path, platform::InputFiles::regular, form);
  if (!file) return false;
  // The buffer grows with what the file holds, so that a short file never
  // costs the whole bound: memory may be too small for it.
  size_t got = 0;
  while (got < kInfoProbe) {
    if (got == bytes.size()) bytes.resize(std::min(kInfoProbe, got ? got * 2 : size_t{1} << 14));
    const size_t n = std::fread(bytes.data() + got, 1, bytes.size() - got, file);
    if (n == 0) break;
    got += n;
  }
  std::fclose(file);
  bytes.resize(got);
  std::string_view text = bytes;
  // Cut short at a line end, so that no character is cut in two.
  if (got == kInfoProbe) text = text.substr(0, text.rfind('\n') + 1);
  const bool mark = strip_byte_order_mark(text);
  Utf8Evidence evidence;
  evidence.add(text);
  if (mark || evidence.reads_as_utf8()) bytes = platform::utf8_to_cp932(text, codes);
  return true;
}

}  // namespace

void load_info_text(Launcher& k, const std::string& path, platform::NameText form) {
  if (path.empty()) return;
  std::string bytes;
  if (!read_info_text(path, form, k.clusters, bytes)) return;
  std::vector<std::string> pieces;
  LineReader reader(kInfoPiece);
  reader.set_bytes(bytes.data(), bytes.size(), false);
  std::string_view piece;
  while (pieces.size() < kInfoPiecesKept && reader.next(piece) == LineReader::Step::line) pieces.emplace_back(piece);
  k.screen.info_pieces = std::move(pieces);
  lay_out_info_box(k);
}

void lay_out_info_box(Launcher& k) {
  const MenuWindow& w = k.screen.window;
  const int rows = k.screen.screen_rows;
  int width = box_at_right(k) ? k.screen.screen_cols - (w.left + w.width) + 2 : w.left + 2;
  int limit = box_at_right(k) ? rows - 4 : rows - 3;
  width -= width % 2;
  std::vector<std::string> lines;
  // With 4 columns or less not even the left border fits: no box at all.
  for (const std::string& piece : k.screen.info_pieces) {
    if (width <= 4 || static_cast<int>(lines.size()) >= limit) break;
    std::string line = texts::kVertical + piece;
    // Longer than W - 5: W - 4 bytes, or W - 5 where byte W - 5 begins a character.
    const size_t over = static_cast<size_t>(width - 5);
    if (line.size() > over) line.resize(sjis_class_at(line, width - 5) == SjisClass::kFirst ? over : over + 1);
    lines.push_back(std::move(line));
  }
  size_t longest = 0;
  for (const auto& l : lines) longest = l.size() > longest ? l.size() : longest;
  k.screen.info_width = static_cast<int16_t>(longest + longest % 2);
  for (auto& l : lines) l = l + std::string(static_cast<size_t>(k.screen.info_width) - l.size(), ' ') + texts::kVertical;
  k.screen.info_lines = std::move(lines);
  k.screen.info_box_col = -1;  // fixed again at the next drawing
}

void draw_info_box(Launcher& k) {
  ScreenState& s = k.screen;
  if (s.info_lines.empty()) return;
  if (s.info_box_col < 0) s.info_box_col = static_cast<int16_t>(box_at_right(k) ? s.screen_cols - s.info_width - 2 : 0);
  std::string bar;
  for (int i = 0; i < s.info_width / 2 - 1; ++i) bar += texts::kHorizontal;
  const int16_t attr = k.settings.attr_infotxt;
  put_attr_text(k, s.info_box_col, 1, texts::kTopLeft + bar + texts::kTopRight, attr);
  int row = 2;
  for (const auto& line : s.info_lines) put_attr_text(k, s.info_box_col, row++, line, attr);
  put_attr_text(k, s.info_box_col, row, texts::kBottomLeft + bar + texts::kBottomRight, attr);
}

}  // namespace karvel

/*
 * Builds escape sequences as strings and keeps no state, so callers pass in what they know of the
 * terminal. Each change is spelled in several ways and the fewest bytes win. An unknown starting
 * state rules out the forms that depend on it, and an empty result means nothing needs sending.
 */
#include "platform/posix/terminal_codes.h"

namespace platform {

namespace {

std::string csi(int n, char final, int omitted_when) {
  std::string s = "\033[";
  if (n != omitted_when) s += std::to_string(n);
  s += final;
  return s;
}

// A tie keeps a. The result refers to an argument, so copy it before the full expression ends.
const std::string& shorter(const std::string& a, const std::string& b) { return b.size() < a.size() ? b : a; }

void add(std::string& params, int n) {
  if (!params.empty()) params += ';';
  params += std::to_string(n);
}

std::string sgr(const std::string& params) { return params.empty() ? std::string() : "\033[" + params + "m"; }

// Along a known row: CR to the first column, else CHA, or from a known
// column a relative step (backspaces are one byte each).
std::string horizontal(int from_col, int col) {
  if (from_col == col) return {};
  std::string best = col == 0 ? std::string("\r") : csi(col + 1, 'G', 1);
  if (from_col < 0) return best;
  int n = col > from_col ? col - from_col : from_col - col;
  if (col > from_col) return shorter(best, csi(n, 'C', 1));
  // From column 10 to 7, three backspaces beat the four bytes of either other form.
  return shorter(shorter(best, std::string(static_cast<size_t>(n), '\b')), csi(n, 'D', 1));
}

std::string vertical(int from_row, int row) {
  if (from_row == row) return {};
  int n = row > from_row ? row - from_row : from_row - row;
  return shorter(csi(n, row > from_row ? 'B' : 'A', 1), csi(row + 1, 'd', 1));
}

std::string position(int col, int row) {
  std::string s = "\033[";
  // Row 0 with column 4 gives "\033[;5H": the semicolon must stay, or 5 would be read as the row.
  if (row > 0) s += std::to_string(row + 1);
  if (col > 0) s += ";" + std::to_string(col + 1);
  return s + "H";
}

}  // namespace

std::string sgr_change(const Pen* from, const Pen& to) {
  std::string reset = "0";
  if (to.fg >= 0) add(reset, to.fg);
  if (to.bg >= 0) add(reset, to.bg);
  if (to.blink) add(reset, 5);
  if (to.reverse) add(reset, 7);
  if (!from) return sgr(reset);
  std::string diff;
  if (from->fg != to.fg) add(diff, to.fg >= 0 ? to.fg : 39);
  if (from->bg != to.bg) add(diff, to.bg >= 0 ? to.bg : 49);
  if (from->blink != to.blink) add(diff, to.blink ? 5 : 25);
  if (from->reverse != to.reverse) add(diff, to.reverse ? 7 : 27);
  if (diff.empty()) return {};
  // Leaving several settings at once favours the reset: "0" against "39;49;25;27".
  return diff.size() <= reset.size() ? sgr(diff) : sgr(reset);
}

std::string cursor_move(int from_col, int from_row, int col, int row) {
  if (from_row == row && from_col == col && col >= 0) return {};
  std::string absolute = position(col, row);
  if (from_row < 0) return absolute;
  // The vertical step keeps the column, so from_col still holds for the horizontal one.
  std::string relative = vertical(from_row, row) + horizontal(from_col, col);
  return shorter(absolute, relative);
}

}  // namespace platform

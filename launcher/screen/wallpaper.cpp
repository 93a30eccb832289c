#include "launcher/screen/wallpaper.h"

#include <algorithm>
#include <cstdio>

#include "launcher/screen/screen.h"

namespace karvel {

namespace {

// The pattern lines of an inline value: the text between the quotes, split
// at each backslash-n as typed; an empty piece shows as one space.
std::vector<std::string> split_pattern(const std::string& value) {
  std::string body = value.size() >= 2 ? value.substr(1, value.size() - 2) : std::string();
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    size_t at = body.find("\\n", start);
    std::string piece = body.substr(start, at == std::string::npos ? std::string::npos : at - start);
    lines.push_back(piece.empty() ? " " : piece);
    if (at == std::string::npos) return lines;
    start = at + 2;
  }
}

}  // namespace

void prepare_wallpaper(Launcher& k) {
  std::string& value = k.settings.wallpaper;
  k.screen.wallpaper_lines = {std::string(4, ' ')};
  if (!value.empty() && value[0] == '"') {
    k.screen.wallpaper_lines = split_pattern(value);
    value.clear();
    k.screen.wallpaper_given = true;
  } else if (!value.empty()) {
    k.screen.wallpaper_given = true;
  }
}

bool run_wallpaper_command(Launcher& k) {
  bool ran = false;
  if (!k.settings.wallpaper.empty()) {
    // From the top left, so that output of several lines never scrolls the
    // screen; then the cursor goes back to its place.
    set_cursor(k, 0, 0);
    k.platform.set_command_attr(static_cast<uint8_t>(k.settings.attr_wall & 0xff));
    k.platform.run_command(k.settings.wallpaper, k.settings.wallpaper_form);
    set_cursor(k, 0, k.screen.screen_rows - 2);
    ran = true;
  }
  show_next_timer(k);
  return ran;
}

void show_next_timer(Launcher& k) {
  if (k.schedule.next_start_hour < 0) return;
  char text[48];
  std::snprintf(text, sizeof text, "Next Timer %d:%02d\n", k.schedule.next_start_hour, k.schedule.next_start_minute);
  put_attr_text(k, k.screen.screen_cols - 35, 0, text, k.settings.attr_time);
}

void paint_background(Launcher& k) {
  if (!k.settings.wallpaper.empty()) {
    run_wallpaper_command(k);
  } else if (k.screen.wallpaper_given) {
    paint_wallpaper(k);
  } else {
    show_next_timer(k);  // nothing to paint, but the next start time shows at once
  }
}

void paint_wallpaper(Launcher& k) {
  if (run_wallpaper_command(k)) return;
  const int cols = k.screen.screen_cols;
  int s = 0;
  if (k.settings.leftspace && k.settings.locate_col > 0 && k.settings.locate_col < cols / 2) s = k.settings.locate_col;
  for (int row = 0; row < k.screen.screen_rows; ++row) paint_wallpaper_span(k, s, row, cols - 1 - s);
  show_next_timer(k);
}

void repaint_wallpaper_rect(Launcher& k, int left, int top, int height, int width) {
  if (run_wallpaper_command(k)) return;
  int last = top + height - 1 + (k.settings.shadow ? 1 : 0);
  for (int row = top; row <= last; ++row) paint_wallpaper_span(k, left, row, width);
}

std::string wallpaper_row_text(const Launcher& k, int row) {
  const auto& lines = k.screen.wallpaper_lines;
  const int n = static_cast<int>(lines.size());
  const std::string& line = lines[static_cast<size_t>(((row % n) + n) % n)];
  const size_t cols = k.screen.screen_cols > 0 ? static_cast<size_t>(k.screen.screen_cols) : 0;
  std::string text;
  while (text.size() < cols) text += line;
  text.resize(cols > 0 ? cols - 1 : 0);
  return text;
}

void paint_wallpaper_span(Launcher& k, int x, int row, int w) {
  if (x < 0 || w <= 0) return;
  const std::string text = wallpaper_row_text(k, row);
  const auto from = static_cast<size_t>(x);
  if (from >= text.size()) return;
  // Columns x to x + w - 1 of the row's whole text, as one text across the
  // row, so that a character cut at either end of the span joins its other
  // half left in place by an earlier painting.
  const size_t count = std::min(static_cast<size_t>(w), text.size() - from);
  put_row_text(k, row, text, from, count, k.settings.attr_wall);
}

}  // namespace karvel

// Any menu definition file and timer state file end in one of the reader's
// results: no crash, hang or sanitizer report, the store's index marks
// exactly what a walk over the whole store marks, and the rewrite keeps
// what a run takes from the file. The input is split at its
// first 0xFF byte into the two files.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "launcher/core/countdown.h"
#include "launcher/core/default_item.h"
#include "launcher/core/file_lines.h"
#include "launcher/core/menu_file.h"
#include "launcher/state/keyword_compare.h"
#include "launcher/screen/menu_window.h"
#include "launcher/timers/override_store.h"
#include "launcher/timers/write_back.h"
#include "fuzz/fuzz_files.h"
#include "platform/memory/memory_platform.h"
#include "platform/text_encoding.h"
#include "launcher/state/line_reader.h"
#include "tests/store_walk_oracle.h"

namespace {


// The menu reader's lines, read in small chunks so that lines straddle
// them and with short pieces so that long lines are cut, are the lines the
// same bytes give from memory, and it knows which hold bytes above ASCII.
void compare_lines(const std::string& path, const uint8_t* data, size_t size) {
  std::FILE* a = std::fopen(path.c_str(), "rb");
  if (!a) return;
  constexpr size_t kPiece = 19;
  karvel::FileLines lines(a, 7, kPiece);
  karvel::LineReader reader(kPiece);
  reader.set_bytes(reinterpret_cast<const char*>(data), size, false);
  std::string_view line, want;
  for (;;) {
    const bool got = lines.next(line), expected = reader.next(want) == karvel::LineReader::Step::line;
    if (got != expected) std::abort();
    if (!got) break;
    if (line != want || lines.raw() != reader.raw() || lines.ascii() != reader.ascii()) std::abort();
  }
  std::fclose(a);
}

// The state file up to and with its last "change" line, as the reader sees
// such a line (blanks before it, bytes after a NUL).
std::string up_to_last_change(const std::string& state) {
  size_t cut = std::string::npos;
  for (size_t at = 0; at < state.size();) {
    size_t end = state.find('\n', at);
    end = end == std::string::npos ? state.size() : end + 1;
    std::string_view line(state.data() + at, end - at);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    line = line.substr(0, line.find('\0'));
    while (!line.empty() && (line[0] == ' ' || line[0] == '\t')) line.remove_prefix(1);
    if (karvel::same_any_case(line, "change")) cut = end;
    at = end;
  }
  return cut == std::string::npos ? state : state.substr(0, cut);
}

// The rewrite changes nothing that a run takes from the file, and a second
// rewrite writes the same file. Only for files of ASCII bytes (whether a file
// is read as UTF-8 is decided by all its lines, including dropped ones) whose
// carriage returns all stand before a line feed.
void check_rewrite(const std::string& menu, const std::string& state, const uint8_t* data, size_t size, int hour) {
  size_t split = 0;
  while (split < size && data[split] != 0xff) ++split;
  for (size_t i = 0; i < size; ++i)
    if (data[i] >= 0x80 && i != split) return;
  static const std::string cut = fuzz::temp_path("menu_cut");
  static const std::string again = fuzz::temp_path("menu_again");
  std::FILE* f = std::fopen(state.c_str(), "rb");
  if (!f) return;
  std::string bytes;
  char buf[4096];
  while (size_t n = std::fread(buf, 1, sizeof buf, f)) bytes.append(buf, n);
  std::fclose(f);
  // A carriage return that no line feed follows stays in its line, but
  // written back before a line feed it becomes part of the line end.
  for (size_t cr = bytes.find('\r'); cr != std::string::npos; cr = bytes.find('\r', cr + 1))
    if (cr + 1 == bytes.size() || bytes[cr + 1] != '\n') return;
  const std::string original = up_to_last_change(bytes);
  fuzz::write_file(cut, reinterpret_cast<const uint8_t*>(original.data()), original.size());
  const std::string before = karvel_oracle::run_outcome(menu, cut, hour, 0);
  if (before.find("state=0") == std::string::npos) return;
  const std::string once = karvel_oracle::rewritten(menu, cut, hour, 0);
  fuzz::write_file(again, reinterpret_cast<const uint8_t*>(once.data()), once.size());
  if (karvel_oracle::run_outcome(menu, again, hour, 0) != before) std::abort();
  if (karvel_oracle::rewritten(menu, again, hour, 0) != once) std::abort();
}

}  // namespace

// The same files on a screen that shows a UTF-8 file's characters: the codes
// the reader hands out, the window drawn over them, every caption back to
// the file's text.
void read_with_clusters(const std::string& menu, const std::string& state) {
  platform::MemoryPlatform p;
  p.shows_clusters = true;
  karvel::Launcher k(p);
  p.use_cluster_codes(k.clusters);
  karvel::read_menu_file(k, menu, karvel::kMenuDefinition);
  karvel::read_menu_file(k, state, karvel::kTimerState);
  karvel::compute_opening_directions(k);
  if (karvel::draw_menu_window(k, 0, k.settings.locate_col, k.settings.locate_row, karvel::LineCheck::kClip))
    karvel::highlight_default_line(k);
  p.flush_screen();
  for (int row = 0; row < p.rows; ++row) (void)p.utf8_row_text(row);
  for (int i = 0; i < k.table.item_count; ++i)
    (void)platform::cp932_to_utf8(k.table.items[static_cast<size_t>(i)].caption, k.clusters);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string menu = fuzz::temp_path("menu_def");
  static const std::string state = fuzz::temp_path("menu_state");
  size_t split = 0;
  while (split < size && data[split] != 0xff) ++split;
  fuzz::write_file(menu, data, split);
  fuzz::write_file(state, data + (split < size ? split + 1 : size), split < size ? size - split - 1 : 0);

  compare_lines(menu, data, split);
  compare_lines(state, data + (split < size ? split + 1 : size), split < size ? size - split - 1 : 0);

  platform::MemoryPlatform p;
  p.clock.hour = data && size ? data[0] % 24 : 0;
  karvel::Launcher k(p);
  karvel::read_menu_file(k, menu, karvel::kMenuDefinition);
  karvel::read_menu_file(k, state, karvel::kTimerState);
  // Both modes over the same bytes too: a state file needs no markers.
  karvel::read_menu_file(k, menu, karvel::kTimerState);
  if (k.table.item_count > karvel::kMaxItems) std::abort();
  // What the files' default items and countdown do: the top menu opened with
  // its default line, the countdown shown and given up (at a clock from the
  // input, so that the offered times are searched from anywhere in the day).
  karvel::compute_opening_directions(k);
  if (karvel::draw_menu_window(k, 0, k.settings.locate_col, k.settings.locate_row, karvel::LineCheck::kClip))
    karvel::highlight_default_line(k);
  if (k.screen.cursor_line >= k.screen.window.line_count) std::abort();
  p.clock.minute = size > 1 ? data[1] % 60 : 0;
  p.clock.second = size > 2 ? data[2] % 60 : 0;
  karvel::show_countdown(k);
  karvel::cancel_countdown(k);
  if (k.schedule.next_start_hour > 23 || k.schedule.next_start_minute > 59) std::abort();
  // The write-back's marking and write passes over whatever the store holds.
  std::string content = karvel::state_file_content(k.store);
  if (content.find("change\n") == 0) std::abort();  // a change line is never written back
  karvel::release_store(k.store);

  read_with_clusters(menu, state);

  const int hour = p.clock.hour;
  if (karvel_oracle::read_outcome(menu, state, hour, 0, nullptr) !=
      karvel_oracle::read_outcome(menu, state, hour, 0, karvel_oracle::walk_and_mark))
    std::abort();
  check_rewrite(menu, state, data, size, hour);
  return 0;
}

/*
 * Runs a program against a scripted keyboard, clock and screen, whose state a test can set and
 * inspect. Painting goes into the grid, and the row views read it back as shown or as written.
 * Keys and events sit in separate queues held in step by bytes_read: an event is due once that
 * many key bytes have been taken. Later input joins the live queues in wait_for_key, and a wait
 * that finds nothing moves the clock on through idle_for.
 */
#include "platform/memory/memory_platform.h"

#include "platform/text_encoding.h"

#include <cstdio>


namespace platform {

MemoryPlatform::MemoryPlatform(int c, int r) : cols(c), rows(r), grid(c, r) {
  // The other fields keep their defaults, so the clock starts at midnight on 1 January 2026.
  clock.year = 2026;
}

void MemoryPlatform::get_screen_size(int16_t& c, int16_t& r) {
  c = static_cast<int16_t>(cols);
  r = static_cast<int16_t>(rows);
}

void MemoryPlatform::set_cursor(int col, int row) {
  cursor_col = col;
  cursor_row = row;
}

void MemoryPlatform::put_attr_text(int col, int row, const char* text, size_t length, uint8_t attr) {
  grid.put(col, row, text, length, attr);
}

void MemoryPlatform::put_row_text(int row, const char* text, size_t length, size_t from, size_t count, uint8_t attr) {
  grid.put_row_text(row, text, length, from, count, attr);
}

void MemoryPlatform::erase_screen() {
  ++erased;
  grid.erase(0x07);
}

// An event that is due hides the keys behind it, so a caller that polls takes the event first.
// With 3 bytes read, an event at 3 makes this false even if a fourth key is queued.
bool MemoryPlatform::key_waiting() {
  return !keys.empty() && !screen_changed && (events.empty() || events.front().after_bytes > bytes_read);
}

uint8_t MemoryPlatform::read_key_byte() {
  // A caller reading straight on passes the due events: clicks and wheel turns are lost, but a new
  // size takes effect at once and is kept in screen_changed for take_event to report.
  while (!events.empty() && events.front().after_bytes <= bytes_read) {
    if (events.front().event.kind == InputEvent::Kind::kScreenChanged) {
      cols = events.front().cols;
      rows = events.front().rows;
      grid.resize(cols, rows);
      unwritten = '~';
      screen_changed = true;
    }
    events.pop_front();
  }
  if (keys.empty()) throw KeyScriptExhausted();
  uint8_t b = keys.front();
  keys.pop_front();
  ++bytes_read;
  return b;
}

InputEvent MemoryPlatform::take_event() {
  // The size was already applied by read_key_byte; only the report is outstanding.
  if (screen_changed) {
    screen_changed = false;
    return {InputEvent::Kind::kScreenChanged};
  }
  if (events.empty() || events.front().after_bytes > bytes_read) return {};
  QueuedEvent q = events.front();
  events.pop_front();
  if (q.event.kind == InputEvent::Kind::kScreenChanged) {
    cols = q.cols;
    rows = q.rows;
    grid.resize(cols, rows);
    unwritten = '~';
  }
  return q.event;
}

// All later input arrives together, and no time passes when there is anything to take.
bool MemoryPlatform::wait_for_key(int timeout_ms) {
  while (!later_keys.empty()) {
    keys.push_back(later_keys.front());
    later_keys.pop_front();
  }
  while (!later_events.empty()) {
    events.push_back(later_events.front());
    later_events.pop_front();
  }
  if (!keys.empty() || !events.empty() || screen_changed) return true;
  idle_for(timeout_ms);
  return false;
}

void MemoryPlatform::idle_for(int timeout_ms) {
  if (!clock_jumps.empty()) {
    // The jump goes past advance_seconds, so it does not bring a zone switch nearer.
    clock = moved_on(clock, clock_jumps.front());
    clock_jumps.pop_front();
  }
  // Whole seconds, at least one: 2500 ms counts as 2 and 300 ms as 1, so a loop of short waits
  // still reaches the limit.
  int whole = timeout_ms / 1000;
  advance_seconds(whole > 0 ? whole : 1);
  idle_seconds += whole > 0 ? whole : 1;
  if (idle_seconds > idle_limit_seconds) throw IdleTooLong();
}

void MemoryPlatform::run_command(const std::string& command_line, NameText) {
  commands.push_back(command_line);
  command_cursors.emplace_back(cursor_col, cursor_row);
  for (size_t r = 0; r < command_output.size() && static_cast<int>(r) < rows; ++r)
    put_attr_text(0, static_cast<int>(r), command_output[r].data(), command_output[r].size(), 0x07);
}

void MemoryPlatform::type(const std::string& bytes) {
  for (char c : bytes) keys.push_back(static_cast<uint8_t>(c));
}

void MemoryPlatform::type_later(const std::string& bytes) {
  for (char c : bytes) later_keys.push_back(static_cast<uint8_t>(c));
}

void MemoryPlatform::click_later(int col, int row) {
  // The place in the whole script: with 2 bytes read, 3 waiting and 1 to come, the click is due
  // after the sixth.
  later_events.push_back({bytes_read + keys.size() + later_keys.size(), {InputEvent::Kind::kClick, col, row}});
}

void MemoryPlatform::wheel_later(bool up) {
  auto kind = up ? InputEvent::Kind::kWheelUp : InputEvent::Kind::kWheelDown;
  later_events.push_back({bytes_read + keys.size() + later_keys.size(), {kind, 0, 0}});
}

void MemoryPlatform::resize_later(int new_cols, int new_rows) {
  later_events.push_back(
      {bytes_read + keys.size() + later_keys.size(), {InputEvent::Kind::kScreenChanged}, new_cols, new_rows});
}

void MemoryPlatform::advance_seconds(int seconds) {
  const int millisecond = clock.millisecond;
  // This reads zone_switch_in, so the countdown must come after it. A switch 10 seconds off by
  // 3600 moves the clock 3610 on an advance of 10, then drops to 0 and cannot apply twice.
  clock = local_time_after(seconds);
  clock.millisecond = millisecond;
  if (zone_switch_in > 0) zone_switch_in = zone_switch_in > seconds ? zone_switch_in - seconds : 0;
}

LocalTime MemoryPlatform::local_time_after(int seconds) {
  const bool switches = zone_switch_in > 0 && seconds >= zone_switch_in;
  return moved_on(clock, seconds + (switches ? zone_switch_by : 0));
}

WrittenByte MemoryPlatform::written(int col, int row) const {
  WrittenByte w = grid.written(col, row);
  // A negative byte marks a cell never written.
  if (w.byte < 0) w = {static_cast<int16_t>(static_cast<unsigned char>(unwritten)), 0x07};
  return w;
}

// A pair gives both its bytes at the left half and nothing at the right, so a byte's index in the
// result is still its column.
std::string MemoryPlatform::row_text(int row) const {
  std::vector<ScreenChar> shown;
  grid.compose_row(row, shown);
  std::string s;
  for (const ScreenChar& c : shown) {
    switch (c.part) {
      case ScreenChar::Part::kUnwritten: s.push_back(unwritten); break;
      case ScreenChar::Part::kWhole: s.push_back(static_cast<char>(c.code)); break;
      case ScreenChar::Part::kLeftHalf:
        s.push_back(static_cast<char>(c.code >> 8));
        s.push_back(static_cast<char>(c.code & 0xff));
        break;
      case ScreenChar::Part::kRightHalf: break;
    }
  }
  // Past the cells the grid keeps the display shows its own.
  for (int c = grid.cols(); c < cols; ++c) s.push_back(unwritten);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string MemoryPlatform::utf8_row_text(int row) const {
  std::vector<ScreenChar> shown;
  grid.compose_row(row, shown);
  std::string s;
  for (const ScreenChar& c : shown) {
    if (c.part == ScreenChar::Part::kRightHalf) continue;
    if (c.part == ScreenChar::Part::kUnwritten) {
      s.push_back(unwritten);
      continue;
    }
    // Cluster codes go first, from the table copied at the last flush_screen; a code not in it is
    // read as CP932.
    const ClusterCodes::Entry* e = shown_codes.find(c.code);
    if (e) {
      s += ClusterCodes::screen_text(*e);
      continue;
    }
    const char bytes[2] = {static_cast<char>(c.code >> 8), static_cast<char>(c.code & 0xff)};
    s += c.code > 0xff ? cp932_to_utf8(std::string_view(bytes, 2)) : cp932_to_utf8(std::string_view(bytes + 1, 1));
  }
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string MemoryPlatform::raw_row_text(int row) const {
  std::string s;
  for (int c = 0; c < cols; ++c) s.push_back(static_cast<char>(written(c, row).byte));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string MemoryPlatform::screen_text() const {
  std::string s;
  for (int r = 0; r < rows; ++r) s += row_text(r) + (r + 1 < rows ? "\n" : "");
  return s;
}

// Two hex digits a cell, cut off at the right edge: three cells in 07 give "070707".
std::string MemoryPlatform::attr_row(int row, int from, int count) const {
  std::string s;
  char hex[4];
  for (int c = from; c < from + count && c < cols; ++c) {
    std::snprintf(hex, sizeof hex, "%02x", written(c, row).attr);
    s += hex;
  }
  return s;
}

}  // namespace platform

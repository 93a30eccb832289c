#include "platform/dos/dos_platform.h"

#include <cstdlib>
#include <cstring>

#include "platform/dos/dos_heap.h"
#include "platform/dos/dos_services.h"
#include "platform/write_position.h"

extern "C" {
extern char dos_ignore_break[];
extern char dos_ignore_ctrl_c[];
extern uint32_t image_base;
}

namespace platform {

namespace {

constexpr uint32_t kBiosTicks = 0x46c;        // timer ticks since midnight
constexpr uint32_t kTicksPerDay = 0x1800b0;
constexpr uint32_t kBiosColumns = 0x44a;
constexpr uint32_t kBiosLastRow = 0x484;
constexpr uint32_t kBiosPageOffset = 0x44e;
constexpr uint32_t kBiosActivePage = 0x462;
constexpr uint32_t kBiosKeyboardFlags = 0x496;  // bit 4: an enhanced keyboard

// The run's undo state lives here, not in the platform object, because a
// processor exception or a failed allocation ends the run without it.
struct Vector {
  uint16_t segment = 0, offset = 0;
};
Vector g_old_ctrl_c, g_old_break;
bool g_hooked = false;
uint8_t g_video_mode = 3;
uint16_t g_cursor_shape = 0x0607;

Vector get_vector(uint8_t n) {
  dos::Regs r;
  r.eax = 0x3500u | n;
  dos::Regs out = dos::call(0x21, r);
  return {out.es, static_cast<uint16_t>(out.ebx)};
}

void set_vector(uint8_t n, Vector v) {
  dos::Regs r;
  r.eax = 0x2500u | n;
  r.ds = v.segment;
  r.edx = v.offset;
  dos::call(0x21, r);
}

Vector handler(const char* code) {
  return {static_cast<uint16_t>(image_base >> 4), static_cast<uint16_t>(reinterpret_cast<uint32_t>(code))};
}

void hook_break_keys() {
  if (g_hooked) return;
  g_old_ctrl_c = get_vector(0x23);
  g_old_break = get_vector(0x1b);
  set_vector(0x23, handler(dos_ignore_ctrl_c));
  set_vector(0x1b, handler(dos_ignore_break));
  g_hooked = true;
}

void unhook_break_keys() {
  if (!g_hooked) return;
  set_vector(0x1b, g_old_break);
  set_vector(0x23, g_old_ctrl_c);
  g_hooked = false;
}

uint8_t current_video_mode() {
  dos::Regs r;
  r.eax = 0x0f00;
  return static_cast<uint8_t>(dos::call(0x10, r).eax & 0x7f);
}

void set_cursor_shape(uint16_t shape) {
  dos::Regs r;
  r.eax = 0x0100;
  r.ecx = shape;
  dos::call(0x10, r);
}

// After a fault the display mode is set again (a clean screen for the
// message) with the cursor the run started with.
void restore_display() {
  dos::Regs r;
  r.eax = g_video_mode;
  dos::call(0x10, r);
  set_cursor_shape(g_cursor_shape);
}

uint32_t ticks_now() { return dos::peek32(kBiosTicks); }

}  // namespace

DosPlatform::DosPlatform() {
  g_video_mode = current_video_mode();
  dos::Regs r;
  r.eax = 0x0300;
  g_cursor_shape = static_cast<uint16_t>(dos::call(0x10, r).ecx);
  dos::on_fault(restore_display);
  dos::on_exit(unhook_break_keys);
  hook_break_keys();
  cols_ = dos::peek16(kBiosColumns);
  rows_ = dos::peek8(kBiosLastRow) + 1;
  if (cols_ < 40 || cols_ > 160) cols_ = 80;
  if (rows_ < 25 || rows_ > 80) rows_ = 25;
  // The page shown, in the monochrome adapter's memory in mode 7.
  page_ = dos::peek8(kBiosActivePage);
  uint16_t page_offset = dos::peek16(kBiosPageOffset);
  enhanced_keys_ = dos::peek8(kBiosKeyboardFlags) & 0x10;
  // DOS/V keeps the text in a buffer of its own and draws it on request;
  // elsewhere the call leaves the address as it was.
  r = {};
  r.eax = 0xfe00;
  r.es = g_video_mode == 7 ? 0xb000 : 0xb800;
  r.edi = page_offset;
  dos::Regs out = dos::call(0x10, r);
  buffer_ = uint32_t{out.es} * 16 + (out.edi & 0xffff);
  shadow_ = out.es != r.es || (out.edi & 0xffff) != page_offset;
  buffer_segment_ = out.es;
  buffer_offset_ = static_cast<uint16_t>(out.edi);
  grid_.resize(cols_, rows_);
  shown_.assign(static_cast<size_t>(cols_ * rows_ * 2), 0);
  read_screen_back();
}

DosPlatform::~DosPlatform() { restore(); }

void DosPlatform::restore() {
  flush_screen();
  leave_cursor();
  unhook_break_keys();
}

void DosPlatform::get_screen_size(int16_t& cols, int16_t& rows) {
  cols = static_cast<int16_t>(cols_);
  rows = static_cast<int16_t>(rows_);
}

void DosPlatform::set_cursor(int col, int row) {
  cursor_col_ = col;
  cursor_row_ = row;
}

// A DOS screen reader follows the BIOS cursor: while the launcher waits it
// stands where the reader should read.
void DosPlatform::set_waiting_cursor(int col, int row, bool visible) {
  waiting_col_ = col < 0 ? -1 : col;
  waiting_row_ = col < 0 ? -1 : row;
  hide_while_waiting_ = !visible;
}

void DosPlatform::put_attr_text(int col, int row, const char* text, size_t length, uint8_t attr) {
  grid_.put(col, row, text, length, attr);
}

void DosPlatform::put_row_text(int row, const char* text, size_t length, size_t from, size_t count, uint8_t attr) {
  grid_.put_row_text(row, text, length, from, count, attr);
}

void DosPlatform::erase_screen() { grid_.erase(0x07); }

// One row as the text buffer holds it: character and attribute bytes, the
// two bytes of a double-byte character in its two columns (a lone half is
// already a blank). A column never written keeps what the buffer has there.
void DosPlatform::compose_row(int row, uint8_t* out) {
  grid_.compose_row(row, composed_);
  const uint8_t* shown = &shown_[static_cast<size_t>(row * cols_ * 2)];
  for (int x = 0; x < cols_; ++x) {
    const ScreenChar& c = composed_[static_cast<size_t>(x)];
    switch (c.part) {
      case ScreenChar::Part::kUnwritten:
        out[2 * x] = shown[2 * x];
        out[2 * x + 1] = shown[2 * x + 1];
        continue;
      case ScreenChar::Part::kLeftHalf:
        out[2 * x] = static_cast<uint8_t>(c.code >> 8);
        break;
      case ScreenChar::Part::kWhole:
      case ScreenChar::Part::kRightHalf:
        out[2 * x] = static_cast<uint8_t>(c.code & 0xff);
        break;
    }
    out[2 * x + 1] = !no_color_ ? c.attr : c.attr == choice_attr_ ? 0x70 : 0x07;
  }
}

void DosPlatform::flush_screen() {
  uint8_t row_bytes[2 * 160];
  const int width = cols_ * 2;
  for (int y = 0; y < rows_; ++y) {
    if (!all_dirty_ && !grid_.row_changed(y)) continue;
    grid_.clear_changed(y);
    compose_row(y, row_bytes);
    uint8_t* shown = &shown_[static_cast<size_t>(y * width)];
    int first = 0, last = width;
    if (!all_dirty_) {
      while (first < width && row_bytes[first] == shown[first]) ++first;
      if (first == width) continue;
      while (last > first && row_bytes[last - 1] == shown[last - 1]) --last;
      first &= ~1;
      last = (last + 1) & ~1;
    }
    std::memcpy(shown + first, row_bytes + first, static_cast<size_t>(last - first));
    dos::write_linear(buffer_ + static_cast<uint32_t>(y * width + first), row_bytes + first,
                      static_cast<size_t>(last - first));
    if (shadow_) {
      dos::Regs r;
      r.eax = 0xff00;
      r.es = buffer_segment_;
      r.edi = static_cast<uint16_t>(buffer_offset_ + y * width + first);
      r.ecx = static_cast<uint32_t>((last - first) / 2);
      dos::call(0x10, r);
    }
  }
  all_dirty_ = false;
  if (waiting_col_ >= 0) {
    show_cursor(waiting_col_, waiting_row_);
  } else {
    show_cursor(cursor_col_, cursor_row_);
  }
  if (hide_while_waiting_ != cursor_hidden_) {
    set_cursor_shape(hide_while_waiting_ ? 0x2000 : g_cursor_shape);
    cursor_hidden_ = hide_while_waiting_;
  }
}

void DosPlatform::show_cursor(int col, int row) {
  if (col < 0 || (col == shown_cursor_col_ && row == shown_cursor_row_)) return;
  dos::Regs r;
  r.eax = 0x0200;
  r.ebx = static_cast<uint32_t>(page_) << 8;
  r.edx = static_cast<uint32_t>((row & 0xff) << 8 | (col & 0xff));
  dos::call(0x10, r);
  shown_cursor_col_ = col;
  shown_cursor_row_ = row;
}

// A command and every way out find the cursor at set_cursor's place, shown.
void DosPlatform::leave_cursor() {
  show_cursor(cursor_col_, cursor_row_);
  if (cursor_hidden_) set_cursor_shape(g_cursor_shape);
  cursor_hidden_ = false;
}

// Text that DOS writes keeps the attribute its cell had: without this a
// command drawn over a shadow or a window would show their colours.
void DosPlatform::give_command_attr() {
  for (size_t i = 1; i < shown_.size(); i += 2) shown_[i] = command_attr_;
  dos::write_linear(buffer_, shown_.data(), shown_.size());
  if (shadow_) {
    dos::Regs r;
    r.eax = 0xff00;
    r.es = buffer_segment_;
    r.edi = buffer_offset_;
    r.ecx = static_cast<uint32_t>(cols_ * rows_);
    dos::call(0x10, r);
  }
}

void DosPlatform::forget_screen() {
  all_dirty_ = true;
  grid_.mark_all_changed();
  shown_cursor_col_ = shown_cursor_row_ = -1;
}

// What another program left on the display stays there until the launcher
// writes over it.
void DosPlatform::read_screen_back() {
  dos::read_linear(shown_.data(), buffer_, shown_.size());
  grid_.forget();
  all_dirty_ = false;
  shown_cursor_col_ = shown_cursor_row_ = -1;
}

bool DosPlatform::key_waiting() {
  if (pending_byte_ >= 0) return true;
  for (;;) {
    dos::Regs r;
    r.eax = enhanced_keys_ ? 0x1100 : 0x0100;
    dos::Regs out = dos::call(0x16, r);
    if (out.zero()) return false;
    if (out.ax() != 0) return true;
    // Ctrl-Break leaves an empty key behind: it is no key of the menu.
    r.eax = enhanced_keys_ ? 0x1000 : 0x0000;
    dos::call(0x16, r);
  }
}

uint8_t DosPlatform::read_key_byte() {
  if (pending_byte_ >= 0) {
    uint8_t b = static_cast<uint8_t>(pending_byte_);
    pending_byte_ = -1;
    return b;
  }
  if (!key_waiting()) {
    flush_screen();
    while (!key_waiting()) idle();
  }
  dos::Regs r;
  r.eax = enhanced_keys_ ? 0x1000 : 0x0000;
  uint16_t key = dos::call(0x16, r).ax();
  uint8_t ch = static_cast<uint8_t>(key);
  uint8_t scan = static_cast<uint8_t>(key >> 8);
  // The grey keys of an enhanced keyboard come with E0 where the others
  // have 00; the menu knows them by their scan code alone.
  if (ch == 0 || (ch == 0xe0 && scan != 0)) {
    pending_byte_ = scan;
    return 0;
  }
  return ch;
}

bool DosPlatform::wait_for_key(int timeout_ms) {
  flush_screen();
  if (key_waiting()) return true;
  if (timeout_ms <= 0) return false;
  // 18.2 ticks a second; a part of a tick waits a whole one.
  uint32_t limit = (static_cast<uint32_t>(timeout_ms) * 182u + 9999u) / 10000u;
  uint32_t start = ticks_now();
  for (;;) {
    idle();
    if (key_waiting()) return true;
    uint32_t now = ticks_now();
    uint32_t elapsed = now >= start ? now - start : now + kTicksPerDay - start;
    if (elapsed >= limit) return false;
  }
}

// Gives the rest of the time slice to a multitasker that listens, then
// rests until the next interrupt (a tick or a key), so that neither the
// processor nor an emulator's host is kept busy by the wait.
void DosPlatform::idle() {
  dos::Regs r;
  r.eax = 0x1680;
  dos::call(0x2f, r);
  dos::halt();
}

LocalTime DosPlatform::local_time() { return read_local_time(); }

// A pending alarm makes setting a new one fail: it is cancelled first.
void DosPlatform::set_wake_alarm(uint8_t hour_bcd, uint8_t minute_bcd, uint8_t second_bcd) {
  dos::Regs r;
  r.eax = 0x0700;
  dos::call(0x1a, r);
  r = {};
  r.eax = 0x0600;
  r.ecx = static_cast<uint32_t>(hour_bcd << 8 | minute_bcd);
  r.edx = static_cast<uint32_t>(second_bcd << 8);
  dos::call(0x1a, r);
}

namespace {

// The program's block ends at the small blocks of the heap while a command
// runs; large blocks that live on past them get a DOS block of their own
// (cover), so that the command has what lies between. Where they cannot be
// covered, the block stays whole.
void shrink_for_command(uint32_t end, uint16_t& cover) {
  uint32_t small_end = reinterpret_cast<uint32_t>(dos_heap::top()) + 256;
  uint32_t high = reinterpret_cast<uint32_t>(dos_heap::high());
  uint32_t available;
  if (high == end) {
    dos::resize_memory_block(small_end, available);
    return;
  }
  // Room for the free block's header and the cover's, below high.
  if (high < small_end + 64 || !dos::resize_memory_block(small_end, available)) return;
  if (!dos::cover_with_block(high, end, cover)) dos::resize_memory_block(end, available);
}

}  // namespace

// The command runs through %COMSPEC% /C with the memory the heap does not use
// given back to DOS; the display mode and the cursor are put back after it,
// and what it drew stays: it is the background.
void DosPlatform::run_command(const std::string& command_line, NameText) {
  flush_screen();
  leave_cursor();
  const char* comspec = std::getenv("COMSPEC");
  std::string program = comspec && *comspec ? comspec : "\\COMMAND.COM";
  std::string tail = " /C " + command_line;
  // A command tail holds 126 bytes; a longer command cut short would be
  // another command, so it is not run.
  if (tail.size() > 126) return;
  char tail_bytes[128];
  tail_bytes[0] = static_cast<char>(tail.size());
  std::memcpy(tail_bytes + 1, tail.data(), tail.size());
  tail_bytes[tail.size() + 1] = '\r';
  uint8_t fcb[40] = {};
  std::memset(fcb + 1, ' ', 11);
  uint16_t block[7] = {};
  uint16_t seg, off;
  dos::far_pointer(tail_bytes, seg, off);
  block[1] = off;
  block[2] = seg;
  dos::far_pointer(fcb, seg, off);
  block[3] = block[5] = off;
  block[4] = block[6] = seg;

  uint32_t old_end = reinterpret_cast<uint32_t>(dos_heap::limit());
  uint16_t cover = 0;
  uint32_t available;
  shrink_for_command(old_end, cover);
  give_command_attr();
  unhook_break_keys();
  dos::Regs r;
  r.eax = 0x4b00;
  dos::far_pointer(program.c_str(), seg, off);
  r.ds = seg;
  r.edx = off;
  dos::far_pointer(block, seg, off);
  r.es = seg;
  r.ebx = off;
  dos::call(0x21, r);
  hook_break_keys();
  // The memory back, as much of it as is free (a resident program may have
  // taken some).
  if (cover) dos::free_block(cover);
  if (!dos::resize_memory_block(old_end, available)) {
    dos::resize_memory_block(available, available);
    // The large blocks stay covered where the memory past a resident program is.
    if (cover) dos::cover_with_block(reinterpret_cast<uint32_t>(dos_heap::high()), old_end, cover);
  }
  dos_heap::set_limit(reinterpret_cast<char*>(available < old_end ? available : old_end));
  if (current_video_mode() != g_video_mode) {
    r = {};
    r.eax = g_video_mode;
    dos::call(0x10, r);
  }
  set_cursor_shape(g_cursor_shape);
  read_screen_back();
}

}  // namespace platform

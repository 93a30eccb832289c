/*
 * Turns DOS services into plain functions by loading a register block, raising a real-mode
 * interrupt and reading the registers left behind. Program pointers become linear addresses by
 * adding image_base, and those split into segment and offset for DOS or go straight to the linear
 * copy. The two undo lists are the other shared state: callers fill them during the run, and exit
 * and fatal empty them from the end before the program ends.
 */
#include "platform/dos/dos_services.h"

#include <cstring>

extern "C" {
extern dos::Regs call_regs;
extern uint32_t image_base;
extern uint16_t psp_segment;
void dos_call_real(uint32_t number);
void dos_copy_linear(uint32_t to, uint32_t from, uint32_t n);
}

namespace dos {

namespace {

// The size of each list; a registration past the eighth leaves its list as it is.
constexpr int kMaxUndo = 8;
UndoFunction g_undo[kMaxUndo];
int g_undo_count = 0;
UndoFunction g_fault_undo[kMaxUndo];
int g_fault_undo_count = 0;

// Each is taken off before it runs, so that a fault inside one never runs it
// again.
void run_undo_steps() {
  while (g_undo_count > 0) g_undo[--g_undo_count]();
}

void write_message(const char* text) {
  size_t written;
  dos_write(1, text, std::strlen(text), written);
}

}  // namespace

// call_regs carries the registers both in and out, so the next call overwrites it; callers get
// their own copy.
Regs call(uint8_t number, const Regs& r) {
  call_regs = r;
  dos_call_real(number);
  return call_regs;
}

void halt() {
  call_regs = Regs{};
  // 0x100 is one past the largest interrupt number call can pass, so the two requests can't
  // collide.
  dos_call_real(0x100);
}

uint32_t linear(const void* p) { return image_base + reinterpret_cast<uint32_t>(p); }

// Linear 0x12345 gives segment 0x1234 and offset 5. The offset never exceeds 15, which leaves room
// for a 0x8000-byte piece before the segment's 64 KB end.
void far_pointer(const void* p, uint16_t& segment, uint16_t& offset) {
  uint32_t l = linear(p);
  segment = static_cast<uint16_t>(l >> 4);
  offset = static_cast<uint16_t>(l & 15);
}

void read_linear(void* to, uint32_t from, size_t n) { dos_copy_linear(linear(to), from, n); }
void write_linear(uint32_t to, const void* from, size_t n) { dos_copy_linear(to, linear(from), n); }

uint8_t peek8(uint32_t at) {
  uint8_t v;
  read_linear(&v, at, 1);
  return v;
}
uint16_t peek16(uint32_t at) {
  uint16_t v;
  read_linear(&v, at, 2);
  return v;
}
uint32_t peek32(uint32_t at) {
  uint32_t v;
  read_linear(&v, at, 4);
  return v;
}

uint16_t psp_segment() { return ::psp_segment; }

uint32_t memory_block_end() {
  // The PSP's word at 2: the first segment past the block.
  return static_cast<uint32_t>(peek16((uint32_t{::psp_segment} << 4) + 2)) * 16 - image_base;
}

bool resize_memory_block(uint32_t end, uint32_t& available) {
  // Rounded up so that the last partial paragraph is kept, and counted from the PSP, where the
  // block begins: 0x12345 becomes paragraph 0x1235, less the PSP's segment.
  uint32_t paragraphs = (image_base + end + 15) / 16 - ::psp_segment;
  // DOS takes the size in BX, which holds 16 bits.
  if (paragraphs > 0xffff) paragraphs = 0xffff;
  Regs r;
  r.eax = 0x4a00;
  r.ebx = paragraphs;
  r.es = ::psp_segment;
  Regs out = call(0x21, r);
  // On refusal BX holds the largest size possible, in paragraphs; on success this value is
  // replaced by end.
  available = ((out.ebx & 0xffff) + ::psp_segment) * 16 - image_base;
  if (!out.carry()) available = end;
  return !out.carry();
}

bool cover_with_block(uint32_t from, uint32_t to, uint16_t& segment) {
  Regs r;
  r.eax = 0x5800;
  // The strategy outlasts this call, so the old one is kept and put back before the result is
  // looked at, on success and failure alike.
  const uint32_t strategy = call(0x21, r).ax();
  r.eax = 0x5801;
  r.ebx = 2;  // last fit, conventional memory only
  call(0x21, r);
  r = {};
  r.eax = 0x4800;
  r.ebx = (to - from) / 16;
  Regs out = call(0x21, r);
  r = {};
  r.eax = 0x5801;
  r.ebx = strategy;
  call(0x21, r);
  if (out.carry()) return false;
  segment = out.ax();
  if (uint32_t{segment} * 16 == image_base + from) return true;
  free_block(segment);
  return false;
}

void free_block(uint16_t segment) {
  Regs r;
  r.eax = 0x4900;
  r.es = segment;
  call(0x21, r);
}

// Writes and reads go through the buffer in pieces a real-mode offset can
// address.
bool dos_write(uint16_t handle, const void* data, size_t size, size_t& written) {
  written = 0;
  const char* p = static_cast<const char*>(data);
  while (written < size) {
    size_t piece = size - written > 0x8000 ? 0x8000 : size - written;
    Regs r;
    r.eax = 0x4000;
    r.ebx = handle;
    r.ecx = piece;
    uint16_t seg, off;
    far_pointer(p + written, seg, off);
    r.ds = seg;
    r.edx = off;
    Regs out = call(0x21, r);
    if (out.carry()) return false;
    written += out.ax();
    if (out.ax() < piece) return false;  // the disk is full
  }
  return true;
}

// Reaching the end of the file is a success with got below size, so a caller needing every byte
// must compare the two.
bool dos_read(uint16_t handle, void* data, size_t size, size_t& got) {
  got = 0;
  char* p = static_cast<char*>(data);
  while (got < size) {
    size_t piece = size - got > 0x8000 ? 0x8000 : size - got;
    Regs r;
    r.eax = 0x3f00;
    r.ebx = handle;
    r.ecx = piece;
    uint16_t seg, off;
    far_pointer(p + got, seg, off);
    r.ds = seg;
    r.edx = off;
    Regs out = call(0x21, r);
    if (out.carry()) return false;
    got += out.ax();
    if (out.ax() < piece) break;  // the end of the file
  }
  return true;
}

void on_exit(UndoFunction undo) {
  if (g_undo_count < kMaxUndo) g_undo[g_undo_count++] = undo;
}

void exit(int code) {
  run_undo_steps();
  Regs r;
  // DOS takes the code in AL, so only its low byte survives: 256 ends as 0.
  r.eax = 0x4c00 | (static_cast<uint32_t>(code) & 0xff);
  for (;;) call(0x21, r);
}

void on_fault(UndoFunction undo) {
  if (g_fault_undo_count < kMaxUndo) g_fault_undo[g_fault_undo_count++] = undo;
}

// Fault steps run before the ordinary ones, and both before the message. The exit at the end finds
// its list already empty, so no step runs twice.
void fatal(const char* message) {
  while (g_fault_undo_count > 0) g_fault_undo[--g_fault_undo_count]();
  run_undo_steps();
  write_message(message);
  write_message("\r\n");
  exit(255);
}

}  // namespace dos

// "プロセッサ例外で終了しました：" and the exception's number.
extern "C" [[noreturn]] void dos_processor_exception(uint32_t vector) {
  char text[64] =
      "\x83\x76\x83\x8d\x83\x5a\x83\x62\x83\x54\x97\xe1\x8a\x4f\x82\xc5\x8f\x49\x97\xb9\x82\xb5\x82\xdc\x82\xb5"
      "\x82\xbd\x81\x46";
  size_t n = std::strlen(text);
  const char* hex = "0123456789ABCDEF";
  // Two hexadecimal digits from the low byte: vector 13 shows as 0Dh.
  text[n] = hex[(vector >> 4) & 15];
  text[n + 1] = hex[vector & 15];
  text[n + 2] = 'h';
  text[n + 3] = 0;
  dos::fatal(text);
}

// The machine as the DOS programs reach it: one software interrupt in real
// mode at a time, and copies to and from any place of the first megabyte.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace dos {

// The registers of one real-mode call. flags: the carry flag is bit 0, the
// zero flag bit 6, as the call left them.
struct Regs {
  uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0, esi = 0, edi = 0, ebp = 0;
  uint16_t es = 0, ds = 0, flags = 0;
  bool carry() const { return flags & 1; }
  bool zero() const { return flags & 0x40; }
  uint16_t ax() const { return static_cast<uint16_t>(eax); }
};

// Calls interrupt number in real mode with r, and returns what it left.
Regs call(uint8_t number, const Regs& r);
// Waits in real mode until the next hardware interrupt (the timer's comes
// 18.2 times a second, a key's at once): the processor rests meanwhile.
void halt();

// The linear (real-mode) address of one of the program's bytes.
uint32_t linear(const void* p);
// A real-mode segment and offset of p, for DS:DX and the like.
void far_pointer(const void* p, uint16_t& segment, uint16_t& offset);
// Bytes from and to anywhere in the first megabyte.
void read_linear(void* to, uint32_t from, size_t n);
void write_linear(uint32_t to, const void* from, size_t n);
uint8_t peek8(uint32_t at);
uint16_t peek16(uint32_t at);
uint32_t peek32(uint32_t at);

// The program segment prefix's segment.
uint16_t psp_segment();
// The end of the memory block DOS gave the program, as an offset of the
// program's address space.
uint32_t memory_block_end();
// Resizes the program's memory block to end at offset end. When DOS
// refuses, false, and available is the end it could have had.
bool resize_memory_block(uint32_t end, uint32_t& available);
// A DOS memory block of the program's own over [from, to) of its address
// space, taken from the top of free memory (DOS's last-fit strategy): the
// heap's large blocks past a shrunk block stay out of a child's reach. False
// when DOS puts it anywhere else (it is given back then).
bool cover_with_block(uint32_t from, uint32_t to, uint16_t& segment);
void free_block(uint16_t segment);

// INT 21h helpers: each returns false (and the DOS error in error) when
// the carry flag comes back set.
bool dos_write(uint16_t handle, const void* data, size_t size, size_t& written);
bool dos_read(uint16_t handle, void* data, size_t size, size_t& got);

// The name a file of the C library was opened by; null for the standard
// streams and files in memory.
const char* opened_path(std::FILE* file);

// Ends the program with code; the interrupt vectors the program changed
// are restored first by the hooks registered below.
[[noreturn]] void exit(int code);

// Registered undo steps: run once, in reverse order, on every way out
// (exit, a processor exception, a fatal runtime error).
using UndoFunction = void (*)();
void on_exit(UndoFunction undo);

// Undo steps for a fault only (the display mode put back), run before the
// message of fatal.
void on_fault(UndoFunction undo);

// A message to standard output and the end of the run with 255 (an
// allocation that cannot be met, a processor exception).
[[noreturn]] void fatal(const char* message);

}  // namespace dos

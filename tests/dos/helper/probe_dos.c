/* PROBE.COM: the probe's logic over the text buffer, INT 10h, INT 16h and
 * the DOS clock. */
#include "../probe.h"
#include "dos_calls.h"

static void put(int col, int row, const char* text, int length, unsigned char attr) {
  char cells[160];
  int i;
  /* Text is cut at column 80, which also keeps the pairs within cells. Column 72 of row 0 lands at
     offset 144. */
  for (i = 0; i < length && col + i < 80; ++i) {
    cells[2 * i] = text[i];
    cells[2 * i + 1] = (char)attr;
  }
  far_write(0xb800, (unsigned short)((row * 80 + col) * 2), cells, (unsigned)(2 * i));
}

static void cursor(int col, int row) {
  struct dos_regs r = {0x0200, 0, 0, (unsigned short)(row << 8 | col), 0};
  int10(&r);
}

static int key_waiting(void) {
  unsigned char none;
  /* AH=11h sets the zero flag when no key waits and leaves a waiting key for read_key. */
  __asm__ volatile("movb $0x11, %%ah\n\tint $0x16\n\tsetz %0" : "=m"(none) : : "ax", "cc");
  return !none;
}

static unsigned read_key(void) {
  unsigned short ax;
  __asm__ volatile("movb $0x10, %%ah\n\tint $0x16" : "=a"(ax) : : "cc");
  /* Keys without a character have 0 or E0h in AL, so the scan code is returned instead: F2, 3C00h,
     becomes FF3Ch. */
  if ((ax & 0xff) == 0 || (ax & 0xff) == 0xe0) return 0xff00u | (ax >> 8);
  return ax & 0xff;
}

static long second(void) {
  struct dos_regs r = {0x2c00, 0, 0, 0, 0};
  int21(&r);
  return (long)(r.cx >> 8) * 3600 + (r.cx & 0xff) * 60 + (r.dx >> 8);
}

int dos_main(void) {
  static const struct probe_io io = {put, cursor, key_waiting, read_key, second};
  return probe_run(&io);
}

/*
 * Wraps DOS and BIOS interrupts as C calls. The file functions fill a dos_regs and pass it to
 * int21, and those with a result return -1 on carry. The vector and far-copy functions switch DS
 * or ES themselves and restore it. Pointers go out as 16-bit offsets, so names and buffers must
 * lie in the program's own segment.
 */
#include "dos_calls.h"

void* memcpy(void* to, const void* from, unsigned long n) {
  char* t = (char*)to;
  const char* f = (const char*)from;
  while (n--) *t++ = *f++;
  return to;
}

void* memset(void* to, int c, unsigned long n) {
  char* t = (char*)to;
  while (n--) *t++ = (char)c;
  return to;
}

void int21(struct dos_regs* r) {
  unsigned short ax = r->ax, bx = r->bx, cx = r->cx, dx = r->dx;
  unsigned char cf;
  /* The carry is stored right after the interrupt, before another instruction can change the
     flags. */
  __asm__ volatile("int $0x21\n\tsetc %4" : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx), "=m"(cf) : : "memory", "cc");
  r->ax = ax;
  r->bx = bx;
  r->cx = cx;
  r->dx = dx;
  r->cf = cf;
}

void int10(struct dos_regs* r) {
  unsigned short ax = r->ax, bx = r->bx, cx = r->cx, dx = r->dx;
  /* Some video BIOSes change BP and SI on some calls. */
  __asm__ volatile("pushl %%ebp\n\tpushl %%esi\n\tpushl %%edi\n\tint $0x10\n\tpopl %%edi\n\tpopl %%esi\n\tpopl %%ebp"
                   : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx)
                   :
                   : "memory", "cc");
  r->ax = ax;
  r->bx = bx;
  r->cx = cx;
  r->dx = dx;
  r->cf = 0;
}

static int handle_or_fail(struct dos_regs* r) { return r->cf ? -1 : r->ax; }

int dos_create(const char* name) {
  struct dos_regs r = {0x3c00, 0, 0, (unsigned short)(unsigned long)name, 0};
  int21(&r);
  return handle_or_fail(&r);
}

int dos_open(const char* name) {
  struct dos_regs r = {0x3d00, 0, 0, (unsigned short)(unsigned long)name, 0};
  int21(&r);
  return handle_or_fail(&r);
}

int dos_read(int handle, void* buffer, unsigned n) {
  struct dos_regs r = {0x3f00, (unsigned short)handle, (unsigned short)n, (unsigned short)(unsigned long)buffer, 0};
  int21(&r);
  return handle_or_fail(&r);
}

int dos_write(int handle, const void* buffer, unsigned n) {
  struct dos_regs r = {0x4000, (unsigned short)handle, (unsigned short)n, (unsigned short)(unsigned long)buffer, 0};
  int21(&r);
  return handle_or_fail(&r);
}

void dos_close(int handle) {
  struct dos_regs r = {0x3e00, (unsigned short)handle, 0, 0, 0};
  int21(&r);
}

int dos_write_file(const char* name, const void* bytes, unsigned n) {
  int h = dos_create(name);
  int ok;
  if (h < 0) return -1;
  /* DOS reports a full disk as a short count with carry clear, so only a complete write succeeds;
     the handle is closed either way. */
  ok = dos_write(h, bytes, n) == (int)n;
  dos_close(h);
  return ok ? 0 : -1;
}

unsigned long dos_get_vector(unsigned char n) {
  unsigned short seg, off;
  /* DOS returns the segment in ES, which the compiler expects unchanged, so it is copied out
     before the pop: F000h:1234h becomes 0xf0001234. */
  __asm__ volatile("pushw %%es\n\tint $0x21\n\tmovw %%es, %0\n\tpopw %%es"
                   : "=r"(seg), "=b"(off)
                   : "a"((unsigned short)(0x3500 | n))
                   : "memory", "cc");
  return (unsigned long)seg << 16 | off;
}

void dos_set_vector(unsigned char n, unsigned long far_pointer) {
  unsigned short seg = (unsigned short)(far_pointer >> 16), off = (unsigned short)far_pointer;
  /* Segment and offset sit in registers before DS changes; a memory operand read after that would
     come from the wrong segment. */
  __asm__ volatile("pushw %%ds\n\tmovw %1, %%ds\n\tint $0x21\n\tpopw %%ds"
                   :
                   : "a"((unsigned short)(0x2500 | n)), "r"(seg), "d"(off)
                   : "memory", "cc");
}

void far_read(void* to, unsigned short seg, unsigned short off, unsigned n) {
  unsigned short di = (unsigned short)(unsigned long)to;
  /* Only DS moves to the source segment; the bytes land at ES:DI, so ES must equal the program's
     DS. */
  __asm__ volatile("pushw %%ds\n\tmovw %3, %%ds\n\tcld\n\trep movsb\n\tpopw %%ds"
                   : "+S"(off), "+D"(di), "+c"(n)
                   : "r"(seg)
                   : "memory");
}

void far_write(unsigned short seg, unsigned short off, const void* from, unsigned n) {
  unsigned short si = (unsigned short)(unsigned long)from;
  __asm__ volatile("pushw %%es\n\tmovw %3, %%es\n\tcld\n\trep movsb\n\tpopw %%es"
                   : "+S"(si), "+D"(off), "+c"(n)
                   : "r"(seg)
                   : "memory");
}

unsigned long bios_ticks(void) {
  unsigned long t;
  far_read(&t, 0x40, 0x6c, 4);
  return t;
}

/* HLT with interrupts masked would sleep through the timer. When STI unmasks them, it takes effect
   after the next instruction, so none slips in before HLT. */
void halt(void) { __asm__ volatile("sti\n\thlt"); }

unsigned short our_segment(void) {
  unsigned short s;
  __asm__("movw %%cs, %0" : "=r"(s));
  return s;
}

/* Digits come out lowest first and are copied back reversed: -120 collects "021" and gives "-120",
   length 4. The do loop makes 0 one digit. No terminator is written. */
unsigned format_number(char* to, long v) {
  char digits[12];
  unsigned n = 0, i = 0;
  unsigned long u = v < 0 ? (unsigned long)-v : (unsigned long)v;
  if (v < 0) to[i++] = '-';
  do {
    digits[n++] = (char)('0' + u % 10);
    u /= 10;
  } while (u);
  while (n) to[i++] = digits[--n];
  return i;
}

/* The few DOS and BIOS calls of the DOS test programs, for 16-bit code in
 * one segment (.COM): every pointer is an offset in DS. */
#ifndef KARVEL_TESTS_DOS_CALLS_H
#define KARVEL_TESTS_DOS_CALLS_H

struct dos_regs {
  unsigned short ax, bx, cx, dx;
  unsigned char cf; /* the carry flag after the call: DOS's failure */
};

void int21(struct dos_regs* r);
void int10(struct dos_regs* r);

int dos_create(const char* name);                   /* a handle, or -1 */
int dos_open(const char* name);                     /* read only; a handle, or -1 */
int dos_read(int handle, void* buffer, unsigned n); /* bytes read, or -1 */
int dos_write(int handle, const void* buffer, unsigned n);
void dos_close(int handle);
int dos_write_file(const char* name, const void* bytes, unsigned n); /* 0 on success */
unsigned long dos_get_vector(unsigned char n);       /* segment:offset */
void dos_set_vector(unsigned char n, unsigned long far_pointer);

void far_read(void* to, unsigned short seg, unsigned short off, unsigned n);
void far_write(unsigned short seg, unsigned short off, const void* from, unsigned n);
unsigned long bios_ticks(void); /* 0040:006C */
void halt(void);                /* until the next interrupt */
unsigned short our_segment(void);

unsigned format_number(char* to, long v); /* decimal; returns its length */

#endif

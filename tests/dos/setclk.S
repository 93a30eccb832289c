// SETCLK.COM: sets the BIOS tick count, and with it the DOS clock, to
// 12:00:58, so that a test's start time of 12:01 comes two seconds later.
  .code16
  .text
  .globl _start
_start:
  mov $0x01, %ah
  mov $0x000c, %cx
  mov $0x0477, %dx
  int $0x1a
  mov $0x4c00, %ax
  int $0x21

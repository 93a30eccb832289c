// SETCLK.COM: sets the BIOS tick count, and with it the DOS clock.
//   SETCLK.COM     12:00:58, so that a test's start time of 12:01 comes two
//                  seconds later
//   SETCLK.COM M   23:59:55, five seconds before midnight, and writes the
//                  DOS date to standard output as YYYY-MM-DD
// Only the tick count is set, never the midnight flag nor the date: what
// comes at midnight is the BIOS's and DOS's own doing.
  .code16
  .text
  .globl _start
_start:
  mov $0x81, %si
1:
  lodsb
  cmp $' ', %al
  je 1b
  and $0xdf, %al
  mov %al, %bl
  mov $0x000c, %cx
  mov $0x0477, %dx
  cmp $'M', %bl
  jne set
  // 0x1800B0 ticks make a day: 91 fewer are five seconds before its end.
  mov $0x0018, %cx
  mov $0x0055, %dx
set:
  mov $0x01, %ah
  int $0x1a
  cmp $'M', %bl
  je date
  mov $0x4c00, %ax
  int $0x21

date:
  mov $0x2a00, %ax
  int $0x21
  push %dx
  mov %cx, %ax
  mov $4, %cx
  mov $text + 3, %di
  call digits
  pop %dx
  push %dx
  movzbw %dh, %ax
  mov $2, %cx
  mov $text + 6, %di
  call digits
  pop %dx
  movzbw %dl, %ax
  mov $2, %cx
  mov $text + 9, %di
  call digits
  mov $0x40, %ah
  mov $1, %bx
  mov $12, %cx
  mov $text, %dx
  int $0x21
  mov $0x4c00, %ax
  int $0x21

// AX in CX decimal digits, the last one at DI, written backwards.
digits:
  mov $10, %bx
2:
  xor %dx, %dx
  div %bx
  add $'0', %dl
  mov %dl, (%di)
  dec %di
  loop 2b
  ret

text:
  .ascii "0000-00-00\r\n"

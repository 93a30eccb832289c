// SNAP.COM: the 80x25 text buffer (character and attribute bytes, 4000)
// and the cursor's column and row, into SCREEN.BIN.
  .code16
  .text
  .globl _start
_start:
  mov $0x3c, %ah
  xor %cx, %cx
  mov $name, %dx
  int $0x21
  jc done
  mov %ax, %bx
  mov $3, %ah
  push %bx
  mov $0, %bh
  int $0x10
  pop %bx
  mov %dx, cur
  push %ds
  mov $0xb800, %ax
  mov %ax, %ds
  mov $0x40, %ah
  mov $4000, %cx
  xor %dx, %dx
  int $0x21
  pop %ds
  mov $0x40, %ah
  mov $2, %cx
  mov $cur, %dx
  int $0x21
  mov $0x3e, %ah
  int $0x21
done:
  mov $0x4c00, %ax
  int $0x21
name: .asciz "SCREEN.BIN"
cur: .short 0

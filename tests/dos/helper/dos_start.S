# Start-up and interrupt entry of the DOS test programs (.COM: one segment,
# CS = DS = ES = SS, loaded at 100h). The C code is 16-bit code that uses
# 32-bit registers (clang -m16), so every entry clears the upper half of ESP.
        .code16
        .section .start, "ax"
        .globl _start
_start:
        cld
        movw    $__bss_start, %di
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb
        movl    $__stack_top, %esp
        calll   dos_main
        movb    $0x4c, %ah
        int     $0x21


# The DOS helper's way into a program (EXEC) and its interrupt hooks.
        .code16
        .text
# int dos_exec(const char* path, void* parameter_block): INT 21h AX=4B00h.
# DOS 2 returns with every register changed but CS:IP, so SS:SP are kept
# in the code segment. Returns 0, or the DOS error code.
        .globl  dos_exec
dos_exec:
        pushal
        pushw   %ds
        pushw   %es
        movl    40(%esp), %edx
        movl    44(%esp), %ebx
        movw    %ss, %cs:exec_ss
        movl    %esp, %cs:exec_esp
        movw    $0x4b00, %ax
        int     $0x21
        cli
        movw    %cs:exec_ss, %ss
        movl    %cs:exec_esp, %esp
        sti
        cld
        movw    %ax, %cs:exec_result
        jc      1f
        movw    $0, %cs:exec_result
1:      popw    %es
        popw    %ds
        popal
        movzwl  %cs:exec_result, %eax
        retl

# The hooks: a call the helper answers goes to hook_dispatch(which) in C on
# the helper's own stack with AX BX CX DX in hook_regs; the answer's AX BX
# CX DX come back from there, and CF and ZF from hook_flags. Calls made
# while the helper is already answering one (its own DOS calls) go on to
# the previous handler.
        .globl  int16_hook, int1a_hook, int21_hook
int16_hook:
        cmpb    $0, %cs:hook_busy
        jne     1f
        cmpb    $0x00, %ah
        je      2f
        cmpb    $0x01, %ah
        je      2f
        cmpb    $0x10, %ah
        je      2f
        cmpb    $0x11, %ah
        je      2f
1:      ljmp    *%cs:old_int16
2:      movb    $0x16, %cs:hook_which
        jmp     hook_common

int1a_hook:
        cmpb    $0, %cs:hook_busy
        jne     1f
        cmpb    $0x07, %ah
        jbe     2f
1:      ljmp    *%cs:old_int1a
2:      movb    $0x1a, %cs:hook_which
        jmp     hook_common

int21_hook:
        cmpb    $0, %cs:hook_busy
        jne     1f
        cmpb    $0x2a, %ah
        je      2f
        cmpb    $0x2c, %ah
        je      2f
1:      ljmp    *%cs:old_int21
2:      movb    $0x21, %cs:hook_which
        jmp     hook_common

hook_common:
        movb    $1, %cs:hook_busy
        movw    %ax, %cs:hook_regs
        movw    %bx, %cs:hook_regs+2
        movw    %cx, %cs:hook_regs+4
        movw    %dx, %cs:hook_regs+6
        movw    %ss, %cs:caller_ss
        movl    %esp, %cs:caller_esp
        movw    %cs, %ax
        movw    %ax, %ss
        movl    $hook_stack_top, %esp
        pushal
        pushw   %ds
        pushw   %es
        movw    %ax, %ds
        movw    %ax, %es
        cld
        sti
        movzbl  hook_which, %eax
        pushl   %eax
        calll   hook_dispatch
        addl    $4, %esp
        cli
        popw    %es
        popw    %ds
        popal
        movw    %cs:caller_ss, %ss
        movl    %cs:caller_esp, %esp
        movw    %cs:hook_regs, %ax
        movw    %cs:hook_regs+2, %bx
        movw    %cs:hook_regs+4, %cx
        movw    %cs:hook_regs+6, %dx
        pushw   %bp
        movw    %sp, %bp
        andw    $0xffbe, 6(%bp)
        pushw   %ax
        movw    %cs:hook_flags, %ax
        andw    $0x0041, %ax
        orw     %ax, 6(%bp)
        popw    %ax
        popw    %bp
        movb    $0, %cs:hook_busy
        iret

        .data
        .globl  old_int16, old_int1a, old_int21, hook_regs, hook_flags
        .p2align 2
old_int16:      .long 0
old_int1a:      .long 0
old_int21:      .long 0
hook_regs:      .word 0, 0, 0, 0
hook_flags:     .word 0
exec_ss:        .word 0
exec_esp:       .long 0
exec_result:    .word 0
caller_ss:      .word 0
caller_esp:     .long 0
hook_busy:      .byte 0
hook_which:     .byte 0

        .bss
        .p2align 4
hook_stack:     .space 2048
hook_stack_top:

// The program's first instructions, and its only way to the machine: DOS
// starts it in real mode; it switches to 32-bit protected mode with segments
// based at its load address (so that its pointers are offsets into its own
// image and every one of them is also a real-mode address below 640 KiB),
// and drops back to real mode for each BIOS or DOS call.
//
// Hardware interrupts that arrive in protected mode are reflected: the
// BIOS's handler runs in real mode, as if the program had never left it, so
// the DOS clock and the keyboard keep their pace whatever the program does.
// Their vectors 08h-0Fh are also processor exceptions; the interrupt
// controller's in-service register tells which one came. A processor
// exception reaches dos_processor_exception with a fresh stack.

#define SEL_CODE32 0x08
#define SEL_DATA32 0x10
#define SEL_CODE16 0x18
#define SEL_DATA16 0x20
#define SEL_FLAT   0x28

#define REAL_STACK 4096
#define IDT_ENTRIES 0x78

// ---------------------------------------------------------------- header
// The MZ header: no relocations (the program finds its segment at run
// time), the whole image loaded, the rest of the memory it needs as
// minimum allocation, and all of the rest of conventional memory given.
  .section .mzheader, "a"
  .ascii "MZ"
  .short __mz_last_page_bytes
  .short __mz_pages
  .short 0                    // relocations
  .short 2                    // header paragraphs
  .short __mz_min_paragraphs
  .short 0xffff               // as much as there is
  .short __mz_stack_segment   // SS, relative to the load segment
  .short REAL_STACK           // SP
  .short 0                    // checksum
  .short start16              // IP
  .short 0                    // CS
  .short 0x1c                 // relocation table
  .short 0                    // overlay
  .short 0, 0

// ---------------------------------------------------------------- real mode
  .section .text16, "awx"
  .code16
  .globl start16
start16:
  cli
  mov %cs, %ax
  mov %ax, %ds
  mov %es, psp_segment
  mov %ax, load_segment
  mov %ax, real_jump_segment
  sti
  // An 8086 keeps flag bits 12-15 set, a 286 in real mode keeps them clear;
  // only a 386 or later lets them change. Nothing before this point may use
  // an instruction the 8086 lacks.
  pushf
  pop %ax
  mov %ax, %cx
  and $0x0fff, %ax
  push %ax
  popf
  pushf
  pop %ax
  and $0xf000, %ax
  cmp $0xf000, %ax
  je 2f
  mov $0x7000, %ax
  push %ax
  popf
  pushf
  pop %ax
  push %cx
  popf
  test $0x7000, %ax
  jnz 3f
2:
  mov $cpu_message, %dx
  mov $0x09, %ah
  int $0x21
  mov $0x4cff, %ax
  int $0x21
3:
  // V86 mode (a memory manager or a multitasker owns the processor): the
  // switch is impossible; the program says so and ends.
  smsw %ax
  test $1, %al
  jz 1f
  mov $v86_message, %dx
  mov $0x09, %ah
  int $0x21
  mov $0x4cff, %ax
  int $0x21
1:
  // The image's linear base goes into every descriptor and table address.
  xor %eax, %eax
  mov %cs, %ax
  shl $4, %eax
  mov %eax, image_base
  mov $gdt, %ebx
  add %eax, %ebx
  mov %ebx, gdt_pointer + 2
  mov $idt, %ebx
  add %eax, %ebx
  mov %ebx, idt_pointer + 2
  mov $gdt + SEL_CODE32, %bx
  call set_descriptor_base
  mov $gdt + SEL_DATA32, %bx
  call set_descriptor_base
  mov $gdt + SEL_CODE16, %bx
  call set_descriptor_base
  mov $gdt + SEL_DATA16, %bx
  call set_descriptor_base
  // The real-mode stack's segment, for every later call.
  mov %ss, real_stack_segment
  cli
  lgdtl gdt_pointer
  lidtl idt_pointer
  mov %cr0, %eax
  or $1, %al
  mov %eax, %cr0
  .byte 0x66, 0xea
  .long start32
  .short SEL_CODE32

// bx: a descriptor; eax: the base.
set_descriptor_base:
  mov %ax, 2(%bx)
  push %eax
  shr $16, %eax
  mov %al, 4(%bx)
  mov %ah, 7(%bx)
  pop %eax
  ret

// The way back down, from 16-bit protected mode: every segment register
// gets a 64 KiB limit before real mode.
down_to_16:
  mov $SEL_DATA16, %ax
  mov %ax, %ds
  mov %ax, %es
  mov %ax, %fs
  mov %ax, %gs
  mov %ax, %ss
  mov %cr0, %eax
  and $0xfe, %al
  mov %eax, %cr0
  .byte 0xea
  .short 1f
real_jump_segment:
  .short 0
1:
  mov %cs, %ax
  mov %ax, %ds
  lidtl real_idt_pointer
  mov real_stack_segment, %ss
  mov $REAL_STACK, %sp
  mov call_regs + 28, %ax     // es
  mov %ax, %es
  mov call_regs + 0, %eax
  mov call_regs + 4, %ebx
  mov call_regs + 8, %ecx
  mov call_regs + 12, %edx
  mov call_regs + 16, %esi
  mov call_regs + 20, %edi
  mov call_regs + 24, %ebp
  pushw call_regs + 30        // ds
  popw %ds
  sti
interrupt_opcode:             // INT n, or HLT and NOP for the idle wait
  .byte 0xcd
interrupt_number:
  .byte 0
  // Nothing here may rely on the stack surviving the call (an old DOS's
  // EXEC did not keep it).
  cli
  mov %eax, %cs:call_regs + 0
  lahf
  mov %ah, %cs:call_regs + 32
  mov %ebx, %cs:call_regs + 4
  mov %ecx, %cs:call_regs + 8
  mov %edx, %cs:call_regs + 12
  mov %esi, %cs:call_regs + 16
  mov %edi, %cs:call_regs + 20
  mov %ebp, %cs:call_regs + 24
  mov %es, %cs:call_regs + 28
  mov %ds, %cs:call_regs + 30
  mov %cs, %ax
  mov %ax, %ds
  lidtl idt_pointer
  mov %cr0, %eax
  or $1, %al
  mov %eax, %cr0
  .byte 0x66, 0xea
  .long back_in_32
  .short SEL_CODE32

// Ctrl-C and Ctrl-Break are keys of the menu, not a way out: DOS's and the
// BIOS's handlers are replaced by these for the whole run.
  .globl dos_ignore_break
dos_ignore_break:
  iret
  .globl dos_ignore_ctrl_c
dos_ignore_ctrl_c:
  clc
  iret

  .balign 4
  .globl image_base
image_base: .long 0
  .globl psp_segment
psp_segment: .short 0
load_segment: .short 0
real_stack_segment: .short 0
real_idt_pointer:
  .short 0x3ff
  .long 0
  .balign 4
gdt_pointer:
  .short gdt_end - gdt - 1
  .long 0
  .balign 4
idt_pointer:
  .short IDT_ENTRIES * 8 - 1
  .long 0
  .balign 8
gdt:
  .quad 0
  .short 0xffff, 0
  .byte 0, 0x9a, 0xcf, 0        // 32-bit code, 4 GiB
  .short 0xffff, 0
  .byte 0, 0x92, 0xcf, 0        // 32-bit data, 4 GiB
  .short 0xffff, 0
  .byte 0, 0x9a, 0x00, 0        // 16-bit code, 64 KiB
  .short 0xffff, 0
  .byte 0, 0x92, 0x00, 0        // 16-bit data, 64 KiB
  .short 0xffff, 0
  .byte 0, 0x92, 0xcf, 0        // linear memory from 0
gdt_end:

// The registers of one call: eax ebx ecx edx esi edi ebp (4 bytes each),
// es ds (2 each), flags (2).
  .balign 4
  .globl call_regs
call_regs:
  .fill 36, 1, 0

// "このプログラムには386以上のCPUが必要です。"
cpu_message:
  .ascii "\x82\xb1\x82\xcc\x83\x76\x83\x8d\x83\x4f\x83\x89\x83\x80\x82\xc9\x82\xcd\x33\x38\x36\x88\xc8\x8f\xe3"
  .ascii "\x82\xcc\x43\x50\x55\x82\xaa\x95\x4b\x97\x76\x82\xc5\x82\xb7\x81\x42\r\n$"

// "仮想86モードでは動けません。EMM386などのメモリ管理を外して起動してください。"
// in Shift-JIS, for INT 21h function 09h (no '$' inside).
v86_message:
  .ascii "\x89\xbc\x91\x7a\x38\x36\x83\x82\x81\x5b\x83\x68\x82\xc5\x82\xcd\x93\xae\x82\xaf\x82\xdc\x82\xb9\x82\xf1\x81\x42"
  .ascii "\x45\x4d\x4d\x33\x38\x36\x82\xc8\x82\xc7\x82\xcc\x83\x81\x83\x82\x83\x8a\x8a\xc7\x97\x9d\x82\xf0"
  .ascii "\x8a\x4f\x82\xb5\x82\xc4\x8b\x4e\x93\xae\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81\x42"
  .ascii "\r\n$"

// ---------------------------------------------------------------- protected mode
  .section .text.start32, "ax"
  .code32
start32:
  mov $SEL_DATA32, %ax
  mov %ax, %ds
  mov %ax, %es
  mov %ax, %fs
  mov %ax, %gs
  mov %ax, %ss
  mov $__protected_stack_top, %esp
  cld
  // The exception gates.
  mov $dos_exception_handlers, %esi
  mov $idt, %edi
  mov $IDT_ENTRIES, %ecx
2:
  lodsl
  test %eax, %eax
  jz 3f
  mov %ax, (%edi)
  movw $SEL_CODE32, 2(%edi)
  movw $0x8e00, 4(%edi)
  shr $16, %eax
  mov %ax, 6(%edi)
3:
  add $8, %edi
  loop 2b
  // The memory DOS loaded nothing into starts as zeros.
  mov $__bss_start, %edi
  mov $__bss_end, %ecx
  sub %edi, %ecx
  xor %eax, %eax
  rep stosb
  sti
  call dos_main   // never returns
1:
  hlt
  jmp 1b

// void dos_call_real(uint32_t number): one software interrupt in real mode
// with call_regs in and out; number 100h halts instead until the next
// hardware interrupt, with interrupts open.
  .text
  .globl dos_call_real
dos_call_real:
  pushf
  cli
  push %ebp
  push %ebx
  push %esi
  push %edi
  mov 24(%esp), %eax
  cmp $0x100, %eax
  jae 1f
  movb $0xcd, interrupt_opcode
  mov %al, interrupt_number
  jmp 2f
1:
  movw $0x90f4, interrupt_opcode
2:
  mov %esp, saved_esp
  .byte 0xea
  .long down_to_16
  .short SEL_CODE16
back_in_32:
  mov $SEL_DATA32, %ax
  mov %ax, %ds
  mov %ax, %es
  mov %ax, %fs
  mov %ax, %gs
  mov %ax, %ss
  mov saved_esp, %esp
  pop %edi
  pop %esi
  pop %ebx
  pop %ebp
  popf
  ret

// void dos_copy_linear(uint32_t to, uint32_t from, uint32_t n): bytes
// between any two places of the first megabyte (the text buffer, the BIOS
// data area, the program segment prefix).
  .globl dos_copy_linear
dos_copy_linear:
  push %esi
  push %edi
  push %ds
  push %es
  mov 20(%esp), %edi
  mov 24(%esp), %esi
  mov 28(%esp), %ecx
  mov $SEL_FLAT, %ax
  mov %ax, %ds
  mov %ax, %es
  rep movsb
  pop %es
  pop %ds
  pop %edi
  pop %esi
  ret

// Every processor exception: its number, a fresh stack, and the C++ side.
.macro exception n
exception_\n:
  push $\n
  jmp exception_common
.endm
  .irp n, 0,1,2,3,4,5,6,7,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31
  exception \n
  .endr

// Vectors 08h-0Fh: an interrupt request of the first controller when its
// in-service bit is set, else the processor exception of that number.
.macro shared_vector n, irq
exception_\n:
  push %eax
  mov $0x0b, %al              // read the in-service register
  out %al, $0x20
  in $0x20, %al
  mov %al, %ah
  mov $0x0a, %al              // and back to the request register
  out %al, $0x20
  test $(1 << \irq), %ah
  pop %eax
  jnz reflect_\n
  push $\n
  jmp exception_common
.endm
  shared_vector 8, 0
  shared_vector 9, 1
  shared_vector 10, 2
  shared_vector 11, 3
  shared_vector 12, 4
  shared_vector 13, 5
  shared_vector 14, 6
  // IRQ 7 also comes spurious, with no bit set; exception 15 does not exist.
exception_15:
  jmp reflect_15

// A hardware interrupt in protected mode: the vector's real-mode handler
// runs through dos_call_real. The call registers and the state of a call
// being prepared are kept aside meanwhile.
.macro reflect n
reflect_\n:
  push $\n
  jmp reflect_common
.endm
  .irp n, 8,9,10,11,12,13,14,15,0x70,0x71,0x72,0x73,0x74,0x75,0x76,0x77
  reflect \n
  .endr
reflect_common:
  pushal
  push %ds
  push %es
  push %fs
  push %gs
  mov $SEL_DATA32, %ax
  mov %ax, %ds
  mov %ax, %es
  mov %ax, %fs
  mov %ax, %gs
  cld
  sub $44, %esp
  mov $call_regs, %esi
  mov %esp, %edi
  mov $9, %ecx
  rep movsl
  mov saved_esp, %eax
  mov %eax, 36(%esp)
  movzbl interrupt_number, %eax
  mov %eax, 40(%esp)
  pushl 92(%esp)              // the vector
  call dos_call_real
  add $4, %esp
  mov %esp, %esi
  mov $call_regs, %edi
  mov $9, %ecx
  rep movsl
  mov 36(%esp), %eax
  mov %eax, saved_esp
  mov 40(%esp), %eax
  mov %al, interrupt_number
  add $44, %esp
  pop %gs
  pop %fs
  pop %es
  pop %ds
  popal
  add $4, %esp
  iret

exception_common:
  pop %ebx
  mov $SEL_DATA32, %ax
  mov %ax, %ds
  mov %ax, %es
  mov %ax, %fs
  mov %ax, %gs
  mov %ax, %ss
  mov $__protected_stack_top, %esp
  push %ebx
  call dos_processor_exception
1:
  hlt
  jmp 1b

  .globl dos_exception_handlers
  .section .rodata.exceptions, "a"
  .balign 4
dos_exception_handlers:
  .irp n, 0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31
  .long exception_\n
  .endr
  .fill 0x70 - 32, 4, 0
  .irp n, 0x70,0x71,0x72,0x73,0x74,0x75,0x76,0x77
  .long reflect_\n
  .endr

  .section .text16, "awx"
  .balign 8
  .globl idt
idt:
  .fill IDT_ENTRIES * 8, 1, 0
saved_esp:
  .long 0

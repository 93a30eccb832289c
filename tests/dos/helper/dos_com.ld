/* A .COM image: one segment, loaded at offset 100h. */
OUTPUT_FORMAT("elf32-i386")
ENTRY(_start)
SECTIONS {
  . = 0x100;
  .text : { *(.start) *(.text .text.*) }
  .rodata : { *(.rodata .rodata.*) }
  .data : { *(.data .data.*) }
  .bss (NOLOAD) : { __bss_start = .; *(.bss .bss.*) *(COMMON) . = ALIGN(16); __bss_end = .; }
  __stack_top = __bss_end + 4096;
  __image_paragraphs = (__stack_top + 15) / 16;
  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) }
}

/* The DOS image: offsets from the load address are the program's
   addresses. The MZ header comes first in the file but is not loaded; the
   16-bit code and its data sit in the first 64 KiB, where real mode reaches
   them; what DOS does not load (zeroed memory, both stacks) follows the
   image, and the heap everything after it, up to the end of the memory
   block DOS gave. */
OUTPUT_FORMAT("elf32-i386")
ENTRY(start16)

SECTIONS
{
  .mzheader 0x80000000 : AT(0) { KEEP(*(.mzheader)) }

  .text16 0 : AT(32) { KEEP(*(.text16)) }
  .text : { KEEP(*(.text.start32)) *(.text .text.*) }
  .rodata : { *(.rodata .rodata.*) }
  .init_array : {
    __init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
    KEEP(*(.init_array))
    __init_array_end = .;
  }
  .data : { *(.data .data.*) }
  __load_end = .;

  .bss (NOLOAD) : ALIGN(16) {
    __bss_start = .;
    *(.bss .bss.*) *(COMMON)
    . = ALIGN(16);
    __real_stack_base = .;
    . += 4096;   /* the real-mode stack: BIOS, DOS and resident programs' handlers */
    . = ALIGN(16);
    . += 65536;
    __protected_stack_top = .;
    __bss_end = .;
  }
  __heap_start = ALIGN(__bss_end, 16);

  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.gcc_except_table*) }
}

__mz_file_size = 32 + __load_end;
__mz_last_page_bytes = __mz_file_size % 512;
__mz_pages = (__mz_file_size + 511) / 512;
__mz_min_paragraphs = (__bss_end - __load_end + 15) / 16 + 1;
__mz_stack_segment = __real_stack_base / 16;

ASSERT(ADDR(.text) < 0x10000, "the 16-bit code must stay in the first 64 KiB")
ASSERT(__real_stack_base < 0x100000, "the image must fit in conventional memory")

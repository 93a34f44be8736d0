/* The probe's code and constants at the start of the image's first section
   (image base 0x10000 + 0x1000); the import address table begins the second. */
ENTRY(ProbeMain)
SECTIONS
{
  . = 0x11000;
  .text : { *(.text.ProbeMain) *(.text .text.*) *(.rodata .rodata.* .rodata1) }
  imports = 0x12000;
  .data : { *(.data .data.* .sdata .sdata.* .bss .bss.* .sbss .sbss.* COMMON) }
  ASSERT(SIZEOF(.data) == 0, "the probe keeps all its data on the stack")
  ASSERT(SIZEOF(.text) <= 0xC00, "the probe's code must fit in front of its import table")
  /DISCARD/ : { *(.comment) *(.note*) *(.MIPS.* .reginfo .pdr .gnu.attributes .ARM.attributes) }
}

// A program that goes wrong on purpose, as its argument asks: a processor
// exception (div, gp, ud) or memory that cannot be had (oom). Each must end
// the run with a message and exit code 255, never hang or reboot; with the
// DOS platform in place, so that its undo steps run on the way out.
// "clock": a long stretch in protected mode without any BIOS or DOS call
// still sees the BIOS tick count advance (the timer's interrupts are
// serviced meanwhile); exit code 0 when ten ticks passed.
#include <cstring>
#include <new>

#include "platform/dos/dos_platform.h"
#include "platform/dos/dos_services.h"

int main(int argc, char** argv) {
  platform::DosPlatform p;
  const char* what = argc > 1 ? argv[1] : "";
  if (std::strcmp(what, "div") == 0) asm volatile("xorl %%ecx, %%ecx\n\tdivl %%ecx" ::: "eax", "ecx", "edx");
  if (std::strcmp(what, "gp") == 0) asm volatile("movw $0x1234, %%ax\n\tmovw %%ax, %%fs" ::: "eax");
  if (std::strcmp(what, "ud") == 0) asm volatile("ud2");
  if (std::strcmp(what, "oom") == 0) {
    for (int i = 0; i < 1000; ++i) {
      char* block = new char[60000];
      block[0] = 1;
    }
  }
  if (std::strcmp(what, "clock") == 0) {
    uint32_t start = dos::peek32(0x46c);
    for (uint32_t i = 0; i < 50000000u; ++i) {
      // The count starts again at midnight (0x1800B0 ticks a day).
      uint32_t now = dos::peek32(0x46c);
      if ((now >= start ? now - start : now + 0x1800b0 - start) >= 10) return 0;
    }
    return 1;
  }
  return 0;
}

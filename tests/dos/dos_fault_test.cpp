// A program that goes wrong on purpose, as its argument asks: a processor
// exception (div, gp, ud) or memory that cannot be had (oom). Each must end
// the run with a message and exit code 255, never hang or reboot; with the
// DOS platform in place, so that its undo steps run on the way out.
#include <cstring>
#include <new>

#include "platform/dos/dos_platform.h"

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
  return 0;
}

// On DOS a name may stand for a device (CON, AUX, NUL, PRN, COM1): reading
// the console or a serial line waits for input, so only files on a disk are
// input files. A folder cannot be opened at all. DOS has no pipes: what a
// batch file pipes is a temporary file on the disk.
#include <cstdio>

#include "platform/dos/dos_services.h"
#include "platform/input_file.h"

namespace platform {

namespace {

// IOCTL "get device information": bit 7 is set for a character device.
bool is_device(std::FILE* file) {
  int handle = fileno(file);
  if (handle < 0) return false;  // a file in memory
  dos::Regs r;
  r.eax = 0x4400;
  r.ebx = static_cast<uint32_t>(handle);
  dos::Regs out = dos::call(0x21, r);
  return out.carry() || (out.edx & 0x80);
}

}  // namespace

std::FILE* open_input_file(const std::string& path, InputFiles, NameText) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return nullptr;
  if (!is_device(file)) return file;
  std::fclose(file);
  return nullptr;
}

bool is_regular_file(std::FILE* file) { return file && fileno(file) >= 0 && !is_device(file); }

}  // namespace platform

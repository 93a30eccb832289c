// On DOS a name may stand for a device (CON, AUX, NUL, PRN, COM1): reading
// the console or a serial line waits for input, so only files on a disk are
// input files. A folder cannot be opened at all. DOS has no pipes: what a
// batch file pipes is a temporary file on the disk.
#include <cstdio>

#include "platform/dos/dos_services.h"
#include "platform/drive_paths.h"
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

// A folder written with a separator at its end is looked at without it:
// DOS knows no name that ends in one (the root of a drive aside).
PathKind path_kind(const std::string& path, NameText) {
  std::string name = path;
  while (name.size() > 1 && (name.back() == '\\' || name.back() == '/') && !(name.size() == 3 && name[1] == ':'))
    name.pop_back();
  if (name.empty()) return PathKind::kNothing;
  dos::Regs r;
  r.eax = 0x4300;  // get attributes
  uint16_t seg, off;
  dos::far_pointer(name.c_str(), seg, off);
  r.ds = seg;
  r.edx = off;
  const dos::Regs out = dos::call(0x21, r);
  if (out.carry()) return PathKind::kNothing;
  return out.ecx & 0x10 ? PathKind::kFolder : PathKind::kOther;
}

std::string folder_of_name(const std::string& path) { return drive_folder_of_name(path); }

std::string name_in_folder(const std::string& folder, const std::string& name) {
  return drive_name_in_folder(folder, name);
}

// Room for a few mails' lines: a log with more is read a second time, its
// mail lines handed out as they come.
size_t held_text_bound() { return size_t{4} << 10; }

}  // namespace platform

#include <io.h>
#include <windows.h>

#include "platform/input_file.h"

namespace platform {

namespace {

DWORD type_of(std::FILE* file) {
  const intptr_t handle = _get_osfhandle(_fileno(file));
  return handle == -1 ? FILE_TYPE_UNKNOWN : GetFileType(reinterpret_cast<HANDLE>(handle));
}

}  // namespace

// A console (CON), a printer port or a serial line is no disk file; opening
// them does not wait, reading may.
std::FILE* open_input_file(const std::string& path, InputFiles accepted, NameText form) {
  std::FILE* file = open_for_reading(path, form);
  if (!file) return nullptr;
  const DWORD type = type_of(file);
  if (type == FILE_TYPE_DISK || (accepted == InputFiles::regular_or_pipe && type == FILE_TYPE_PIPE)) return file;
  std::fclose(file);
  return nullptr;
}

bool is_regular_file(std::FILE* file) { return file && type_of(file) == FILE_TYPE_DISK; }

}  // namespace platform

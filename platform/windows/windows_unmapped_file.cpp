// Platforms without a mapping of their own read every file.
#include <io.h>
#include <windows.h>

#include "platform/mapped_file.h"

namespace platform {

std::unique_ptr<MappedFile> map_file(std::FILE*) { return nullptr; }

// Another program may shorten a log that is being read here too.
int64_t regular_file_size(std::FILE* file) {
  const intptr_t handle = _get_osfhandle(_fileno(file));
  if (handle == -1 || GetFileType(reinterpret_cast<HANDLE>(handle)) != FILE_TYPE_DISK) return -1;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(reinterpret_cast<HANDLE>(handle), &size)) return -1;
  return static_cast<int64_t>(size.QuadPart);
}

}  // namespace platform

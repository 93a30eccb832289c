/*
 * Opens input by what the handle turns out to be, not by its name, and tells folders from other
 * paths by attributes alone, without opening them.
 */
#include <io.h>
#include <windows.h>

#include "platform/drive_paths.h"
#include "platform/input_file.h"
#include "platform/windows/windows_text.h"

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
  // A pipe passes only if the caller accepts one; anything else is closed here, so a null result
  // leaves the caller nothing to close.
  if (type == FILE_TYPE_DISK || (accepted == InputFiles::regular_or_pipe && type == FILE_TYPE_PIPE)) return file;
  std::fclose(file);
  return nullptr;
}

bool is_regular_file(std::FILE* file) { return file && type_of(file) == FILE_TYPE_DISK; }

PathKind path_kind(const std::string& path, NameText form) {
  if (path.empty()) return PathKind::kNothing;
  const DWORD attributes = GetFileAttributesW(wide_name(path, form).c_str());
  // The failure value has every bit set, the directory bit too, so testing the mask first would
  // make a missing name a folder.
  if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::kNothing;
  return attributes & FILE_ATTRIBUTE_DIRECTORY ? PathKind::kFolder : PathKind::kOther;
}

std::string folder_of_name(const std::string& path) { return drive_folder_of_name(path); }

std::string name_in_folder(const std::string& folder, const std::string& name) {
  return drive_name_in_folder(folder, name);
}

size_t held_text_bound() { return size_t{4} << 20; }

}  // namespace platform

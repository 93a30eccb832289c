// File names and the state file's safe rewrite on a DOS file system, where a
// rename never replaces an existing file.
#pragma once
#include <string>

namespace platform {

// The three names beside a state file: the temporary file being written,
// the complete new content and the old content during the switch.
struct StateFileNames {
  std::string temporary, fresh, old;
};
// False when the file's own extension is one of theirs, so that no name
// can stand for two files.
bool state_file_names(const std::string& path, StateFileNames& names);

// Before the state file is read: a leftover temporary file is deleted, and
// when the file itself is missing, the complete new content takes its name,
// or else the old content.
void recover_state_file(const std::string& path);

// The menu file as DOS names it: a name without an extension that names no
// file, with .BAT when that one exists (%0 is the batch file's name as it
// was typed).
std::string menu_file_name(const std::string& path);

// DOS's answers about a name, for the rewrite and its tests.
bool dos_file_exists(const std::string& path);
bool dos_rename(const std::string& from, const std::string& to);
bool dos_delete(const std::string& path);

}  // namespace platform

// Names as Windows and DOS write them: either separator, and a drive in
// front ("C:name" stands in that drive's current folder).
#pragma once
#include <string>

namespace platform {

inline std::string drive_folder_of_name(const std::string& path) {
  const size_t cut = path.find_last_of("\\/");
  if (cut == std::string::npos) return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) : ".";
  return path.substr(0, cut == 0 || (cut == 2 && path[1] == ':') ? cut + 1 : cut);
}

inline std::string drive_name_in_folder(const std::string& folder, const std::string& name) {
  const bool ends = !folder.empty() && (folder.back() == '\\' || folder.back() == '/' || folder.back() == ':');
  return folder.empty() || ends ? folder + name : folder + "\\" + name;
}

}  // namespace platform

// A POSIX file name is bytes, whatever they were written in.
#include "platform/file_open.h"

namespace platform {

std::FILE* open_for_reading(const std::string& name, NameText) { return std::fopen(name.c_str(), "rb"); }

}  // namespace platform

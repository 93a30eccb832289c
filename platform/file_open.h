// Opening a file by the name a user gave, whichever way the name came: from
// the command line, or as text read from a Shift-JIS or a UTF-8 file.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace platform {

// How the bytes of a name or a command line are to be read.
enum class NameText : uint8_t {
  kArgument,  // as the program's arguments hand them out
  kShiftJis,  // text of a Shift-JIS file
  kUtf8,      // text of a UTF-8 file
};

// The file opened for reading in binary mode, or null.
std::FILE* open_for_reading(const std::string& name, NameText form = NameText::kArgument);

}  // namespace platform

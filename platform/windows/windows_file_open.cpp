// Every file is opened by its wide name: the ANSI calls lose each character
// outside the system's code page ("????\menu2.bat").
#include <cstdio>

#include "platform/file_open.h"
#include "platform/windows/windows_text.h"

namespace platform {

std::FILE* open_for_reading(const std::string& name, NameText form) {
  return _wfopen(wide_name(name, form).c_str(), L"rb");
}

}  // namespace platform

// Text between the forms Windows calls take (UTF-16) and the forms the
// programs carry: UTF-8 for what came from the command line, Shift-JIS or
// UTF-8 for what came from a file.
#pragma once
#include <string>
#include <string_view>

#include "platform/file_open.h"

namespace platform {

// code_page: a Windows code page number (932, 65001 for UTF-8, ...).
std::wstring wide_from(std::string_view bytes, unsigned code_page);
std::string bytes_from(std::wstring_view wide, unsigned code_page);
// A name or a command line as the system calls want it. The programs carry
// their arguments as UTF-8, made from the wide command line.
std::wstring wide_name(std::string_view name, NameText form = NameText::kArgument);

}  // namespace platform

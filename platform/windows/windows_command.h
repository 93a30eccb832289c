// A command line run through the command interpreter (%ComSpec%, else
// cmd.exe) with "/c", in this console, waited for.
#pragma once
#include <string>

#include "platform/file_open.h"

namespace platform {

// command_line: as the file that holds it was written (form), made wide
// for the wide process call, so that no character is lost to the system's
// code page.
void run_command_interpreter(const std::string& command_line, NameText form);

}  // namespace platform

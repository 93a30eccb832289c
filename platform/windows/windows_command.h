// A command line run through the command interpreter (%ComSpec%, else
// cmd.exe) with "/c", in this console, waited for.
#pragma once
#include <string>

namespace platform {

// command_line: Shift-JIS, as the menu definition file holds it.
void run_command_interpreter(const std::string& command_line);

}  // namespace platform

// The command line as a Windows user types it: wide characters, batch-file
// habits, help that points where Windows users look.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The arguments (from the C runtime's wide argv) as UTF-8, the form both
// programs carry file names in on Windows.
std::vector<std::string> utf8_arguments(int argc, wchar_t** argv);
// An environment variable read wide, as UTF-8; none when it is not set.
std::optional<std::string> environment_value(const char* ascii_name);
// Pointers into args, ended by a null, for an argv-shaped entry.
std::vector<const char*> argument_pointers(const std::vector<std::string>& args);

// `"C:\My Logs\"` reaches a program as `C:\My Logs"`: the C runtime reads
// `\"` as a quote character. No file name holds a quote, so the first one
// stands for the separator the user wrote, and what follows it (the rest of
// the line swallowed by the unclosed quote) is dropped.
void quote_as_separator(std::string& argument);

// A batch file started by its bare name (menu1) passes that name as %0: when
// no file has that name and it has no extension, the command interpreter's
// own search order finds it, .BAT then .CMD. Otherwise the name as given.
std::string batch_file_name(const std::string& name);

}  // namespace platform

// The environment a test starts a program in: what the test chose, never
// the developer's own variables (a KARVEL_COLORS or ACCESSIBLE=1 in the
// shell that runs the suite would change what the programs draw).
#pragma once
#include <string>
#include <vector>

// PATH, TERM and a UTF-8 locale of the suite's own, then `set` (NAME=value,
// replacing an entry of the same name). Taken over from the test's own
// environment, as the suite's stages set them for every process: the test
// clock (TZ and the clock shim), the sanitizers' options and a wine session.
std::vector<std::string> chosen_environment(const std::vector<std::string>& set = {});

// The same as a command's prefix for a shell: env -i 'NAME=value' ...
std::string chosen_environment_command(const std::vector<std::string>& set = {});

// NULL-terminated pointers into entries, for execve; made before a fork.
std::vector<char*> environment_pointers(std::vector<std::string>& entries);
// The same for a command's arguments, which execve takes as char* but never writes.
std::vector<char*> argument_pointers(const std::vector<std::string>& argv);

// karvel --check: every fault of a menu file and a state file, one line
// each in the form compilers use (PATH:LINE:COLUMN: error: TEXT), read by
// the reader a run uses, with nothing drawn, armed or written.
#pragma once
#include <string>

#include "launcher/state/context.h"

namespace karvel {

inline constexpr int kCheckClean = 0;   // no error (warnings and notes allowed)
inline constexpr int kCheckFaulty = 1;  // at least one error: a run would fail
inline constexpr int kCheckUsage = 2;   // the command line is wrong

// argv[1] is "--check"; argv[2] the menu file, argv[3] the state file if any.
int run_check(int argc, const char* const* argv, platform::Platform& platform, const UserEnvironment& environment);

// After a run's reading of path failed: the line that says where, on
// standard error, in the same form as a check's.
void say_where_reading_stopped(Launcher& k, const char* path);

// --help, in the language the locale asks for (Shift-JIS bytes).
std::string help_text(bool japanese);

}  // namespace karvel

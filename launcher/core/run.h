// The launcher's entry: one decision per run, handed back as the exit code.
#pragma once
#include "launcher/state/context.h"

namespace karvel {

// The whole run sequence; returns the exit code (the caller keeps its low 8
// bits). state_file_write: how the write-back writes, for tests;
// environment: what the user's environment asks for, read by the program.
int run_karvel(int argc, const char* const* argv, platform::Platform& platform,
               platform::WriteFunction state_file_write = nullptr, const UserEnvironment& environment = {});

}  // namespace karvel

// The launcher's entry: one decision per run, handed back as the exit code.
#pragma once
#include "launcher/state/context.h"

namespace karvel {

// The whole run sequence; returns the exit code (the caller keeps its low 8 bits).
int run_karvel(int argc, const char* const* argv, platform::Platform& platform);

}  // namespace karvel

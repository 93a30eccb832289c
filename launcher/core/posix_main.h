// The launcher's way in and out on POSIX, for the program and for a build
// that runs it on a platform of its own.
#pragma once
#include <functional>
#include <memory>

#include "platform/file_replace.h"

namespace platform {
class PosixPlatform;
}

namespace karvel {

using MakePosixPlatform = std::function<std::unique_ptr<platform::PosixPlatform>()>;

// Makes sure of the standard descriptors, runs the launcher on the platform
// make_platform builds with the user's environment, and restores the
// terminal whatever ends the run; returns the exit code, or ends the
// process by the signal that ended the run.
int posix_main(int argc, char** argv, const MakePosixPlatform& make_platform,
               platform::WriteFunction state_file_write = nullptr);

}  // namespace karvel

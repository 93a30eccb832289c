// The write-back of the timer state file, once per run, when a "change" line asks.
#pragma once
#include <string>

#include "launcher/state/context.h"

namespace karvel {

// True when the file was written or nothing had to be done, false when it
// could not be written (the file then stays as it was).
bool write_back_state_file(Launcher& k, const std::string& path);

// The file's new content from the store: exposed for tests.
std::string state_file_content(OverrideStore& store);

}  // namespace karvel

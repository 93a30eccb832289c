// The exit prompt: with exitprompt= on, a quit asks before it ends the run.
#pragma once
#include "launcher/state/context.h"

namespace karvel {

inline constexpr int16_t kPromptMenu = 888;

// 0 when the answer is yes, 999 to go on in the top menu.
int exit_prompt(Launcher& k);

}  // namespace karvel

// What the user asks for from the environment: the result descriptor, the
// log, colours of one's own.
#pragma once
#include <string_view>

#include "launcher/state/context.h"

namespace karvel {

// Takes the variables into the run; false after a message when one is
// malformed or names a descriptor that is not open (the run ends with 255).
bool take_user_environment(Launcher& k, const UserEnvironment& env);
// KARVEL_COLORS over the attr_* settings of both files; NO_COLOR wins.
void apply_user_colors(Launcher& k);
// "high-contrast", or names of the attr_* settings with one or two hex
// digits each, comma-separated: applied to s; false when malformed.
bool parse_user_colors(std::string_view spec, Settings& s);

}  // namespace karvel

// What the user asks for from the environment: the result descriptor, the
// log, colours of one's own.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "launcher/state/context.h"

namespace karvel {

// A variable's value as the program's entry reads it; nullopt when unset.
using VariableLookup = std::optional<std::string> (*)(const char* name);
// What the user's environment asks of the launcher, each variable read once
// through value: only a program's entry calls it.
UserEnvironment read_user_environment(VariableLookup value);
// Takes the variables into the run; false after a message when one is
// malformed or names a descriptor that is not open (the run ends with 255).
bool take_user_environment(Launcher& k, const UserEnvironment& env);
// KARVEL_COLORS over the attr_* settings of both files; NO_COLOR wins.
void apply_user_colors(Launcher& k);
// "high-contrast", or names of the attr_* settings with one or two hex
// digits each, comma-separated: applied to s; false when malformed.
bool parse_user_colors(std::string_view colors, Settings& s);

}  // namespace karvel

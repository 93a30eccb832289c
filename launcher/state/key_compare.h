// How the input files' keys are compared: ASCII letters only ever fold. The
// digest compares its log's commands the same way, so the comparisons live
// below both programs.
#pragma once
#include "platform/ascii_compare.h"

namespace karvel {

using platform::ascii_upper;
using platform::begins_any_case;
using platform::begins_exact;
using platform::is_c_space;
using platform::same_any_case;
using platform::same_bytes;
using platform::same_letter_any_case;

}  // namespace karvel

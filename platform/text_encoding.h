// Input files written in UTF-8, turned into the code page the launcher
// works in.
#pragma once
#include <string>
#include <string_view>

namespace platform {

// The Shift-JIS (code page 932) form of UTF-8 text. A character without one,
// and a byte that begins no UTF-8 character, becomes "?".
std::string utf8_to_cp932(std::string_view text);
// The UTF-8 form of Shift-JIS text; a byte or pair without a character
// becomes "?".
std::string cp932_to_utf8(std::string_view text);

}  // namespace platform

// Input files written in UTF-8, turned into the code page the launcher
// works in.
#pragma once
#include <string>
#include <string_view>

#include "platform/cluster_codes.h"

namespace platform {

// The Shift-JIS (code page 932) form of UTF-8 text. A character without one,
// and a byte that begins no UTF-8 character, becomes "?".
std::string utf8_to_cp932(std::string_view text);
// The UTF-8 form of Shift-JIS text; a byte or pair without a character
// becomes "?".
std::string cp932_to_utf8(std::string_view text);

// The same, where codes is enabled: a cluster without a faithful Shift-JIS
// form (none, or one of another width than the screen gives the cluster)
// gets a code of codes; a one-cell one shares its code with the one-cell
// cluster, ASCII letter, digit or blank after it, so that narrow text keeps
// its width, and a lone one takes a single-byte code or pads with a blank.
// "?" once the codes are used up.
std::string utf8_to_cp932(std::string_view text, ClusterCodes& codes);
// The UTF-8 of Shift-JIS text where the codes of codes stand for their text.
std::string cp932_to_utf8(std::string_view text, const ClusterCodes& codes);
// Shift-JIS text with each code of codes as the text it stands for converts
// without codes: for output that stays Shift-JIS. A lead byte that ends the
// text stays as it is.
std::string cp932_without_codes(std::string_view text, const ClusterCodes& codes);

}  // namespace platform

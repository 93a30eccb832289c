// Numbers read as the C library's formatted input reads them into 16-bit
// values: "%d", "%x" and "%c", beyond 16 bits wrapping modulo 2^16.
#pragma once
#include <cstdint>
#include <string_view>

namespace karvel {

// Reads fields from text as a format of 'd' (decimal), 'x' (hexadecimal)
// and 'c' (exactly one byte, thrown away) would. Numbers go to numbers[] in
// order. Returns how many fields were read before the first that could not
// be, as sscanf counts them.
int scan_fields(std::string_view text, std::string_view format, int16_t* numbers);

// One number with "%d" or "%x"; false when none can be read.
bool scan_decimal(std::string_view text, int16_t& value);
bool scan_hex(std::string_view text, int16_t& value);

}  // namespace karvel

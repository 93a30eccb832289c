// CP932 and Unicode by table, the same mapping as the C library's CP932, so
// that a UTF-8 terminal needs no conversion module loaded at run time (and a
// statically linked program none at all).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// code: a byte, or lead << 8 | trail. 0 when CP932 has no such character.
uint32_t cp932_to_unicode(uint16_t code);
// The CP932 form of a code point (a byte, or lead << 8 | trail); 0 for none.
uint16_t unicode_to_cp932(uint32_t cp);
void append_utf8(uint32_t cp, std::string& out);

// One UTF-8 character from text[at]: its code point and the bytes it takes.
// A malformed one (a byte that starts none, an overlong form, a surrogate,
// past U+10FFFF, a first byte without its continuations) takes its first
// byte and the continuation bytes after it; one that the end of text cuts
// short takes what there is.
struct Utf8Char {
  enum class Form { kWhole, kMalformed, kCutShort };
  Form form;
  uint32_t cp;    // 0 unless whole
  size_t length;  // at least 1
};
Utf8Char read_utf8_char(std::string_view text, size_t at);
// True for the names a locale gives UTF-8 ("UTF-8", "utf8").
bool is_utf8_charset(std::string_view name);

}  // namespace platform

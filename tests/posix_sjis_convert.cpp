// The fixtures' conversions through iconv.
#include <iconv.h>

#include <stdexcept>

#include "tests/sjis_helper.h"

// Converts test text between UTF-8 and CP932 with iconv, each call opening and closing its own
// descriptor. The way to CP932 is strict and throws when a character has no CP932 form. The way
// back puts '?' for bad bytes, so a broken screen row can still be compared.
std::string sjis(std::string_view utf8) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no CP932 in iconv");
  std::string out(utf8.size() * 2 + 4, '\0');
  char* in = const_cast<char*>(utf8.data());
  size_t in_left = utf8.size();
  char* o = out.data();
  size_t o_left = out.size();
  size_t r = iconv(cd, &in, &in_left, &o, &o_left);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1)) throw std::runtime_error("fixture has no CP932 form");
  out.resize(out.size() - o_left);
  return out;
}

std::string utf8(std::string_view cp932) {
  iconv_t cd = iconv_open("UTF-8", "CP932");
  std::string out(cp932.size() * 3 + 4, '\0');
  char* in = const_cast<char*>(cp932.data());
  size_t in_left = cp932.size();
  char* o = out.data();
  size_t o_left = out.size();
  while (in_left > 0) {
    // On failure iconv leaves in at the byte it could not convert, so the loop replaces that one
    // byte and resumes right after it.
    if (iconv(cd, &in, &in_left, &o, &o_left) != static_cast<size_t>(-1)) break;
    *o++ = '?';  // a cut or broken character
    --o_left;
    ++in;
    --in_left;
  }
  iconv_close(cd);
  out.resize(out.size() - o_left);
  return out;
}

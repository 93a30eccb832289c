// How the input files' keys are compared: ASCII letters only ever fold.
#pragma once
#include <string_view>

namespace karvel {

inline char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

inline bool same_any_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
  return true;
}

// The line begins with key, letters in any case.
inline bool begins_any_case(std::string_view line, std::string_view key) {
  return line.size() >= key.size() && same_any_case(line.substr(0, key.size()), key);
}

// A loop, not memcmp: keys are a few bytes and most lines differ at the first.
inline bool begins_exact(std::string_view line, std::string_view key) {
  if (line.size() < key.size()) return false;
  for (size_t i = 0; i < key.size(); ++i)
    if (line[i] != key[i]) return false;
  return true;
}

}  // namespace karvel

// How both programs compare the keys and commands of their input files:
// ASCII letters only ever fold, every other byte (a Shift-JIS one too)
// compares as it stands.
#pragma once
#include <cstdint>
#include <cstring>
#include <string_view>

namespace platform {

inline char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// White space as the C library's "%d" and "%s" skip it.
inline bool is_c_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Bytes that differ only in bit 0x20 are the same letter in two cases when
// one of them is a letter; keys are mostly written in one case, so the
// plain comparison decides nearly every byte.
inline bool same_letter_any_case(char a, char b) {
  return a == b || ((a ^ b) == 0x20 && ascii_upper(a) >= 'A' && ascii_upper(a) <= 'Z');
}

// Whole words, the last one overlapping the one before: keys are a few bytes.
inline bool same_bytes(const char* a, const char* b, size_t n) {
  auto same = [&](size_t at, auto word) {
    std::memcpy(&word, a + at, sizeof word);
    decltype(word) other;
    std::memcpy(&other, b + at, sizeof other);
    return word == other;
  };
  if (n >= 8) {
    for (size_t i = 0; i + 8 < n; i += 8)
      if (!same(i, uint64_t{})) return false;
    return same(n - 8, uint64_t{});
  }
  if (n >= 4) return same(0, uint32_t{}) && same(n - 4, uint32_t{});
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

inline bool same_any_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Keys are mostly written as the table spells them.
  if (same_bytes(a.data(), b.data(), a.size())) return true;
  for (size_t i = 0; i < a.size(); ++i)
    if (!same_letter_any_case(a[i], b[i])) return false;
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

}  // namespace platform

// The C library's byte and string functions. No system header here: the C
// library's own declarations of some of them are C++ overloads.
#include <cstddef>
#include <cstdint>

extern "C" {

void* memcpy(void* to, const void* from, size_t n) {
  auto* d = static_cast<unsigned char*>(to);
  auto* s = static_cast<const unsigned char*>(from);
  // Leaves zero to three bytes for the byte loop below.
  while (n >= 4) {
    uint32_t w;
    __builtin_memcpy(&w, s, 4);  // inlined as one move, never a call
    __builtin_memcpy(d, &w, 4);
    d += 4;
    s += 4;
    n -= 4;
  }
  while (n--) *d++ = *s++;
  return to;
}

void* memmove(void* to, const void* from, size_t n) {
  auto* d = static_cast<unsigned char*>(to);
  auto* s = static_cast<const unsigned char*>(from);
  // Copying upwards is right when d lies below s, even if they overlap: memcpy loads each word
  // before storing it, and the store reaches only source bytes already loaded. memmove therefore
  // depends on memcpy's ascending order. When d lies inside the source, the copy runs from the end
  // down instead.
  if (d <= s || d >= s + n) return memcpy(to, from, n);
  while (n--) d[n] = s[n];
  return to;
}

void* memset(void* to, int value, size_t n) {
  auto* d = static_cast<unsigned char*>(to);
  while (n--) *d++ = static_cast<unsigned char>(value);
  return to;
}

int memcmp(const void* a, const void* b, size_t n) {
  auto* x = static_cast<const unsigned char*>(a);
  auto* y = static_cast<const unsigned char*>(b);
  for (size_t i = 0; i < n; ++i)
    if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
  return 0;
}

void* memchr(const void* p, int value, size_t n) {
  auto* s = static_cast<const unsigned char*>(p);
  // Only the low byte of value counts: 0x141 finds 0x41.
  for (size_t i = 0; i < n; ++i)
    if (s[i] == static_cast<unsigned char>(value)) return const_cast<unsigned char*>(s + i);
  return nullptr;
}

size_t strlen(const char* s) {
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

int strcmp(const char* a, const char* b) {
  while (*a && *a == *b) ++a, ++b;
  // Compared as unsigned, so a byte such as 0x81 sorts above ASCII.
  return static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b);
}

int strncmp(const char* a, const char* b, size_t n) {
  for (; n; --n, ++a, ++b) {
    // Testing *a alone for the end is enough, since *b equals it by then.
    if (*a != *b || !*a) return static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b);
  }
  return 0;
}

char* strchr(const char* s, int c) {
  for (;; ++s) {
    // The match is tested before the end, so c = 0 finds the terminator.
    if (*s == static_cast<char>(c)) return const_cast<char*>(s);
    if (!*s) return nullptr;
  }
}

// The 64-bit shifts that code built for size calls rather than inlines;
// written in halves, so that they never call themselves.
uint64_t __ashldi3(uint64_t v, int n) {
  uint32_t lo = static_cast<uint32_t>(v), hi = static_cast<uint32_t>(v >> 32 & 0xffffffffu);
  if (n >= 32) {
    hi = lo << (n - 32);
    lo = 0;
  } else if (n > 0) {
    hi = hi << n | lo >> (32 - n);
    lo <<= n;
  }
  return uint64_t{hi} << 32 | lo;
}

uint64_t __lshrdi3(uint64_t v, int n) {
  uint32_t lo = static_cast<uint32_t>(v), hi = static_cast<uint32_t>(v >> 32 & 0xffffffffu);
  if (n >= 32) {
    lo = hi >> (n - 32);
    hi = 0;
  } else if (n > 0) {
    lo = lo >> n | hi << (32 - n);
    hi >>= n;
  }
  return uint64_t{hi} << 32 | lo;
}

}  // extern "C"

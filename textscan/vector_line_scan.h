// The body of the x86 kernels of a width that SSE2 and AVX2 share: the same
// compares over vectors of 16 or 32 bytes. Each file that includes it builds
// one width with its own instruction set (the AVX2 one with -mavx2), so
// everything here has internal linkage: no copy built for AVX2 is ever
// shared with code that runs without it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "textscan/line_scan.h"

namespace textscan {

// The AVX2 kernel, from the file built for it.
uint64_t avx2_block_scan(const char* at, size_t n, const StartPattern& p, uint64_t* line_feed_before,
                         uint64_t* starts, uint64_t* without_line_feed);

namespace {

// A byte that is not compared matches anything: its mask is all ones.
[[maybe_unused]] uint64_t any_byte(const StartPattern& p, int a, int j) {
  return p.compared[a][j] ? 0 : ~uint64_t{0};
}

// V: the vector type and its steps (splat, load, equal, both, either, bits).
template <typename V>
uint64_t vector_scan(const char* at, size_t n, const StartPattern& p, uint64_t* line_feed_before, uint64_t* starts,
                     uint64_t* without_line_feed) {
  using Vector = typename V::Vector;
  const Vector lf = V::splat('\n'), first = V::splat(p.first);
  const Vector r00 = V::splat(p.rest[0][0]), r01 = V::splat(p.rest[0][1]);
  const Vector r10 = V::splat(p.rest[1][0]), r11 = V::splat(p.rest[1][1]);
  const Vector d00 = V::splat(static_cast<char>(any_byte(p, 0, 0)));
  const Vector d01 = V::splat(static_cast<char>(any_byte(p, 0, 1)));
  const Vector d10 = V::splat(static_cast<char>(any_byte(p, 1, 0)));
  const Vector d11 = V::splat(static_cast<char>(any_byte(p, 1, 1)));
  uint64_t carry = *line_feed_before, any = 0, empty = 0;
  for (size_t k = 0; k < n; ++k, at += kScanSuperblock) {
    uint64_t l[4], s[4];
    for (int j = 0; j < 4; ++j) {
      uint64_t lj = 0, fj = 0;
      for (int q = 0; q < 64 / V::kWidth; ++q) {
        const char* b = at + 64 * j + V::kWidth * q;
        const Vector here = V::load(b), one_on = V::load(b + 1), two_on = V::load(b + 2);
        const Vector a = V::both(V::either(V::equal(one_on, r00), d00), V::either(V::equal(two_on, r01), d01));
        const Vector c = V::both(V::either(V::equal(one_on, r10), d10), V::either(V::equal(two_on, r11), d11));
        const Vector head = V::both(V::equal(here, first), V::either(a, c));
        lj |= V::bits(V::equal(here, lf)) << (V::kWidth * q);
        fj |= V::bits(head) << (V::kWidth * q);
      }
      l[j] = lj;
      s[j] = ((lj << 1) | carry) & fj;
      carry = lj >> 63;
    }
    if ((s[0] | s[1] | s[2] | s[3]) == 0 && (l[0] | l[1] | l[2] | l[3]) != 0) continue;
    for (int j = 0; j < 4; ++j) {
      starts[4 * k + j] = s[j];
      any |= static_cast<uint64_t>(s[j] != 0) << (4 * k + j);
    }
    empty |= static_cast<uint64_t>((l[0] | l[1] | l[2] | l[3]) == 0) << k;
  }
  *line_feed_before = carry;
  *without_line_feed = empty;
  return any;
}

}  // namespace

}  // namespace textscan

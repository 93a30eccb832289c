// The AVX2 kernel: the shared body over vectors of 32 bytes. This file alone
// is built for AVX2 (-mavx2), and only runs where the processor has it.
#include <immintrin.h>

#include "textscan/vector_line_scan.h"

namespace textscan {

namespace {

struct Avx2 {
  using Vector = __m256i;
  static constexpr int kWidth = 32;
  static Vector splat(char c) { return _mm256_set1_epi8(c); }
  static Vector load(const char* at) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)); }
  static Vector equal(Vector a, Vector b) { return _mm256_cmpeq_epi8(a, b); }
  static Vector both(Vector a, Vector b) { return _mm256_and_si256(a, b); }
  static Vector either(Vector a, Vector b) { return _mm256_or_si256(a, b); }
  static uint64_t bits(Vector v) { return static_cast<uint32_t>(_mm256_movemask_epi8(v)); }
};

}  // namespace

uint64_t avx2_block_scan(const char* at, size_t n, const StartPattern& p, uint64_t* line_feed_before,
                         uint64_t* starts, uint64_t* without_line_feed) {
  return vector_scan<Avx2>(at, n, p, line_feed_before, starts, without_line_feed);
}

}  // namespace textscan

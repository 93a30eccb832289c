// The x86-64 kernels, each built for its instruction set and chosen at run
// time, so one binary runs everywhere and uses the widest vectors it finds.
// Almost every superblock holds a line feed and no wanted line start: one
// test of all four blocks passes it over.
#include <cpuid.h>
#include <immintrin.h>

#include "textscan/line_scan.h"
#include "textscan/vector_line_scan.h"

namespace textscan {

namespace {

// Bytes fetched ahead of the scan. The processor's own prefetch stops at
// every 4 KiB page of the mapping; a fetch does not fault, so one past the
// end of what may be read is harmless.
constexpr size_t kFetchAhead = 2048;

__attribute__((target("avx512bw"))) uint64_t avx512_scan(const char* at, size_t n, const StartPattern& p,
                                                         uint64_t* line_feed_before, uint64_t* starts,
                                                         uint64_t* without_line_feed) {
  const __m512i lf = _mm512_set1_epi8('\n'), first = _mm512_set1_epi8(p.first);
  const __m512i r00 = _mm512_set1_epi8(p.rest[0][0]), r01 = _mm512_set1_epi8(p.rest[0][1]);
  const __m512i r10 = _mm512_set1_epi8(p.rest[1][0]), r11 = _mm512_set1_epi8(p.rest[1][1]);
  const uint64_t d00 = any_byte(p, 0, 0), d01 = any_byte(p, 0, 1), d10 = any_byte(p, 1, 0), d11 = any_byte(p, 1, 1);
  uint64_t carry = *line_feed_before, any = 0, empty = 0;
  for (size_t k = 0; k < n; ++k, at += kScanSuperblock) {
    uint64_t l[4], s[4];
    _mm_prefetch(at + kFetchAhead, _MM_HINT_T0);
    _mm_prefetch(at + kFetchAhead + 64, _MM_HINT_T0);
    _mm_prefetch(at + kFetchAhead + 128, _MM_HINT_T0);
    _mm_prefetch(at + kFetchAhead + 192, _MM_HINT_T0);
    for (int j = 0; j < 4; ++j) {
      __m512i here = _mm512_loadu_si512(at + 64 * j);
      l[j] = _mm512_cmpeq_epi8_mask(here, lf);
      s[j] = ((l[j] << 1) | carry) & _mm512_cmpeq_epi8_mask(here, first);
      carry = l[j] >> 63;
      // Most blocks hold no line that begins with the first byte: the bytes
      // after it are compared only where one does.
      if (s[j]) {
        __m512i one_on = _mm512_loadu_si512(at + 64 * j + 1), two_on = _mm512_loadu_si512(at + 64 * j + 2);
        uint64_t a = (_mm512_cmpeq_epi8_mask(one_on, r00) | d00) & (_mm512_cmpeq_epi8_mask(two_on, r01) | d01);
        uint64_t b = (_mm512_cmpeq_epi8_mask(one_on, r10) | d10) & (_mm512_cmpeq_epi8_mask(two_on, r11) | d11);
        s[j] &= a | b;
      }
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

// SSE2 is part of every x86-64 processor: no target needed. AVX2 is the
// same body over vectors of 32 bytes, in a file built for it.
struct Sse2 {
  using Vector = __m128i;
  static constexpr int kWidth = 16;
  static Vector splat(char c) { return _mm_set1_epi8(c); }
  static Vector load(const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }
  static Vector equal(Vector a, Vector b) { return _mm_cmpeq_epi8(a, b); }
  static Vector both(Vector a, Vector b) { return _mm_and_si128(a, b); }
  static Vector either(Vector a, Vector b) { return _mm_or_si128(a, b); }
  static uint64_t bits(Vector v) { return static_cast<uint16_t>(_mm_movemask_epi8(v)); }
};

uint64_t sse2_scan(const char* at, size_t n, const StartPattern& p, uint64_t* line_feed_before, uint64_t* starts,
                   uint64_t* without_line_feed) {
  return vector_scan<Sse2>(at, n, p, line_feed_before, starts, without_line_feed);
}

// What the processor and the system offer, asked only when a scan first
// needs it. The compiler's own detection would run its CPUID queries at the
// start of every program linked with this file, the launcher too, and CPUID
// traps to the hypervisor in a virtual machine.
struct VectorSupport {
  bool avx2 = false;
  bool avx512bw = false;
};

VectorSupport ask_processor() {
  VectorSupport v;
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_OSXSAVE)) return v;
  unsigned lo = 0, hi = 0;
  asm volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
  if (__get_cpuid_max(0, nullptr) < 7) return v;
  __cpuid_count(7, 0, a, b, c, d);
  const bool ymm_saved = (lo & 0x06) == 0x06;   // the system saves XMM and YMM state
  const bool zmm_saved = (lo & 0xe6) == 0xe6;   // and the opmask and ZMM state
  v.avx2 = ymm_saved && (b & bit_AVX2);
  v.avx512bw = zmm_saved && (b & bit_AVX512F) && (b & bit_AVX512BW);
  return v;
}

}  // namespace

BlockScan cpu_block_scan(ScanKernel kernel) {
  static const VectorSupport support = ask_processor();
  switch (kernel) {
    case ScanKernel::avx512:
      return support.avx512bw ? avx512_scan : nullptr;
    case ScanKernel::avx2:
      return support.avx2 ? avx2_block_scan : nullptr;
    case ScanKernel::sse2:
      return sse2_scan;
    default:
      return nullptr;
  }
}

}  // namespace textscan

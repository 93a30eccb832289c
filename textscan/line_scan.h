// Finds, a vector at a time, the few places in a text where a line reader
// that drops most lines must look: the starts of lines that may be wanted,
// and the lines long enough to be cut into pieces.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace textscan {

// How the bytes are compared; the processor decides which ones run.
enum class ScanKernel { best, avx512, avx2, sse2, portable };

// The kernels this processor can run, the fastest first; portable is always
// there, so a test can run each of them on the same input.
std::vector<ScanKernel> supported_scan_kernels();
// best becomes the fastest one supported; one that is not supported, too.
ScanKernel resolve_scan_kernel(ScanKernel wanted);

// The lines a caller wants to see; it drops every other one unseen.
struct WantedStarts {
  // A line is worth a look when it begins with one of these (exact bytes,
  // all with the same first byte). Every such line is shown; a few others
  // may be too (near the end of what was read, or when cut into pieces).
  std::vector<std::string> prefixes;
  // The reader's buffer: a line of more than buffer_size - 2 bytes before its
  // line end is cut into pieces of buffer_size - 1, each a line of its own.
  // At least 512, or nothing is skipped.
  size_t buffer_size = 512;
};

// Bytes compared per step; a file shorter than this is one short step.
inline constexpr size_t kScanBlock = 64;

// What a kernel compares at a line start: the first byte, then bytes 1 and 2
// of either of two prefixes (a byte that is not compared matches anything).
// The caller's own test looks at the whole line.
struct StartPattern {
  char first = '\n';
  char rest[2][2] = {};
  bool compared[2][2] = {};
};
StartPattern start_pattern(const WantedStarts& wanted);

// Four blocks: a line of buffer_size - 1 = 511 bytes without a line feed
// always holds one such aligned stretch without any.
inline constexpr size_t kScanSuperblock = 4 * kScanBlock;

// A kernel, for n <= 16 superblocks of 256 bytes from at (it reads two bytes
// past the last): bit j of starts[i] is set for a byte of block i that begins
// like the pattern after a line feed (*line_feed_before: the byte before at
// was one; updated to the last byte). Returns one bit per block with such a
// byte; *without_line_feed gets one bit per superblock without any. Blocks
// outside the returned bits may be left unwritten.
using BlockScan = uint64_t (*)(const char* at, size_t n, const StartPattern& pattern, uint64_t* line_feed_before,
                               uint64_t* starts, uint64_t* without_line_feed);

// One pass over data[from, to). Appends to out, in order, offsets relative to
// origin of the places where the reader must read line by line:
//  - a line start (after a line feed; from itself too when from_line_start)
//    that begins like a wanted line;
//  - the start of a line that runs without a line feed for so long that the
//    reader may cut it (reported once per such stretch; the line start may
//    lie before emit_from when the stretch reaches past it).
// Only places whose deciding byte lies at or after emit_from are reported;
// bytes between from and emit_from only set up where lines start. Stops
// after max_out places. Reads only data[from, to). Returns the
// start of the last line begun in the range (from when no line feed was
// seen): a place the reader may resume at, when no place was found.
size_t scan_line_starts(BlockScan kernel, const WantedStarts& wanted, const char* data, size_t from,
                        size_t to, bool from_line_start, size_t emit_from, size_t origin,
                        std::vector<uint32_t>& out, size_t max_out);

// True when the line at data[at] (to is the end of what may be read) begins
// like a wanted line.
bool starts_like_wanted(const WantedStarts& wanted, const char* data, size_t at, size_t to);

// The processor's kernel for kernel, or nullptr when it has none.
BlockScan cpu_block_scan(ScanKernel kernel);
// The kernel to scan with: resolve_scan_kernel(kernel)'s.
BlockScan block_scan_of(ScanKernel kernel);

}  // namespace textscan

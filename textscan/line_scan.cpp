#include "textscan/line_scan.h"

#include <cstring>

namespace textscan {

namespace {

bool begins_like(const char* at, const StartPattern& p) {
  if (*at != p.first) return false;
  for (int a = 0; a < 2; ++a)
    if ((!p.compared[a][0] || at[1] == p.rest[a][0]) && (!p.compared[a][1] || at[2] == p.rest[a][1])) return true;
  return false;
}

// The line starts like the pattern in bytes [lo, hi) of the block at block;
// lo_starts: whether the byte at lo begins a line. Reads only up to to.
uint64_t partial_block(const char* data, size_t block, size_t lo, size_t hi, size_t to, bool lo_starts,
                       const StartPattern& pattern) {
  uint64_t starts = 0;
  bool after_lf = lo_starts;
  for (size_t at = lo; at < hi; ++at) {
    // Too near the end for the whole pattern: the caller's own test decides.
    if (after_lf && data[at] == pattern.first && (to - at < 3 || begins_like(data + at, pattern)))
      starts |= uint64_t{1} << (at - block);
    after_lf = data[at] == '\n';
  }
  return starts;
}

uint64_t portable_scan(const char* at, size_t n, const StartPattern& pattern, uint64_t* line_feed_before,
                       uint64_t* starts, uint64_t* without_line_feed) {
  uint64_t any = 0, empty = 0;
  bool after_lf = *line_feed_before != 0;
  for (size_t k = 0; k < n; ++k) {
    bool line_feed = false;
    for (size_t j = 0; j < 4; ++j) {
      const char* block = at + (4 * k + j) * kScanBlock;
      uint64_t s = 0;
      for (size_t b = 0; b < kScanBlock; ++b) {
        if (after_lf && begins_like(block + b, pattern)) s |= uint64_t{1} << b;
        after_lf = block[b] == '\n';
        line_feed = line_feed || after_lf;
      }
      starts[4 * k + j] = s;
      if (s) any |= uint64_t{1} << (4 * k + j);
    }
    if (!line_feed) empty |= uint64_t{1} << k;
  }
  *line_feed_before = after_lf;
  *without_line_feed = empty;
  return any;
}

constexpr size_t kBatch = 64;  // blocks scanned at once: 4 KiB, one bit each in a word

// The wanted prefixes as 8-byte words, so that a line start costs one load.
struct PackedPrefixes {
  explicit PackedPrefixes(const WantedStarts& wanted) {
    for (const std::string& p : wanted.prefixes) {
      if (count == 4 || p.size() > 8) {
        count = 0;  // more than fit here: the plain comparison decides
        return;
      }
      uint64_t v = 0, m = 0;
      std::memcpy(&v, p.data(), p.size());
      std::memset(&m, 0xff, p.size());
      value[count] = v;
      mask[count] = m;
      ++count;
    }
  }
  bool match(const char* data, size_t at, size_t to, const WantedStarts& wanted) const {
    if (count == 0 || to - at < 8) return starts_like_wanted(wanted, data, at, to);
    uint64_t w;
    std::memcpy(&w, data + at, 8);
    for (size_t i = 0; i < count; ++i)
      if ((w & mask[i]) == value[i]) return true;
    return false;
  }
  uint64_t value[4] = {}, mask[4] = {};
  size_t count = 0;
};

// The pass itself: what the kernel found, turned into places in file order.
class StartScan {
 public:
  StartScan(const WantedStarts& wanted, const char* data, size_t from, size_t to, size_t emit_from,
            size_t origin, std::vector<uint32_t>& out, size_t max_out)
      : wanted_(wanted), packed_(wanted), data_(data), from_(from), to_(to), emit_from_(emit_from),
        origin_(origin), out_(out), max_out_(max_out) {}

  bool full() const { return found_ >= max_out_; }

  // The line starts of one block.
  void block_starts(size_t block, uint64_t starts) {
    for (; starts && !full(); starts &= starts - 1) {
      size_t at = block + static_cast<size_t>(__builtin_ctzll(starts));
      if (at >= emit_from_ && packed_.match(data_, at, to_, wanted_)) emit(at);
    }
  }

  // n superblocks from sb: any has 4 bits a superblock (its blocks with line
  // starts), empty one bit a superblock without a line feed. A line long
  // enough to be cut holds such a superblock; its start is reported once,
  // at the first of them, and before any line start after it.
  void superblocks(size_t sb, size_t n, const uint64_t* starts, uint64_t any, uint64_t empty) {
    uint64_t first_empty = empty & ~((empty << 1) | prev_empty_);
    prev_empty_ = empty >> (n - 1) & 1;
    while ((any || first_empty) && !full()) {
      size_t ka = any ? static_cast<size_t>(__builtin_ctzll(any)) / 4 : 64;
      size_t kf = first_empty ? static_cast<size_t>(__builtin_ctzll(first_empty)) : 64;
      size_t k = ka < kf ? ka : kf;
      const size_t at = sb + k * kScanSuperblock;
      if (kf == k) {
        first_empty &= first_empty - 1;
        if (at + kScanSuperblock > emit_from_) emit(line_start_before(at));
      }
      uint64_t blocks = any & (uint64_t{0xf} << (4 * k));
      any &= ~blocks;
      for (; blocks && !full(); blocks &= blocks - 1) {
        size_t i = static_cast<size_t>(__builtin_ctzll(blocks));
        block_starts(sb + (i - 4 * k) * kScanBlock + k * kScanSuperblock, starts[i]);
      }
    }
  }


  // The start of the line that holds the byte at at.
  size_t line_start_before(size_t at) const {
    if (at < from_) return from_;
    while (at > from_ && data_[at - 1] != '\n') --at;
    return at;
  }

 private:
  void emit(size_t at) {
    out_.push_back(static_cast<uint32_t>(at - origin_));
    ++found_;
  }

  const WantedStarts& wanted_;
  const PackedPrefixes packed_;
  const char* data_;
  size_t from_, to_, emit_from_, origin_;
  std::vector<uint32_t>& out_;
  size_t max_out_;
  size_t found_ = 0;
  uint64_t prev_empty_ = 0;  // the superblock before had no line feed
};

}  // namespace

std::vector<ScanKernel> supported_scan_kernels() {
  std::vector<ScanKernel> kernels;
  for (ScanKernel k : {ScanKernel::avx512, ScanKernel::avx2, ScanKernel::sse2})
    if (cpu_block_scan(k)) kernels.push_back(k);
  kernels.push_back(ScanKernel::portable);
  return kernels;
}

ScanKernel resolve_scan_kernel(ScanKernel wanted) {
  if (wanted != ScanKernel::best && (wanted == ScanKernel::portable || cpu_block_scan(wanted))) return wanted;
  return supported_scan_kernels().front();
}

BlockScan block_scan_of(ScanKernel kernel) {
  kernel = resolve_scan_kernel(kernel);
  return kernel == ScanKernel::portable ? portable_scan : cpu_block_scan(kernel);
}

StartPattern start_pattern(const WantedStarts& wanted) {
  StartPattern p;
  if (wanted.prefixes.empty()) return p;
  p.first = wanted.prefixes.front()[0];
  std::vector<std::string> distinct;
  for (const std::string& prefix : wanted.prefixes) {
    if (prefix.size() < 2) return p;  // the first byte alone decides
    std::string head = prefix.substr(0, 3);
    bool seen = false;
    for (const std::string& d : distinct) seen = seen || d == head;
    if (!seen) distinct.push_back(head);
  }
  if (distinct.size() > 2) return p;
  for (size_t a = 0; a < 2; ++a) {
    const std::string& d = distinct[a < distinct.size() ? a : 0];
    for (size_t j = 0; j + 1 < d.size(); ++j) {
      p.rest[a][j] = d[j + 1];
      p.compared[a][j] = true;
    }
  }
  return p;
}

bool starts_like_wanted(const WantedStarts& wanted, const char* data, size_t at, size_t to) {
  const size_t left = to - at;
  for (const std::string& prefix : wanted.prefixes) {
    size_t n = prefix.size() < left ? prefix.size() : left;
    if (std::memcmp(data + at, prefix.data(), n) == 0) return true;
  }
  return false;
}

size_t scan_line_starts(BlockScan kernel, const WantedStarts& wanted, const char* data, size_t from,
                        size_t to, bool from_line_start, size_t emit_from, size_t origin,
                        std::vector<uint32_t>& out, size_t max_out) {
  if (from >= to) return from;
  const StartPattern pattern = start_pattern(wanted);
  StartScan scan(wanted, data, from, to, emit_from, origin, out, max_out);
  auto line_feed_before = [&](size_t at) { return at == from ? from_line_start : data[at - 1] == '\n'; };
  uint64_t starts[kBatch];
  // Byte by byte up to the first superblock; the kernel reads on from there.
  size_t block = from - from % kScanBlock;
  size_t sb = (from + kScanSuperblock - 1) / kScanSuperblock * kScanSuperblock;
  for (; block < sb && block < to && !scan.full(); block += kScanBlock) {
    size_t lo = block < from ? from : block;
    size_t hi = block + kScanBlock < to ? block + kScanBlock : to;
    scan.block_starts(block, partial_block(data, block, lo, hi, to, line_feed_before(lo), pattern));
  }
  if (block < to && !scan.full()) {
    // The kernel also reads two bytes past its last superblock.
    uint64_t lf_before = line_feed_before(block);
    while (block + kScanSuperblock + 2 <= to && !scan.full()) {
      size_t n = (to - block - 2) / kScanSuperblock;
      if (n > kBatch / 4) n = kBatch / 4;
      uint64_t empty;
      uint64_t any = kernel(data + block, n, pattern, &lf_before, starts, &empty);
      scan.superblocks(block, n, starts, any, empty);
      block += n * kScanSuperblock;
    }
    // The rest, less than a superblock and two bytes: a whole superblock there
    // without a line feed still counts.
    if (block + kScanSuperblock <= to && !scan.full()) {
      bool line_feed = false;
      for (size_t at = block; at < block + kScanSuperblock && !line_feed; ++at) line_feed = data[at] == '\n';
      if (!line_feed) scan.superblocks(block, 1, starts, 0, 1);
    }
    for (; block < to && !scan.full(); block += kScanBlock) {
      size_t hi = block + kScanBlock < to ? block + kScanBlock : to;
      scan.block_starts(block, partial_block(data, block, block, hi, to, line_feed_before(block), pattern));
    }
  }
  return scan.full() ? from : scan.line_start_before(to);
}

}  // namespace textscan

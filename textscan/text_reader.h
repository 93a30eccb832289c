// Text files read line by line as fixed C buffers read them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "textscan/line_scan.h"

namespace textscan {

// One line as a scanner's buffer would hold it. The view keeps the bytes
// after a NUL (they count toward the buffer), but the line's text ends at
// its first NUL.
struct TextLine {
  std::string_view raw;
  std::string_view text() const;
};

// Where the bytes come from: read() copies them, a mapping shows them.
enum class ReadPath { best, mapped, read };

// How a reader that skips lines does its work; the result is the same for
// every choice, so tests force each one.
struct ScanOptions {
  ScanKernel kernel = ScanKernel::best;
  ReadPath path = ReadPath::best;  // best: mapped whenever the file can be
  bool helper = true;              // a second thread may scan ahead on the mapped path
  size_t window = size_t{1} << 20;  // mapped bytes checked, scanned and given back at a time
  size_t chunk = size_t{1} << 17;   // bytes read at a time on the read path
};

struct MappedScan;

// Reads the log as the scanners' fixed buffers did: a buffer of N bytes takes
// a line of up to N-2 bytes before its line end whole, and cuts a longer one
// into pieces of N-1 bytes, each a line of its own. The line end (a line
// feed, with the carriage return before it) counts as one byte.
class TextReader {
 public:
  // chunk: bytes read at a time; a long log wants large reads, a small
  // settings file a small buffer.
  explicit TextReader(std::FILE* file, size_t chunk = kLargeChunk);
  // A reader for skip_to_wanted: it may map the file and scan ahead.
  TextReader(std::FILE* file, WantedStarts wanted, const ScanOptions& options = {});
  ~TextReader();
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  static constexpr size_t kLargeChunk = 1 << 17;
  static constexpr size_t kSmallChunk = 1 << 12;
  // False at the end of the log; otherwise the next line or piece.
  bool next_line(size_t buffer_size, TextLine& line);
  // Passes over the lines (of the wanted buffer size) that begin unlike every
  // wanted line; what it leaves, next_line reads as usual. Only lines that
  // the caller would drop unseen are passed over, and every piece of a line
  // long enough to be cut is left to next_line.
  void skip_to_wanted();
  // The bytes are seen through a mapping (for tests).
  bool mapped() const;
  // Bytes of the file taken so far, counted from where the stream stood.
  uint64_t bytes_read() const { return mapped() ? end_ : read_end_; }
  // For a reader made for skip_to_wanted, once the caller is done: the file
  // was shortened while it was read, so the lines handed out may not be the
  // file's, nor all of it. It is shorter now than it was at the start, than
  // the bytes read, or than read_before (what an earlier read of the same
  // file took), or a mapped page of it was gone. A file that only grew has
  // not changed: the reader reads on to its new end.
  bool changed(uint64_t read_before = 0) const;

 private:
  bool fill(size_t want);
  bool fill_mapped(size_t want);
  void switch_to_read();
  void release_behind();
  void skip_read_path();
  void skip_mapped();
  size_t find_line_feed(size_t from, size_t limit);
  uint64_t line_feeds_of_block(size_t block);

  std::FILE* file_;
  size_t chunk_;
  std::vector<char> buf_;
  const char* data_ = nullptr;  // buf_, or the mapped file; pos_ and end_ count from it
  size_t pos_ = 0;   // first unread byte
  size_t end_ = 0;   // end of the bytes read (or prepared in the mapping) so far
  bool eof_ = false;
  // Line feeds of one 64-byte block of data_, one bit a byte: short lines are
  // the common case, and one mask serves every line that starts in the block.
  size_t mask_block_ = SIZE_MAX;
  uint64_t mask_ = 0;

  WantedStarts wanted_;
  BlockScan kernel_ = nullptr;
  std::vector<uint32_t> places_;
  std::unique_ptr<MappedScan> mapped_;  // null on the read path
  int64_t size_at_start_ = -1;  // -1: not a regular file, or not watched
  uint64_t read_end_ = 0;       // offset in the file of the read path's end_
};

inline constexpr size_t kTextReaderSlack = 64;  // lets a mask read a whole block past end_

// One bit for each byte of a 64-byte block that equals c.
inline uint64_t byte_mask(const char* block, char c) {
#if defined(__SSE2__)
  const __m128i want = _mm_set1_epi8(c);
  auto bits = [&](int i) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i));
    return static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, want))));
  };
  return bits(0) | bits(1) << 16 | bits(2) << 32 | bits(3) << 48;
#else
  uint64_t m = 0;
  for (int i = 0; i < 64; ++i) m |= static_cast<uint64_t>(block[i] == c) << i;
  return m;
#endif
}

inline uint64_t TextReader::line_feeds_of_block(size_t block) {
  if (block != mask_block_) {
    mask_ = byte_mask(data_ + block, '\n');
    mask_block_ = block;
  }
  return mask_;
}

// Offset of the first line feed in [from, limit), or limit when there is none.
inline size_t TextReader::find_line_feed(size_t from, size_t limit) {
  while (from < limit) {
    size_t block = from & ~static_cast<size_t>(63);
    uint64_t m = line_feeds_of_block(block) >> (from - block);
    if (m) {
      size_t at = from + static_cast<size_t>(__builtin_ctzll(m));
      return at < limit ? at : limit;
    }
    from = block + 64;
  }
  return limit;
}

inline bool TextReader::next_line(size_t buffer_size, TextLine& line) {
  const size_t piece = buffer_size - 1;  // bytes one read can hold
  // piece + 1 bytes decide it: a carriage return and line feed may both
  // follow piece - 1 bytes of text.
  if (end_ - pos_ < piece + 1 && !fill(piece + 1)) return false;
  const char* p = data_ + pos_;
  size_t avail = end_ - pos_;
  size_t window = avail < piece + 1 ? avail : piece + 1;
  size_t lf = find_line_feed(pos_, pos_ + window);
  if (lf < pos_ + window) {
    size_t len = lf - pos_;
    size_t text_len = (len > 0 && p[len - 1] == '\r') ? len - 1 : len;
    if (text_len < piece) {
      line.raw = std::string_view(p, text_len);
      pos_ += len + 1;
      return true;
    }
  }
  size_t take = avail < piece ? avail : piece;
  line.raw = std::string_view(p, take);
  pos_ += take;
  return true;
}

}  // namespace textscan

#include "launcher/core/file_lines.h"

#include <bit>
#include <cstring>
#include <utility>

namespace karvel {

namespace {

// The high bit of each byte of a word that holds a line feed; the lowest
// bit set is exact, bits above it may be false as the borrow runs on.
uint64_t line_feeds(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
  const uint64_t x = word ^ (kOnes * '\n');
  return (x - kOnes) & ~x & kHighs;
}

// Likewise for a NUL byte or one of 0x80 and above: only a NUL borrows.
uint64_t nuls_or_high(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
  return ((word - kOnes) | word) & kHighs;
}

}  // namespace

bool FileLines::is_ascii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

FileLines::FileLines(std::FILE* file, size_t chunk)
    : file_(file), chunk_(chunk), buf_(new char[chunk]), capacity_(chunk) {}

// Moves the unread bytes to the front and reads one more chunk after them;
// false once the file has ended.
bool FileLines::read_more() {
  if (eof_) return false;
  std::memmove(buf_.get(), buf_.get() + pos_, end_ - pos_);
  end_ -= pos_;
  unusual_ -= pos_;
  pos_ = 0;
  if (capacity_ < end_ + chunk_) {  // a line longer than the buffer
    capacity_ = 2 * (end_ + chunk_);
    std::unique_ptr<char[]> grown(new char[capacity_]);
    std::memcpy(grown.get(), buf_.get(), end_);
    buf_ = std::move(grown);
  }
  const size_t got = std::fread(buf_.get() + end_, 1, chunk_, file_);
  if (got == 0) eof_ = true;
  const bool none_yet = unusual_ == end_;
  end_ += got;
  if (none_yet) find_unusual(unusual_);
  return true;
}

// The first byte at or after from in the bytes read that found marks in a
// word, end_ for none; eight bytes at a time, without a call per line.
template <typename Found>
size_t FileLines::find(size_t from, Found found) const {
  const char* b = buf_.get();
  if constexpr (std::endian::native == std::endian::little) {
    for (; from + 8 <= end_; from += 8) {
      uint64_t word;
      std::memcpy(&word, b + from, 8);
      if (const uint64_t bits = found(word)) return from + static_cast<size_t>(std::countr_zero(bits)) / 8;
    }
  }
  for (; from < end_; ++from) {
    uint64_t word = static_cast<unsigned char>(b[from]);
    if (found(word | ~uint64_t{0xff}) & 0x80) return from;  // the other bytes never match
  }
  return end_;
}

bool FileLines::next(std::string_view& line) {
  size_t lf = find(pos_, line_feeds);
  while (lf == end_) {
    const size_t searched = end_ - pos_;  // where the search goes on once pos_ is 0
    if (!read_more()) break;
    lf = find(searched, line_feeds);
  }
  const size_t start = pos_;
  size_t length;
  if (lf < end_) {
    length = lf - start;
    pos_ = lf + 1;
    if (length > 0 && buf_[lf - 1] == '\r') --length;
  } else {
    if (pos_ == end_) return false;
    length = end_ - start;
    pos_ = end_;
  }
  line = std::string_view(buf_.get() + start, length);
  ascii_ = true;
  if (unusual_ < start + length) {
    if (const void* nul = std::memchr(line.data(), 0, line.size()))
      line = line.substr(0, static_cast<size_t>(static_cast<const char*>(nul) - line.data()));
    ascii_ = is_ascii(line);
  }
  if (unusual_ < pos_) find_unusual(pos_);
  return true;
}

void FileLines::find_unusual(size_t from) { unusual_ = find(from, nuls_or_high); }

}  // namespace karvel

#include "launcher/state/line_reader.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace karvel {

namespace {

constexpr uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;

// The high bit of each byte of a word that is a NUL or one of 0x80 and
// above; the lowest one set is exact (only a NUL borrows).
uint64_t nuls_or_high(uint64_t word) { return ((word - kOnes) | word) & kHighs; }

bool is_ascii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

}  // namespace

// The first byte in [from, to) that found marks in a word, to for none;
// eight bytes at a time, without a call per line.
template <typename Found>
size_t LineReader::find(size_t from, size_t to, Found found) const {
  if constexpr (std::endian::native == std::endian::little) {
    for (; from + 8 <= to; from += 8) {
      uint64_t word;
      std::memcpy(&word, data_ + from, 8);
      if (const uint64_t bits = found(word)) return from + static_cast<size_t>(std::countr_zero(bits)) / 8;
    }
  }
  for (; from < to; ++from) {
    const uint64_t word = static_cast<unsigned char>(data_[from]);
    if (found(word | ~uint64_t{0xff}) & 0x80) return from;  // the other bytes never match
  }
  return to;
}

void LineReader::set_bytes(const char* data, size_t size, bool more_to_come) {
  data_ = data;
  size_ = size;
  more_to_come_ = more_to_come;
  pos_ = 0;
  unusual_ = find(0, size_, nuls_or_high);
}

LineReader::Step LineReader::next_slow(std::string_view& line, size_t lf, size_t window) {
  const size_t avail = size_ - pos_;
  if (avail == 0) return more_to_come_ ? Step::need_more : Step::end;
  // max_piece + 1 bytes decide a line (the window next searched): max_piece
  // - 1 bytes of text may be followed by a carriage return and a line feed.
  const size_t start = pos_;
  size_t length;
  if (lf < pos_ + window && lf - start - (lf > start && data_[lf - 1] == '\r') < max_piece_) {
    length = lf - start - (lf > start && data_[lf - 1] == '\r');
    pos_ = lf + 1;
    cut_ = false;
  } else if (avail <= max_piece_ && more_to_come_) {
    return Step::need_more;
  } else {
    // A piece of a longer line, or the last line of bytes without a line end.
    length = avail < max_piece_ ? avail : max_piece_;
    pos_ = start + length;
    cut_ = length == max_piece_ && (pos_ < size_ || more_to_come_);
  }
  raw_ = std::string_view(data_ + start, length);
  line = raw_;
  ascii_ = true;
  if (unusual_ < start + length) {
    if (const void* nul = std::memchr(line.data(), 0, line.size()))
      line = line.substr(0, static_cast<size_t>(static_cast<const char*>(nul) - line.data()));
    ascii_ = is_ascii(line);
  }
  if (unusual_ < pos_) unusual_ = find(pos_, size_, nuls_or_high);
  return Step::line;
}

}  // namespace karvel

// Lines of bytes held in memory, cut as a fixed line buffer cuts them: a
// buffer of max_piece + 1 bytes takes a line of fewer than max_piece bytes
// before its line end whole, and reads a longer one in pieces of max_piece
// bytes, each a line of its own. The line end (a line feed, with the
// carriage return before it) counts as one byte and is not part of the line.
// The menu and state files are read through it in chunks, the information
// file from memory.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace karvel {

class LineReader {
 public:
  explicit LineReader(size_t max_piece) : max_piece_(max_piece) {}

  // The bytes to read from, which stay where they are while lines are taken.
  // more_to_come: bytes may follow them (a file read in chunks), so a line
  // that reaches their end is not decided yet.
  void set_bytes(const char* data, size_t size, bool more_to_come);

  enum class Step { line, need_more, end };
  // line: the next line or piece up to its first NUL byte. need_more: the
  // unread bytes do not decide it; the caller hands them over again, with
  // more after them. end: nothing is left.
  // Inline: a state file may hold a million lines, nearly all of them ASCII
  // lines well inside the bytes handed over, which take this path alone.
  Step next(std::string_view& line) {
    const size_t start = pos_, avail = size_ - start;
    const size_t window = avail < max_piece_ + 1 ? avail : max_piece_ + 1;
    const size_t lf = find_line_feed(start, start + window);
    if (lf < start + window && unusual_ > lf) {
      const size_t length = lf - start - (lf > start && data_[lf - 1] == '\r');
      if (length < max_piece_) {
        pos_ = lf + 1;
        // Both from registers: line read back from raw_ would wait for the
        // two halves just stored to reach it as one.
        const std::string_view taken(data_ + start, length);
        raw_ = taken;
        line = taken;
        ascii_ = true;
        cut_ = false;
        return Step::line;
      }
    }
    return next_slow(line, lf, window);
  }

  // The line last given with every byte it holds, those after a NUL too.
  std::string_view raw() const { return raw_; }
  // The line last given (up to its NUL) holds only ASCII bytes.
  bool ascii() const { return ascii_; }
  // The line last given is a piece cut from a longer line: the next one
  // continues it, with no line end between them in the bytes.
  bool cut() const { return cut_; }
  // Where the unread bytes begin in those handed over, and how many there are.
  size_t unread_from() const { return pos_; }
  size_t unread() const { return size_ - pos_; }

 private:
  static constexpr uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
  // The first line feed in [from, to), to for none; eight bytes at a time.
  size_t find_line_feed(size_t from, size_t to) const {
    if constexpr (std::endian::native == std::endian::little) {
      for (; from + 8 <= to; from += 8) {
        uint64_t word;
        std::memcpy(&word, data_ + from, 8);
        // The high bit of each byte that is a line feed; the lowest one set
        // is exact, those above it may be false as the borrow runs on.
        const uint64_t x = word ^ (kOnes * '\n');
        if (const uint64_t bits = (x - kOnes) & ~x & kHighs) return from + static_cast<size_t>(std::countr_zero(bits)) / 8;
      }
    }
    for (; from < to; ++from)
      if (data_[from] == '\n') return from;
    return to;
  }
  // Every other case: the line reaches a NUL or non-ASCII byte, is too long,
  // or is not decided by the bytes at hand. lf and window as next found them.
  Step next_slow(std::string_view& line, size_t lf, size_t window);
  template <typename Found>
  size_t find(size_t from, size_t to, Found found) const;

  size_t max_piece_;
  const char* data_ = nullptr;
  size_t size_ = 0;
  bool more_to_come_ = false;
  size_t pos_ = 0;  // start of the next line
  // The first NUL or non-ASCII byte at or after pos_, size_ for none: a line
  // before it needs neither test, and one search serves many lines.
  size_t unusual_ = 0;
  std::string_view raw_;
  bool ascii_ = true;
  bool cut_ = false;
};

}  // namespace karvel

// Lines of bytes held in memory, cut as a fixed line buffer cuts them: a
// buffer of max_piece + 1 bytes takes a line of fewer than max_piece bytes
// before its line end whole, and reads a longer one in pieces of max_piece
// bytes, each a line of its own. The line end (a line feed, with the
// carriage return before it) counts as one byte and is not part of the line.
// The menu and state files are read through it in chunks, the information
// file from memory.
#pragma once
#include <cstddef>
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
  Step next(std::string_view& line);

  // The line last given with every byte it holds, those after a NUL too.
  std::string_view raw() const { return raw_; }
  // The line last given (up to its NUL) holds only ASCII bytes.
  bool ascii() const { return ascii_; }
  // Where the unread bytes begin in those handed over, and how many there are.
  size_t unread_from() const { return pos_; }
  size_t unread() const { return size_ - pos_; }

 private:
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
};

}  // namespace karvel

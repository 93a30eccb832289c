// The lines of an input file as views into the bytes read, without a copy
// per line: a state file that a script appends to may hold a million lines.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>

namespace karvel {

class FileLines {
 public:
  // chunk: bytes asked of the file at a time.
  explicit FileLines(std::FILE* file, size_t chunk = kChunk);
  static constexpr size_t kChunk = 1 << 16;
  // The next line, however long, up to its line feed (a carriage return
  // before it belongs to the line end) and then up to its first NUL byte;
  // the last line of a file without a final line feed keeps what it holds.
  // False at the end of the file. The view holds until the next call.
  bool next(std::string_view& line);
  // The line last given holds only ASCII bytes.
  bool ascii() const { return ascii_; }
  // The line last given (or a view of it from a later start) as the file
  // holds it: with the bytes after a NUL, without its line end.
  std::string_view whole(std::string_view line) const {
    const char* stop = buf_.get() + pos_;
    if (stop > line.data() && stop[-1] == '\n' && --stop > line.data() && stop[-1] == '\r') --stop;
    return std::string_view(line.data(), static_cast<size_t>(stop - line.data()));
  }

 private:
  bool read_more();
  void find_unusual(size_t from);
  static bool is_ascii(std::string_view text);
  template <typename Found>
  size_t find(size_t from, Found found) const;

  std::FILE* file_;
  size_t chunk_;
  std::unique_ptr<char[]> buf_;  // left unset: a small file needs none of it cleared
  size_t capacity_;              // bytes of buf_
  size_t pos_ = 0;  // start of the next line
  size_t end_ = 0;  // end of the bytes read
  // The first NUL or non-ASCII byte at or after pos_, end_ for none: a line
  // before it needs neither test, and one search serves many lines.
  size_t unusual_ = 0;
  bool eof_ = false;
  bool ascii_ = true;
};

}  // namespace karvel

// The lines of an input file as views into the bytes read, without a copy
// per line: a state file that a script appends to may hold a million lines.
// A line never ends only when the file does not (a sparse file, a pipe of
// NULs): past kMaxPiece bytes it is read in pieces of that many, each a line
// of its own, so the memory taken is one chunk and one piece whatever the
// file holds.
#pragma once
#include <cstddef>
#include <cstdio>
#include <memory>
#include <string_view>

#include "launcher/state/line_reader.h"
#include "platform/file_replace.h"

namespace karvel {

class FileLines {
 public:
  static constexpr size_t kChunk = 1 << 16;
  // Far above any real line of a menu or state file.
  static constexpr size_t kMaxPiece = 1 << 16;
  // chunk: bytes asked of the file at a time. digest: takes every byte read,
  // in file order, so that what was read needs no second read to be known.
  explicit FileLines(std::FILE* file, size_t chunk = kChunk, size_t max_piece = kMaxPiece,
                     platform::ContentDigest* digest = nullptr);
  // The next line (a line feed ends it, a carriage return before it belongs
  // to the line end) or piece, up to its first NUL byte; the last line of a
  // file without a final line feed keeps what it holds. False at the end of
  // the file. The view holds until the next call.
  bool next(std::string_view& line) {
    const LineReader::Step step = lines_.next(line);
    return step == LineReader::Step::line || next_after(step, line);
  }
  // Bytes read from the file so far.
  uint64_t bytes_read() const { return bytes_read_; }
  // The line last given with the bytes after its NUL, if it has one.
  std::string_view raw() const { return lines_.raw(); }
  // The line last given holds only ASCII bytes.
  bool ascii() const { return lines_.ascii(); }
  // The line last given is a piece of a longer line, which the next continues.
  bool cut() const { return lines_.cut(); }
  // Bytes the buffer holds: the same for a line of any length.
  size_t capacity() const { return capacity_; }

 private:
  bool read_more();
  bool next_after(LineReader::Step step, std::string_view& line);

  std::FILE* file_;
  size_t chunk_;
  size_t capacity_;              // room for one chunk after the unread part of one piece
  std::unique_ptr<char[]> buf_;  // left unset: a small file needs none of it cleared
  LineReader lines_;
  platform::ContentDigest* digest_;
  uint64_t bytes_read_ = 0;
  bool eof_ = false;
};

}  // namespace karvel

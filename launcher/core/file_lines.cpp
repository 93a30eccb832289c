#include "launcher/core/file_lines.h"

#include <cstring>

namespace karvel {

FileLines::FileLines(std::FILE* file, size_t chunk, size_t max_piece, platform::ContentDigest* digest)
    : file_(file),
      chunk_(chunk),
      capacity_(chunk + max_piece + 1),
      buf_(new char[capacity_]),
      lines_(max_piece),
      digest_(digest) {
  lines_.set_bytes(buf_.get(), 0, true);
}

// Moves the unread bytes (less than one piece) to the front and reads one
// more chunk after them; false once the file has ended.
bool FileLines::read_more() {
  if (eof_) return false;
  const size_t kept = lines_.unread();
  std::memmove(buf_.get(), buf_.get() + lines_.unread_from(), kept);
  const size_t got = std::fread(buf_.get() + kept, 1, chunk_, file_);
  if (got == 0) eof_ = true;
  bytes_read_ += got;
  if (digest_) digest_->add(std::string_view(buf_.get() + kept, got));
  lines_.set_bytes(buf_.get(), kept + got, !eof_);
  return true;
}

bool FileLines::next_after(LineReader::Step step, std::string_view& line) {
  for (;;) {
    switch (step) {
      case LineReader::Step::line:
        return true;
      case LineReader::Step::end:
        return false;
      case LineReader::Step::need_more:
        if (!read_more()) return false;
    }
    step = lines_.next(line);
  }
}

}  // namespace karvel

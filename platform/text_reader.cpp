/*
 * Reads a file through a buffer that is refilled as lines are taken from it. fill moves the unread
 * bytes to the front before reading more, so pointers into the buffer do not survive a call to it.
 */
#include "platform/text_reader.h"

#include <cstring>

namespace platform {


std::string_view TextLine::text() const {
  const void* nul = std::memchr(raw.data(), 0, raw.size());
  if (!nul) return raw;
  return raw.substr(0, static_cast<size_t>(static_cast<const char*>(nul) - raw.data()));
}

TextReader::TextReader(std::FILE* file, size_t chunk) : file_(file), buf_(chunk * 2 + kTextReaderSlack) {}

// Makes at least want bytes available after pos_, unless the log ends first.
bool TextReader::fill(size_t want) {
  while (end_ - pos_ < want && !eof_) {
    if (pos_ > 0) {
      std::memmove(buf_.data(), buf_.data() + pos_, end_ - pos_);
      end_ -= pos_;
      pos_ = 0;
    }
    mask_block_ = SIZE_MAX;
    size_t got = std::fread(buf_.data() + end_, 1, buf_.size() - kTextReaderSlack - end_, file_);
    end_ += got;
    if (got == 0) eof_ = true;
  }
  return end_ > pos_;
}

bool TextReader::next_whole_line(std::string& out) {
  out.clear();
  bool got = false;
  while (fill(1)) {
    got = true;
    const char* p = buf_.data() + pos_;
    size_t avail = end_ - pos_;
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', avail));
    if (lf) {
      out.append(p, static_cast<size_t>(lf - p));
      pos_ += static_cast<size_t>(lf - p) + 1;
      // Checked on the joined line, so a CR and LF that arrived in different reads are still
      // removed together.
      if (!out.empty() && out.back() == '\r') out.pop_back();
      return true;
    }
    out.append(p, avail);
    pos_ = end_;
  }
  // True for a last line without a newline; false only when nothing was left to read.
  return got;
}

}  // namespace platform

/*
 * Buffers the log; fill slides the unread bytes to the front and reads more behind them.
 */
#include "digest/log_reader.h"

#include <cstring>

namespace digest {

namespace {
constexpr size_t kChunk = 1 << 17;
}  // namespace

std::string_view LogLine::text() const {
  const void* nul = std::memchr(raw.data(), 0, raw.size());
  if (!nul) return raw;
  return raw.substr(0, static_cast<size_t>(static_cast<const char*>(nul) - raw.data()));
}

LogReader::LogReader(std::FILE* file) : file_(file), buf_(kChunk * 2 + kLogReaderSlack) {}

// Makes at least want bytes available after pos_, unless the log ends first.
bool LogReader::fill(size_t want) {
  while (end_ - pos_ < want && !eof_) {
    if (pos_ > 0) {
      std::memmove(buf_.data(), buf_.data() + pos_, end_ - pos_);
      end_ -= pos_;
      pos_ = 0;
    }
    mask_block_ = SIZE_MAX;
    // want must stay within 2 * kChunk (262144): a full buffer requests 0 bytes, which would pass
    // for the end of the log.
    size_t got = std::fread(buf_.data() + end_, 1, buf_.size() - kLogReaderSlack - end_, file_);
    end_ += got;
    if (got == 0) eof_ = true;
  }
  // Still true when the log ended short of want, so its last bytes come out.
  return end_ > pos_;
}

}  // namespace digest

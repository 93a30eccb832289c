#include "textscan/text_reader.h"

#include <algorithm>
#include <cstring>

#include "textscan/mapping_span_scan.h"

namespace textscan {

std::string_view TextLine::text() const {
  const void* nul = std::memchr(raw.data(), 0, raw.size());
  if (!nul) return raw;
  return raw.substr(0, static_cast<size_t>(static_cast<const char*>(nul) - raw.data()));
}

TextReader::TextReader(std::FILE* file, size_t chunk)
    : file_(file), chunk_(chunk), buf_(std::max(chunk * 2, size_t{2048}) + kTextReaderSlack) {
  data_ = buf_.data();
}

TextReader::TextReader(std::FILE* file, WantedStarts wanted, const ScanOptions& options)
    : file_(file), chunk_(options.chunk), wanted_(std::move(wanted)), kernel_(block_scan_of(options.kernel)) {
  // Taken before the mapping, so that a file shortened between the two is
  // seen as changed.
  size_at_start_ = platform::regular_file_size(file);
  std::unique_ptr<platform::MappedFile> map = options.path == ReadPath::read ? nullptr : platform::map_file(file);
  if (!map) {
    buf_.resize(std::max(chunk_ * 2, size_t{2048}) + kTextReaderSlack);
    data_ = buf_.data();
    return;
  }
  mapped_ = std::make_unique<MappedScan>();
  MappedScan& m = *mapped_;
  m.window = std::max(options.window / kScanBlock, size_t{1}) * kScanBlock;
  m.windows = (map->size() + m.window - 1) / m.window;
  if (options.helper && m.windows > 1) {
    // Room for the places of a window made here: a first allocation on the
    // helper's thread would give it a heap of its own, a costly start.
    for (MappedScan::Slot& slot : m.slots) slot.places.places.reserve(4096);
    m.mine.places.reserve(4096);
    m.helper = platform::make_helper_thread();
  }
  data_ = map->data();
  m.file = std::move(map);
}

TextReader::~TextReader() = default;

bool TextReader::mapped() const { return mapped_ && data_ == mapped_->file->data(); }

bool TextReader::changed(uint64_t read_before) const {
  if (mapped_ && mapped_->file->lost_pages()) return true;
  if (size_at_start_ < 0) return false;
  const int64_t now = platform::regular_file_size(file_);
  const uint64_t had = std::max({static_cast<uint64_t>(size_at_start_), bytes_read(), read_before});
  return now < 0 || static_cast<uint64_t>(now) < had;
}

// Makes at least want bytes available after pos_, unless the log ends first.
bool TextReader::fill(size_t want) {
  if (mapped()) return fill_mapped(want);
  while (end_ - pos_ < want && !eof_) {
    if (pos_ > 0) {
      std::memmove(buf_.data(), buf_.data() + pos_, end_ - pos_);
      end_ -= pos_;
      pos_ = 0;
    }
    mask_block_ = SIZE_MAX;
    size_t got = std::fread(buf_.data() + end_, 1, buf_.size() - kTextReaderSlack - end_, file_);
    end_ += got;
    read_end_ += got;
    if (got == 0) eof_ = true;
  }
  return end_ > pos_;
}

// The mapped bytes are there already: each window is only checked before it
// is read. At the end, a file that grew is read on with read().
bool TextReader::fill_mapped(size_t want) {
  MappedScan& m = *mapped_;
  const size_t size = m.file->size();
  while (end_ - pos_ < want && end_ < size) {
    size_t next = std::min(size, (end_ / m.window + 1) * m.window);
    if (!m.file->prepare(end_, next)) {
      switch_to_read();
      return fill(want);
    }
    end_ = next;
  }
  if (end_ - pos_ < want && !m.file->prepare(end_, end_)) {
    switch_to_read();
    return fill(want);
  }
  release_behind();
  return end_ > pos_;
}

// From pos_ on, the file is read with read(); what was mapped stays mapped
// until the reader goes, so no line handed out loses its bytes.
void TextReader::switch_to_read() {
  MappedScan& m = *mapped_;
  m.stop_helper();
  m.file->release(m.released, m.file->size());
  if (buf_.empty()) buf_.resize(std::max(chunk_ * 2, size_t{2048}) + kTextReaderSlack);
  eof_ = std::fseek(file_, static_cast<long>(pos_), SEEK_SET) != 0;
  read_end_ = pos_;
  data_ = buf_.data();
  pos_ = end_ = 0;
  mask_block_ = SIZE_MAX;
}

// Windows well behind the reader go back to the page cache. The page cache
// keeps a file in folios of up to 2 MiB, and touching one byte of a folio
// maps all of it again: what is given back stays clear of the next scan's
// lead-in by a folio, or it would come back and stay.
void TextReader::release_behind() {
  constexpr size_t kFolioReach = size_t{2} << 20;
  MappedScan& m = *mapped_;
  size_t here = pos_ / m.window * m.window;
  size_t behind = here > kFolioReach ? (here - kFolioReach) / m.window * m.window : 0;
  if (behind > m.released) {
    m.file->release(m.released, behind);
    m.released = behind;
  }
}

void TextReader::skip_to_wanted() {
  // A shorter buffer cuts lines that need not hold a superblock without a
  // line feed: every line is then read.
  if (wanted_.buffer_size < 2 * kScanSuperblock) return;
  if (mapped()) {
    skip_mapped();
  } else {
    skip_read_path();
  }
}

// pos_ is wherever the last line or piece ended. That place itself is looked
// at first; a line there that cannot be read whole is next_line's; after the
// next line feed, lines start where the scan says.
void TextReader::skip_read_path() {
  const size_t piece = wanted_.buffer_size - 1;
  while (fill(std::max(chunk_, piece + 1))) {
    if (starts_like_wanted(wanted_, data_, pos_, end_)) return;
    size_t avail = end_ - pos_;
    size_t lf = find_line_feed(pos_, pos_ + std::min(avail, piece));
    if (lf == pos_ + std::min(avail, piece)) {
      if (avail >= piece) return;  // a piece to cut
      pos_ = end_;                 // the last line, without a line end and unwanted
      return;
    }
    places_.clear();
    size_t resume = scan_line_starts(kernel_, wanted_, data_, lf + 1, end_, true, lf + 1, 0, places_, 1);
    if (!places_.empty()) {
      pos_ = places_.front();
      return;
    }
    // Nothing more in what was read: read on from the last line start.
    pos_ = eof_ ? end_ : resume;
    if (eof_) return;
  }
}

void TextReader::skip_mapped() {
  const size_t piece = wanted_.buffer_size - 1;
  if (!fill(piece + 1)) return;
  if (!mapped()) return skip_read_path();  // the file changed size
  if (starts_like_wanted(wanted_, data_, pos_, end_)) return;
  size_t avail = end_ - pos_;
  size_t lf = find_line_feed(pos_, pos_ + std::min(avail, piece));
  if (lf == pos_ + std::min(avail, piece)) {
    if (avail >= piece) return;
    pos_ = end_;
    return;
  }
  MappedScan& m = *mapped_;
  const size_t size = m.file->size();
  const size_t q = lf + 1;
  for (size_t index = q / m.window; index < m.windows; ++index) {
    WindowPlaces& w = places_of(m, kernel_, wanted_, index);
    if (!w.ok) {
      pos_ = q;
      switch_to_read();
      return skip_read_path();
    }
    // Every window up to this one has been checked by its scan.
    end_ = std::max(end_, std::min(size, (index + 1) * m.window));
    while (w.next < w.places.size() && w.origin + w.places[w.next] < q) ++w.next;
    if (w.next < w.places.size()) {
      pos_ = w.origin + w.places[w.next];
      release_behind();
      return;
    }
    // Nothing to look at here: the reader is past this window.
    pos_ = std::max(pos_, std::min(size, (index + 1) * m.window));
    release_behind();
  }
  pos_ = end_ = size;
  release_behind();
}

}  // namespace textscan

// A regular file's bytes seen in memory instead of copied out by read(): the
// kernel copies at a few GB/s on one core, which is slower than the scan.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace platform {

class MappedFile {
 public:
  virtual ~MappedFile() = default;
  // Every byte of the file as it was when mapped; a range may be read only
  // once prepare has accepted it.
  virtual const char* data() const = 0;
  virtual size_t size() const = 0;
  // Makes [from, to) ready to be read. False when the file no longer has the
  // size it was mapped with: its bytes must then be read another way, since a
  // page past a shortened end cannot be read at all.
  virtual bool prepare(size_t from, size_t to) = 0;
  // The memory behind [from, to) is given back; the bytes stay readable and
  // come back from the page cache, so resident memory stays flat.
  virtual void release(size_t from, size_t to) = 0;
  // Some page was gone when it was read (the file was shortened under the
  // mapping) and read as zeros: what was seen of it is not the file's.
  virtual bool lost_pages() const = 0;
};

// The open file, mapped from its start, or nullptr where mapping does not
// apply: a pipe, a device, an empty file, a file already read from, a
// platform that does not map.
std::unique_ptr<MappedFile> map_file(std::FILE* file);

// The size of the open file now when it is a regular file, or -1 when that
// cannot be told (a pipe, a device, a platform that does not say).
int64_t regular_file_size(std::FILE* file);

}  // namespace platform

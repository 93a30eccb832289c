// Replacing a file's content so that a failure never loses the old content.
#pragma once
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace platform {

// write(2)'s shape, so that a test can make writes fail.
using WriteFunction = long (*)(int fd, const void* data, size_t size);

enum class ReplaceResult {
  kReplaced,     // new content in place, through a temporary file and rename
  kRewritten,    // rewritten in place (no temporary file possible, hard links, or what the file is would change)
  kUnchanged,    // the file already held exactly this content: nothing written
  kMissing,      // the file does not exist: nothing is created
  kFailed,       // nothing changed: every name of the file still holds the old content
  kChanged,      // the name no longer holds what was read (a newer edit): nothing written
};

// A digest of a file's bytes, fed in pieces of any size: the same bytes give
// the same value however they are split. Not for an adversary: it tells a
// file that someone else saved from the one that was read.
class ContentDigest {
 public:
  void add(std::string_view bytes) {
    total_ += bytes.size();
    if (pending_size_) {
      const size_t take = std::min(bytes.size(), kStride - pending_size_);
      std::memcpy(pending_ + pending_size_, bytes.data(), take);
      pending_size_ += take;
      bytes.remove_prefix(take);
      if (pending_size_ < kStride) return;
      stride(pending_);
      pending_size_ = 0;
    }
    for (; bytes.size() >= kStride; bytes.remove_prefix(kStride)) stride(bytes.data());
    std::memcpy(pending_, bytes.data(), bytes.size());
    pending_size_ = bytes.size();
  }
  uint64_t value() const {
    uint64_t h = total_ * kPrime1;
    for (uint64_t lane : lane_) h = std::rotl(h ^ lane, 27) * kPrime1 + kPrime2;
    for (size_t i = 0; i < pending_size_; ++i)
      h = std::rotl(h ^ static_cast<unsigned char>(pending_[i]) * kPrime2, 11) * kPrime1;
    h ^= h >> 33;
    h *= kPrime2;
    return h ^ (h >> 29);
  }

 private:
  static constexpr size_t kStride = 32;
  static constexpr uint64_t kPrime1 = 0x9e3779b185ebca87u, kPrime2 = 0xc2b2ae3d27d4eb4fu;
  // Four lanes, so that the multiplications of a stride run side by side.
  void stride(const char* at) {
    for (int i = 0; i < 4; ++i) {
      uint64_t word;
      std::memcpy(&word, at + 8 * i, 8);
      lane_[i] = std::rotl(lane_[i] + word * kPrime2, 31) * kPrime1;
    }
  }
  uint64_t lane_[4] = {kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1};
  char pending_[kStride];
  size_t pending_size_ = 0;
  uint64_t total_ = 0;
};

// What a file was when it was read: which file (device and inode, or volume
// serial and file index) and its bytes.
struct FileIdentity {
  bool known = false;  // a regular file that could be looked at
  uint64_t device = 0;
  uint64_t index = 0;
  uint64_t size = 0;
  uint64_t digest = 0;  // ContentDigest of its bytes
};

// The identity of the open file, its bytes read through a descriptor of its
// own so that the stream's position and buffer stay as they were.
FileIdentity identify_open_file(std::FILE* file);

// Which file the open stream reads (device and index), without its bytes:
// size and digest stay 0 for a reader that takes them in its own pass over
// the stream. known false for what identify_open_file would not know.
FileIdentity which_open_file(std::FILE* file);

// The two paths name the same file (links followed): the same device and
// inode, or volume and file index. False when either cannot be looked at.
bool same_file(const std::string& a, const std::string& b);

// The path reaches its file through a symbolic link that the kernel's
// fs.protected_symlinks would not follow for this user: one in a sticky
// folder that others may write (as the system's temporary folder is), owned
// by neither the user running nor the folder's owner. Another user may have
// planted it there to point at any file, so the file is not the user's to
// rewrite. False where the system has no such folders.
bool through_planted_link(const std::string& path);

// Writes content as the file at path, holding an advisory lock on the file
// meanwhile, so that two programs replacing it at once take turns (the second
// waits about a second at most, then fails). With read_as, only while the
// name still holds that file with those bytes (checked under the lock):
// kChanged otherwise. Through one temporary file beside the file (beside its
// target when path is a symbolic link), reused by the next call when an
// interrupted one left it behind: every write checked, fsync, the original's
// owner, group, mode and extended attributes, rename, fsync of the folder.
// Where no temporary file can be made there, the file has more than one hard
// link, or the temporary file cannot be made what the file is (another
// owner, attributes that cannot be copied), it is rewritten in place: the
// new length is written first, and a failed write puts the old bytes and
// length back. A file the user may not write is left alone. A write
// refused by the file size limit is a failed write, never the end of the
// program.
ReplaceResult replace_file_contents(const std::string& path, std::string_view content,
                                    WriteFunction write_fn = nullptr, const FileIdentity* read_as = nullptr);

}  // namespace platform

// Replacing a file's content so that a failure never loses the old content.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// write(2)'s shape, so that a test can make writes fail.
using WriteFunction = long (*)(int fd, const void* data, size_t size);

enum class ReplaceResult {
  kReplaced,     // new content in place, through a temporary file and rename
  kRewritten,    // rewritten in place (no temporary file possible, or hard links)
  kUnchanged,    // the file already held exactly this content: nothing written
  kMissing,      // the file does not exist: nothing is created
  kFailed,       // nothing changed: every name of the file still holds the old content
};

// Writes content as the file at path, holding an advisory lock on the file
// meanwhile, so that two programs replacing it at once take turns (the second
// waits about a second at most, then fails). Through one temporary file
// beside the file (beside its target when path is a symbolic link), reused
// by the next call when an interrupted one left it behind: every write
// checked, fsync, the original's mode and (where permitted) owner, rename,
// fsync of the folder. Where no temporary file can be made there, or the file
// has more than one hard link, it is rewritten in place: the new length is
// written first, and a failed write puts the old bytes and length back.
// A write refused by the file size limit is a failed write, never the end of
// the program.
// The two paths name the same file (links followed): the same device and
// inode, or volume and file index. False when either cannot be looked at.
bool same_file(const std::string& a, const std::string& b);

ReplaceResult replace_file_contents(const std::string& path, std::string_view content,
                                    WriteFunction write_fn = nullptr);

}  // namespace platform

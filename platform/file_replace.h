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
  kMissing,      // the file does not exist: nothing is created
  kFailed,       // nothing changed (or, rewriting in place, the write failed)
};

// Writes content as the file at path. Through a temporary file beside the
// file (beside its target when path is a symbolic link): every write
// checked, fsync, the original's mode and (where permitted) owner, then
// rename. Where no temporary file can be made there, or the file has more
// than one hard link, it is rewritten in place, every write checked.
ReplaceResult replace_file_contents(const std::string& path, std::string_view content,
                                    WriteFunction write_fn = nullptr);

}  // namespace platform

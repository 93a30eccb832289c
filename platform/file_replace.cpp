/*
 * Replaces the content of an existing file by writing a temporary file beside it and renaming that
 * over the target. Links are resolved first, and the target's mode and owner are read with stat to
 * be put on the new file. A file with several hard links, or a folder where no temporary file can
 * be made, is handled by writing into the file itself.
 */
#include "platform/file_replace.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

long system_write(int fd, const void* data, size_t size) { return ::write(fd, data, size); }

// Short writes go on from where they stopped and interrupted ones are repeated; a write of 0 bytes
// counts as failure, so the loop cannot spin.
bool write_all(int fd, std::string_view content, WriteFunction write_fn) {
  size_t done = 0;
  while (done < content.size()) {
    long n = write_fn(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// The file that path names, following symbolic links.
std::string resolved_target(const std::string& path) {
  char buf[PATH_MAX];
  // Renaming over a symbolic link would replace the link and not its target. A path that cannot be
  // resolved is returned unchanged, and the caller's stat then reports why.
  if (realpath(path.c_str(), buf)) return buf;
  return path;
}

// "d/a.txt" gives "d", "/a.txt" gives "/", and a bare "a.txt" gives ".".
std::string folder_of(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

ReplaceResult rewrite_in_place(const std::string& target, std::string_view content, WriteFunction write_fn) {
  int fd = ::open(target.c_str(), O_WRONLY | O_TRUNC);
  if (fd < 0) return ReplaceResult::kFailed;
  bool ok = write_all(fd, content, write_fn) && ::fsync(fd) == 0;
  // close comes first in the condition so that it runs even after a failed write.
  ok = ::close(fd) == 0 && ok;
  return ok ? ReplaceResult::kRewritten : ReplaceResult::kFailed;
}

void sync_folder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

ReplaceResult replace_file_contents(const std::string& path, std::string_view content, WriteFunction write_fn) {
  if (!write_fn) write_fn = system_write;
  std::string target = resolved_target(path);
  struct stat st {};
  if (::stat(target.c_str(), &st) != 0) return errno == ENOENT ? ReplaceResult::kMissing : ReplaceResult::kFailed;
  // A rename would give only this name the new content and leave the other links on the old.
  if (st.st_nlink > 1) return rewrite_in_place(target, content, write_fn);

  std::string folder = folder_of(target);
  // The same folder means the same file system, which rename needs. mkstemp fills in the XXXXXX
  // within temp itself.
  std::string temp = folder + "/." + name_of(target) + ".XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return rewrite_in_place(target, content, write_fn);
  // The data is synced before the rename, so the name does not come to stand for content still
  // unwritten. mkstemp's private mode is replaced by the original's.
  bool ok = write_all(fd, content, write_fn) && ::fsync(fd) == 0 && ::fchmod(fd, st.st_mode & 07777) == 0;
  if (ok && ::fchown(fd, st.st_uid, st.st_gid) != 0 && errno != EPERM) ok = false;
  ok = ::close(fd) == 0 && ok;
  if (ok && ::rename(temp.c_str(), target.c_str()) == 0) {
    sync_folder(folder);
    return ReplaceResult::kReplaced;
  }
  ::unlink(temp.c_str());
  return ReplaceResult::kFailed;
}

}  // namespace platform

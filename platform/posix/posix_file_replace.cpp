#include "platform/file_replace.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/xattr.h>
#endif

#include <vector>

namespace platform {

namespace {

// Long enough for another launcher to finish its rewrite of a small file,
// short enough that a signal still ends the run promptly.
constexpr int kLockWaitMs = 1000;
constexpr int kLockNapMs = 5;
// How long a writer that still holds the old file open is waited for.
constexpr int kWriterWaitMs = 500;

long system_write(int fd, const void* data, size_t size) { return ::write(fd, data, size); }

// SIGXFSZ would end the program in the middle of a write that the file size
// limit refuses; ignored, the write fails with EFBIG like any other.
class SizeLimitRefusesQuietly {
 public:
  SizeLimitRefusesQuietly() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, &saved_);
  }
  ~SizeLimitRefusesQuietly() { sigaction(SIGXFSZ, &saved_, nullptr); }
  SizeLimitRefusesQuietly(const SizeLimitRefusesQuietly&) = delete;
  SizeLimitRefusesQuietly& operator=(const SizeLimitRefusesQuietly&) = delete;

 private:
  struct sigaction saved_ {};
};

// Writes bytes at offset; how many of them reached the file.
size_t write_at(int fd, off_t offset, std::string_view bytes, WriteFunction write_fn) {
  if (::lseek(fd, offset, SEEK_SET) != offset) return 0;
  size_t done = 0;
  while (done < bytes.size()) {
    long n = write_fn(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

bool write_all(int fd, std::string_view bytes, WriteFunction write_fn) {
  return write_at(fd, 0, bytes, write_fn) == bytes.size();
}

bool read_whole(int fd, std::string& out) {
  out.clear();
  char buf[65536];
  for (off_t at = 0;;) {
    ssize_t n = ::pread(fd, buf, sizeof buf, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    out.append(buf, static_cast<size_t>(n));
    at += n;
  }
}

// The file that path names, following symbolic links.
std::string resolved_target(const std::string& path) {
  char buf[PATH_MAX];
  if (realpath(path.c_str(), buf)) return buf;
  return path;
}

std::string folder_of(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// One name per file, so that runs killed before the rename leave at most
// this one behind, and the next run reuses it.
std::string temporary_name_for(const std::string& target) {
  return folder_of(target) + "/." + name_of(target) + ".karvel-tmp";
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

void nap_ms(int ms) {
  struct timespec t {0, ms * 1000000L};
  while (::nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

// The file at target, open and exclusively locked, and still the file that
// target names once the lock is held (a rename by the previous holder
// replaces it). -1 with errno set when it cannot be had.
int open_locked(const std::string& target, struct stat& st) {
  for (int waited = 0;; waited += kLockNapMs) {
    // Read-only is enough for the lock, and a read-only file in a writable
    // folder can still be replaced.
    int fd = ::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    int locked = ::flock(fd, LOCK_EX | LOCK_NB);
    // Without lock support the rewrite goes ahead unguarded, as it always did.
    bool unsupported = locked != 0 && (errno == ENOLCK || errno == EINVAL || errno == EOPNOTSUPP);
    if ((locked == 0 || unsupported) && ::fstat(fd, &st) == 0) {
      struct stat now {};
      int named = ::stat(target.c_str(), &now);
      if (named == 0 && same_file(st, now)) return fd;
      if (named != 0 && errno == ENOENT) {
        ::close(fd);
        errno = ENOENT;
        return -1;
      }
    }
    ::close(fd);
    if (waited >= kLockWaitMs) {
      errno = EWOULDBLOCK;
      return -1;
    }
    nap_ms(kLockNapMs);
  }
}

// The temporary file for target, emptied; -1 when none can be had there.
// What stands at its name is reused only when it is a plain file of ours or
// of the file's owner that nothing else links to; links are never followed.
int open_temporary(const std::string& temp, const struct stat& original) {
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  struct stat st {};
  bool usable = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 &&
                (st.st_uid == ::geteuid() || st.st_uid == original.st_uid) && ::ftruncate(fd, 0) == 0;
  if (usable) return fd;
  ::close(fd);
  return -1;
}

void sync_folder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Puts back the first `changed` bytes of the original and its length.
void put_back(int fd, std::string_view original, size_t changed, WriteFunction write_fn) {
  // Best effort: this is already the way back from a failure, with nothing
  // further to fall back on.
  write_at(fd, 0, original.substr(0, changed), write_fn);
  (void)!::ftruncate(fd, static_cast<off_t>(original.size()));
  ::fsync(fd);
}

// Every name of the file keeps the old content or gets the new: the part
// past the old end goes first, so a full disk or a size limit refuses it
// before a byte of the original changes; a later failure puts back the old
// bytes (overwriting blocks the file already has needs no new space).
ReplaceResult rewrite_in_place(const std::string& target, const struct stat& locked, std::string_view original,
                               std::string_view content, WriteFunction write_fn) {
  int fd = ::open(target.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return ReplaceResult::kFailed;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !same_file(st, locked)) {
    ::close(fd);
    return ReplaceResult::kFailed;
  }
  size_t old_len = original.size(), head = std::min(old_len, content.size());
  if (content.size() > old_len) {
    std::string_view tail = content.substr(old_len);
    if (write_at(fd, static_cast<off_t>(old_len), tail, write_fn) != tail.size()) {
      put_back(fd, original, 0, write_fn);
      ::close(fd);
      return ReplaceResult::kFailed;
    }
  }
  size_t written = write_at(fd, 0, content.substr(0, head), write_fn);
  bool ok = written == head && ::ftruncate(fd, static_cast<off_t>(content.size())) == 0 && ::fsync(fd) == 0;
  if (!ok) put_back(fd, original, written, write_fn);
  ok = ::close(fd) == 0 && ok;
  return ok ? ReplaceResult::kRewritten : ReplaceResult::kFailed;
}

// The names of a file's extended attributes, each ended by a NUL; false
// when they cannot be listed. A filesystem without them has none.
bool attribute_names(int fd, std::vector<char>& names) {
#if defined(__linux__)
  for (;;) {
    ssize_t n = ::flistxattr(fd, nullptr, 0);
    if (n < 0) {
      names.clear();
      return errno == ENOTSUP;
    }
    names.resize(static_cast<size_t>(n));
    if (n == 0) return true;
    n = ::flistxattr(fd, names.data(), names.size());
    if (n >= 0) {
      names.resize(static_cast<size_t>(n));
      return true;
    }
    if (errno != ERANGE) return false;  // grown meanwhile: ask again
  }
#else
  (void)fd;
  names.clear();
  return false;  // not known here: the in-place path keeps them
#endif
}

bool has_name(const std::vector<char>& names, const char* name) {
  for (size_t at = 0; at < names.size(); at += std::strlen(names.data() + at) + 1)
    if (std::strcmp(names.data() + at, name) == 0) return true;
  return false;
}

// The temporary file gets the original's extended attributes (and with them
// ACLs and security labels) and loses any it got from its folder, so that
// the rename changes nothing of who may read or write the file.
bool copy_attributes(int from, int to) {
#if defined(__linux__)
  std::vector<char> wanted, present;
  if (!attribute_names(from, wanted) || !attribute_names(to, present)) return false;
  for (size_t at = 0; at < present.size(); at += std::strlen(present.data() + at) + 1) {
    const char* name = present.data() + at;
    if (!has_name(wanted, name) && ::fremovexattr(to, name) != 0) return false;
  }
  std::vector<char> value;
  for (size_t at = 0; at < wanted.size(); at += std::strlen(wanted.data() + at) + 1) {
    const char* name = wanted.data() + at;
    ssize_t n = ::fgetxattr(from, name, nullptr, 0);
    if (n < 0) return false;
    value.resize(static_cast<size_t>(n));
    n = ::fgetxattr(from, name, value.data(), value.size());
    if (n < 0 || ::fsetxattr(to, name, value.data(), static_cast<size_t>(n), 0) != 0) return false;
  }
  return true;
#else
  (void)from;
  (void)to;
  return false;
#endif
}

// The temporary file is what the original is: its owner, group and mode
// (the owner first, as a change of owner clears the set-id bits) and its
// extended attributes. False where it cannot be made so.
bool make_like(int fd, int original_fd, const struct stat& original) {
  if (::fchown(fd, original.st_uid, original.st_gid) != 0 && errno != EPERM) return false;
  if (::fchmod(fd, original.st_mode & 07777) != 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_uid != original.st_uid || st.st_gid != original.st_gid ||
      (st.st_mode & 07777) != (original.st_mode & 07777))
    return false;
  return copy_attributes(original_fd, fd);
}

// The file that was read, open as original_fd, still holds what was read:
// the same size, modification time and every byte. A save that reached it
// after it was read (an append, a rewrite in place) shows here.
bool unchanged_since_read(int original_fd, const struct stat& original, std::string_view original_bytes) {
  struct stat now {};
  if (::fstat(original_fd, &now) != 0 || now.st_size != static_cast<off_t>(original_bytes.size()) ||
      now.st_mtim.tv_sec != original.st_mtim.tv_sec || now.st_mtim.tv_nsec != original.st_mtim.tv_nsec)
    return false;
  std::string bytes;
  return read_whole(original_fd, bytes) && bytes == original_bytes;
}

// Whether no one holds the file open for writing, waiting a little for one
// who does to finish: a writer that opened the old file before the swap
// would write into a file that is about to go. A read lease is granted only
// while nobody has the file open for writing. Where leases are not to be had
// (another owner's file, a filesystem without them) nothing can be told:
// true, and that window stays.
bool no_writer_holds(int fd) {
#if defined(__linux__)
  for (int waited = 0; waited < kWriterWaitMs; waited += kLockNapMs) {
    if (::fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
      (void)::fcntl(fd, F_SETLEASE, F_UNLCK);
      return true;
    }
    if (errno != EAGAIN) return true;
    nap_ms(kLockNapMs);
  }
  return false;
#else
  (void)fd;
  return true;
#endif
}

enum class Swap {
  kDone,         // the new content stands at the name, the old file is gone
  kChanged,      // a save came meanwhile: it stands at the name, the new content is gone
  kUnsupported,  // no exchange of names here (the platform or the filesystem)
  kFailed,
};

// Swaps the temporary file in and looks at what it displaced, so that no
// save that lands before the swap is lost: the name is never without a
// file, and a save found in what was displaced goes straight back. An
// editor's save (a new file renamed over the name) displaces another file
// than the one read; an append or a rewrite in place changes the one read.
// A writer that still holds the old file open is waited for (no_writer_holds)
// and what it wrote is then seen, so that only a writer that keeps it open
// longer than that, or one that leases cannot tell of, can still lose a write.
Swap swap_in(const std::string& temp, const std::string& target, int original_fd, const struct stat& original,
             std::string_view original_bytes, const struct stat& ours) {
#if defined(__linux__) && defined(RENAME_EXCHANGE)
  if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) != 0)
    return errno == EINVAL || errno == ENOSYS || errno == ENOTSUP ? Swap::kUnsupported : Swap::kFailed;
  // The temporary name now holds what stood at the name.
  struct stat displaced {};
  if (::lstat(temp.c_str(), &displaced) == 0 && same_file(displaced, original) && no_writer_holds(original_fd) &&
      unchanged_since_read(original_fd, original, original_bytes)) {
    ::unlink(temp.c_str());
    return Swap::kDone;
  }
  // Back at once, unless a later save holds the name already.
  struct stat at_name {};
  if (::lstat(target.c_str(), &at_name) == 0 && same_file(at_name, ours))
    (void)::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE);
  ::unlink(temp.c_str());
  return Swap::kChanged;
#else
  (void)temp, (void)target, (void)original_fd, (void)original, (void)original_bytes, (void)ours;
  return Swap::kUnsupported;
#endif
}

// Without an exchange: the last look at the file read, then the rename.
// What remains: a save between the two, and a writer that opened the old
// file before the rename and writes to it after.
Swap rename_in(const std::string& temp, const std::string& target, int original_fd, const struct stat& original,
               std::string_view original_bytes) {
  if (!unchanged_since_read(original_fd, original, original_bytes)) {
    ::unlink(temp.c_str());
    return Swap::kChanged;
  }
  return ::rename(temp.c_str(), target.c_str()) == 0 ? Swap::kDone : Swap::kFailed;
}

// kReplaced, kFailed, kChanged when a save came while the new content was
// being written, or kRewritten by way of the in-place path where the
// temporary file cannot be made what the original is.
ReplaceResult replace_through_temporary(const std::string& target, const std::string& temp, int fd,
                                        int original_fd, const struct stat& original, std::string_view original_bytes,
                                        std::string_view content, WriteFunction write_fn) {
  if (!make_like(fd, original_fd, original)) {
    ::close(fd);
    ::unlink(temp.c_str());
    return rewrite_in_place(target, original, original_bytes, content, write_fn);
  }
  struct stat ours {};
  bool ok = write_all(fd, content, write_fn) && ::fsync(fd) == 0 && ::fstat(fd, &ours) == 0;
  ok = ::close(fd) == 0 && ok;
  Swap swap = ok ? swap_in(temp, target, original_fd, original, original_bytes, ours) : Swap::kFailed;
  if (swap == Swap::kUnsupported) swap = rename_in(temp, target, original_fd, original, original_bytes);
  if (swap == Swap::kDone) {
    // The new name survives a power cut as well as a kill.
    sync_folder(folder_of(target));
    return ReplaceResult::kReplaced;
  }
  if (swap == Swap::kChanged) return ReplaceResult::kChanged;
  ::unlink(temp.c_str());
  return ReplaceResult::kFailed;
}

// Whether the name still holds the file that was read, with the same bytes.
bool still_as_read(const struct stat& st, std::string_view bytes, const FileIdentity& read_as) {
  if (!read_as.known || static_cast<uint64_t>(st.st_dev) != read_as.device ||
      static_cast<uint64_t>(st.st_ino) != read_as.index || bytes.size() != read_as.size)
    return false;
  ContentDigest digest;
  digest.add(bytes);
  return digest.value() == read_as.digest;
}

}  // namespace

FileIdentity which_open_file(std::FILE* file) {
  FileIdentity id;
  struct stat st {};
  const int fd = ::fileno(file);
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return id;
  id.known = true;
  id.device = static_cast<uint64_t>(st.st_dev);
  id.index = static_cast<uint64_t>(st.st_ino);
  return id;
}

FileIdentity identify_open_file(std::FILE* file) {
  FileIdentity id = which_open_file(file);
  if (!id.known) return id;
  const int fd = ::fileno(file);
  ContentDigest digest;
  char buf[65536];
  uint64_t size = 0;
  for (;;) {
    // pread: the stream's own position stays where it is.
    ssize_t n = ::pread(fd, buf, sizeof buf, static_cast<off_t>(size));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return FileIdentity{};
    if (n == 0) break;
    digest.add(std::string_view(buf, static_cast<size_t>(n)));
    size += static_cast<uint64_t>(n);
  }
  id.size = size;
  id.digest = digest.value();
  return id;
}

bool same_file(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && same_file(sa, sb);
}

bool through_planted_link(const std::string& path) {
  // The components still to walk, last first; a link's target is put in
  // front of what follows it. Forty links at most, as the kernel allows.
  std::vector<std::string> rest;
  auto push_components = [&](const std::string& text) {
    std::vector<std::string> parts;
    for (size_t at = 0; at <= text.size();) {
      size_t slash = text.find('/', at);
      if (slash == std::string::npos) slash = text.size();
      if (slash > at) parts.push_back(text.substr(at, slash - at));
      at = slash + 1;
    }
    rest.insert(rest.end(), parts.rbegin(), parts.rend());
  };
  std::string folder;
  if (path.empty() || path[0] != '/') {
    char cwd[PATH_MAX];
    if (!::getcwd(cwd, sizeof cwd)) return false;
    folder = cwd;
  }
  push_components(path);
  for (int links = 0; !rest.empty();) {
    const std::string part = rest.back();
    rest.pop_back();
    if (part == ".") continue;
    if (part == "..") {
      folder = folder_of(folder.empty() ? "/" : folder);
      if (folder == "/") folder.clear();
      continue;
    }
    const std::string at = folder + "/" + part;
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0) return false;  // nothing there: nothing to rewrite through it
    if (!S_ISLNK(st.st_mode)) {
      folder = at;
      continue;
    }
    struct stat in {};
    if (::stat(folder.empty() ? "/" : folder.c_str(), &in) != 0) return false;
    const bool shared = (in.st_mode & S_ISVTX) && (in.st_mode & S_IWOTH);
    if (shared && st.st_uid != ::geteuid() && st.st_uid != in.st_uid) return true;
    if (++links > 40) return false;
    char target[PATH_MAX];
    const ssize_t n = ::readlink(at.c_str(), target, sizeof target - 1);
    if (n < 0) return false;
    const std::string to(target, static_cast<size_t>(n));
    if (!to.empty() && to[0] == '/') folder.clear();
    push_components(to);
  }
  return false;
}

ReplaceResult replace_file_contents(const std::string& path, std::string_view content, WriteFunction write_fn,
                                    const FileIdentity* read_as) {
  if (!write_fn) write_fn = system_write;
  SizeLimitRefusesQuietly size_limit;
  std::string target = resolved_target(path);
  struct stat st {};
  int lock_fd = open_locked(target, st);
  if (lock_fd < 0) return errno == ENOENT ? ReplaceResult::kMissing : ReplaceResult::kFailed;
  std::string original;
  ReplaceResult result = ReplaceResult::kFailed;
  if (!S_ISREG(st.st_mode) || !read_whole(lock_fd, original)) {
    result = ReplaceResult::kFailed;
  } else if (original == content) {
    // Another run has just written the same compaction.
    result = ReplaceResult::kUnchanged;
  } else if (read_as && !still_as_read(st, original, *read_as)) {
    // Saved by someone else since it was read: the next run compacts that.
    result = ReplaceResult::kChanged;
  } else if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
    // A file the user may not write is not the user's to replace.
    result = ReplaceResult::kFailed;
  } else {
    std::string temp = temporary_name_for(target);
    int fd = st.st_nlink > 1 ? -1 : open_temporary(temp, st);
    result = fd < 0 ? rewrite_in_place(target, st, original, content, write_fn)
                    : replace_through_temporary(target, temp, fd, lock_fd, st, original, content, write_fn);
  }
  ::close(lock_fd);
  return result;
}

}  // namespace platform

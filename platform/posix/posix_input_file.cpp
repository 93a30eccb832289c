#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/input_file.h"

namespace platform {

namespace {

bool is_pipe(mode_t mode) { return S_ISFIFO(mode) || S_ISSOCK(mode); }

}  // namespace

std::FILE* open_input_file(const std::string& path, InputFiles accepted, NameText) {
  // Without O_NONBLOCK, a FIFO's open waits for a writer that may never
  // come, and a device's may wait for a line or a carrier.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  bool wanted = fstat(fd, &st) == 0 &&
                (S_ISREG(st.st_mode) || (accepted == InputFiles::regular_or_pipe && is_pipe(st.st_mode)));
  if (wanted && S_ISFIFO(st.st_mode)) {
    // A FIFO that is wanted is opened again the usual way, so that, as the
    // program has always read one, its reader waits for a writer that comes
    // later instead of finding it empty.
    const int again = open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    close(fd);
    fd = again;
    if (fd < 0) return nullptr;
    wanted = fstat(fd, &st) == 0 && (S_ISREG(st.st_mode) || is_pipe(st.st_mode));
  }
  // A regular file keeps O_NONBLOCK, which a file on a disk ignores: a
  // file of the kernel's that waits for what it holds (/proc/kmsg, a trace
  // pipe) then ends where it has nothing more at once, instead of waiting
  // with the keyboard in raw mode.
  if (!wanted) {
    close(fd);
    return nullptr;
  }
  std::FILE* file = fdopen(fd, "rb");
  if (!file) close(fd);
  return file;
}

PathKind path_kind(const std::string& path, NameText) {
  struct stat st;
  if (path.empty() || stat(path.c_str(), &st) != 0) return PathKind::kNothing;
  return S_ISDIR(st.st_mode) ? PathKind::kFolder : PathKind::kOther;
}

std::string folder_of_name(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_in_folder(const std::string& folder, const std::string& name) {
  return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool is_regular_file(std::FILE* file) {
  struct stat st;
  return file && fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode);
}

size_t held_text_bound() { return size_t{4} << 20; }

}  // namespace platform

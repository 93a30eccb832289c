// Standard input and output as plain text, and the writes beside the exit
// code: a descriptor the caller opened, a log shared by several programs.
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "platform/posix/posix_platform.h"
#include "platform/answer_lines.h"
#include "platform/cp932_unicode.h"
#include "platform/text_encoding.h"

namespace platform {

Platform::LineRead PosixPlatform::read_input_line(std::string& line, int timeout_ms) {
  for (;;) {
    if (take_answer_line(input_pending_, input_ended_, line)) {
      // A person at a UTF-8 terminal types UTF-8; a script's pipe is taken
      // as it comes.
      if (isatty(STDIN_FILENO) && is_utf8_charset(charset_)) line = utf8_to_cp932(line);
      return LineRead::kLine;
    }
    if (input_ended_) return LineRead::kEnd;
    const int signals = plain_signal_fd();
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {signals, POLLIN, 0}};
    int ready = ::poll(fds, signals >= 0 ? 2 : 1, timeout_ms);
    check_signal();
    // Woken by another signal: the caller looks at the clock and waits again.
    if (ready == 0 || (ready > 0 && fds[0].revents == 0)) return LineRead::kTimeout;
    if (ready < 0 && errno == EINTR) continue;
    char buf[4096];
    ssize_t got = ready < 0 ? -1 : ::read(STDIN_FILENO, buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      input_ended_ = true;  // the end, or input that cannot be read: no answer will come
      continue;
    }
    append_answer_bytes(input_pending_, std::string_view(buf, static_cast<size_t>(got)));
  }
}

bool PosixPlatform::input_echoes() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

bool PosixPlatform::descriptor_writable(int fd) {
  if (fd < 0 || (fd <= 2 && (closed_at_start_ >> fd & 1))) return false;
  int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && (flags & O_ACCMODE) != O_RDONLY;
}

bool PosixPlatform::write_descriptor(int fd, std::string_view bytes) {
  ssize_t n;
  for (;;) {
    n = ::write(fd, bytes.data(), bytes.size());
    if (n >= 0 || errno != EINTR) break;
    // The caller's descriptor may block (a pipe nobody empties): a signal
    // that ends the run ends the wait too.
    check_signal();
  }
  return n == static_cast<ssize_t>(bytes.size());
}

// O_APPEND puts every write at the end as one step, so lines written by
// several launchers at once never interleave. The log is only ever tried,
// never waited for: O_NONBLOCK keeps the open of a FIFO without a reader
// from waiting for one (it fails, ENXIO) and a write to a full pipe or to a
// terminal held by flow control from waiting for room (it fails, EAGAIN).
// Either is a log line lost, and nothing else changes.
bool PosixPlatform::append_to_file(const std::string& path, std::string_view bytes) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  ssize_t n;
  do {
    n = ::write(fd, bytes.data(), bytes.size());
  } while (n < 0 && errno == EINTR);
  const bool ok = n == static_cast<ssize_t>(bytes.size());
  return ::close(fd) == 0 && ok;
}

}  // namespace platform

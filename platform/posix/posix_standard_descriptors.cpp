#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "platform/standard_descriptors.h"

namespace platform {

int fill_closed_standard_descriptors() {
  int filled = 0;
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lowest free descriptor is this one, the ones below it being open.
    const int null = ::open("/dev/null", O_RDWR | O_NOCTTY);
    if (null < 0) return -1;
    if (null != fd) {
      const bool moved = ::dup2(null, fd) == fd;
      ::close(null);
      if (!moved) return -1;
    }
    filled |= 1 << fd;
  }
  return filled;
}

}  // namespace platform

#include "digest/digest.h"
#include "platform/standard_descriptors.h"

#if defined(__unix__) || defined(__APPLE__)
#include <signal.h>
#endif

int main(int argc, char** argv) {
  if (platform::fill_closed_standard_descriptors() < 0) return 2;
#if defined(__unix__) || defined(__APPLE__)
  // A reader that went away or a file-size limit would otherwise end the
  // program unseen; ignored, the write fails and the digest says so (exit 2).
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
#endif
  platform::StdoutConsole out;
  platform::StdoutConsole err(stderr);
  return digest::run_tobrin(argc, argv, platform::read_local_time(), out, err);
}

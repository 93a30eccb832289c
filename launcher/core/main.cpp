#include "launcher/core/run.h"
#include "platform/memory_platform.h"

// Until the terminal platform exists the launcher runs on an off-screen one;
// its messages still go to standard output.
namespace {
class OffscreenPlatform : public platform::MemoryPlatform {
 public:
  platform::ConsoleOut& console() override { return stdout_; }
  platform::LocalTime local_time() override { return platform::read_local_time(); }
  platform::StdoutConsole stdout_;
};
}  // namespace

int main(int argc, char** argv) {
  OffscreenPlatform p;
  return karvel::run_karvel(argc, argv, p);
}

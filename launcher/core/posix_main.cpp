#include "launcher/core/posix_main.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <optional>
#include <string>

#include "launcher/core/run.h"
#include "launcher/core/user_environment.h"
#include "platform/posix/posix_platform.h"
#include "platform/standard_descriptors.h"

namespace karvel {

namespace {

std::optional<std::string> variable(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::optional<std::string>(v) : std::nullopt;
}

}  // namespace

// The program's one way out: whatever ends the run, the terminal is restored
// here, and a signal ends the program by that signal.
int posix_main(int argc, char** argv, const MakePosixPlatform& make_platform, platform::WriteFunction state_file_write) {
  const int filled = platform::fill_closed_standard_descriptors();
  if (filled < 0) return 255;
  int code = 255;
  int ending_signal = 0;
  {
    const std::unique_ptr<platform::PosixPlatform> made = make_platform();
    platform::PosixPlatform& p = *made;
    p.set_closed_at_start(filled);
    try {
      code = run_karvel(argc, argv, p, state_file_write, read_user_environment(variable));
    } catch (const platform::RunEnded& ended) {
      p.restore();
      ending_signal = ended.cause;
      if (!ended.cause) p.console().text(std::string(ended.what()) + "\n");
    } catch (const std::exception& failed) {
      // Memory refused, or another failure no caller expects: the frame
      // half drawn is dropped and the terminal set back as it was found.
      p.restore_dropping_frame();
      const bool memory = dynamic_cast<const std::bad_alloc*>(&failed) != nullptr;
      std::fprintf(stderr, "karvel: %s\n", memory ? "out of memory" : failed.what());
      code = 255;
    }
    p.restore();
    p.console().flush();
  }
  if (ending_signal) {
    std::signal(ending_signal, SIG_DFL);
    std::raise(ending_signal);
  }
  return code;
}

}  // namespace karvel

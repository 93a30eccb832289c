#include <cstdlib>
#include <optional>
#include <string>

#include "launcher/core/run.h"
#include "platform/windows/windows_console_control.h"
#include "platform/windows/windows_platform.h"

// A test build notes what it did there; the real one nowhere.
#ifndef KARVEL_TEST_RECORD_DIR
#define KARVEL_TEST_RECORD_DIR ""
#endif

namespace {

// What the user's environment asks of the launcher, read here once.
karvel::UserEnvironment read_user_environment() {
  auto value = [](const char* name) -> std::optional<std::string> {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  };
  auto set_and_not_empty = [](const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
  };
  karvel::UserEnvironment env;
  const char* plain = std::getenv("KARVEL_PLAIN");
  env.plain = set_and_not_empty("ACCESSIBLE") || (plain && std::string(plain) == "1");
  env.result_fd = value("KARVEL_RESULT_FD");
  env.log_path = value("KARVEL_LOG");
  env.colors = value("KARVEL_COLORS");
  env.no_color = set_and_not_empty("NO_COLOR");
  return env;
}

}  // namespace

// The program's one way out on Windows: whatever ends the run, the console
// is restored here; Ctrl-Break or a closing console then ends the process
// as an unhandled Ctrl-Break would.
int main(int argc, char** argv) {
  int code = 255;
  bool ended_by_console = false;
  {
    platform::WindowsPlatform p(KARVEL_TEST_RECORD_DIR);
    try {
      code = karvel::run_karvel(argc, argv, p, nullptr, read_user_environment());
    } catch (const platform::ConsoleGone& gone) {
      p.restore();
      ended_by_console = gone.event != 0;
      if (!ended_by_console) p.console().text(std::string(gone.what()) + "\n");
    }
    p.restore();
    p.console().flush();
  }
  if (ended_by_console) platform::end_by_console_control();
  return code;
}

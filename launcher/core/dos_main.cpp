// The launcher's entry on DOS: the names DOS hands over made usable, the
// user's environment (the block at PSP:2Ch, read by the runtime's getenv),
// the DOS platform, the run, the exit code. Every other way out (a processor
// exception, memory that cannot be had) restores the same things in the
// start-up code's undo steps.
#include <cstdlib>
#include <optional>
#include <string>

#include "launcher/core/run.h"
#include "launcher/core/user_environment.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_platform.h"

namespace {

std::optional<std::string> variable(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::optional<std::string>(v) : std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  // KARVEL --check MENU.BAT [STATE.TXT]: the files named as for a run, but
  // nothing recovered, since a check writes no file.
  const bool check = argc >= 2 && std::string(argv[1]) == "--check";
  const int menu_arg = check ? 2 : 1;
  std::string menu_file;
  if (argc > menu_arg) {
    menu_file = platform::menu_file_name(argv[menu_arg]);
    argv[menu_arg] = menu_file.data();
  }
  if (!check && argc >= 3) platform::recover_state_file(argv[2]);
  const karvel::UserEnvironment environment = karvel::read_user_environment(variable);
  int code = 255;
  {
    platform::DosPlatform p;
    code = karvel::run_karvel(argc, argv, p, nullptr, environment);
    p.restore();
    p.console().flush();
  }
  return code;
}

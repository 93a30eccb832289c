// The launcher's entry on DOS: the names DOS hands over made usable, the
// DOS platform, the run, the exit code. Every other way out (a processor
// exception, memory that cannot be had) restores the same things in the
// start-up code's undo steps.
#include <string>

#include "launcher/core/run.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_platform.h"

int main(int argc, char** argv) {
  std::string menu_file;
  if (argc >= 2) {
    menu_file = platform::menu_file_name(argv[1]);
    argv[1] = menu_file.data();
  }
  if (argc >= 3) platform::recover_state_file(argv[2]);
  int code = 255;
  {
    platform::DosPlatform p;
    code = karvel::run_karvel(argc, argv, p);
    p.restore();
    p.console().flush();
  }
  return code;
}

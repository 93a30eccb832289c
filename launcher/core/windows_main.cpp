#include <string>

#include "launcher/core/run.h"
#include "platform/windows/windows_console_control.h"
#include "platform/windows/windows_platform.h"

// A test build notes what it did there; the real one nowhere.
#ifndef KARVEL_TEST_RECORD_DIR
#define KARVEL_TEST_RECORD_DIR ""
#endif

// The program's one way out on Windows: whatever ends the run, the console
// is restored here; Ctrl-Break or a closing console then ends the process
// as an unhandled Ctrl-Break would.
int main(int argc, char** argv) {
  int code = 255;
  bool ended_by_console = false;
  {
    platform::WindowsPlatform p(KARVEL_TEST_RECORD_DIR);
    try {
      code = karvel::run_karvel(argc, argv, p);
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

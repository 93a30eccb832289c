#include <csignal>
#include <cstdio>
#include <string>

#include "launcher/core/run.h"
#include "platform/posix_platform.h"

#ifndef KARVEL_WAKEALARM_PATH
#define KARVEL_WAKEALARM_PATH "/sys/class/rtc/rtc0/wakealarm"
#endif

// The program's one way out: whatever ends the run, the terminal is restored
// here, and a signal ends the program by that signal.
int main(int argc, char** argv) {
  int code = 255;
  int ending_signal = 0;
  {
    platform::PosixPlatform p(KARVEL_WAKEALARM_PATH);
    try {
      code = karvel::run_karvel(argc, argv, p);
    } catch (const platform::TerminalGone& gone) {
      p.restore();
      ending_signal = gone.signal;
      if (!gone.signal) p.console().text(std::string(gone.what()) + "\n");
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

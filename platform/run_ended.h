// How a platform ends a run that cannot go on: the terminal or console is
// missing or went away, or a signal or a console event asks the program to
// end. Thrown from the platform's screen and key services, caught by the
// program's entry once the screen is given back. A build without exceptions
// (DOS) has no such way out and never throws it.
#pragma once
#include <stdexcept>

namespace platform {

struct RunEnded : std::runtime_error {
  RunEnded(int cause, const char* why) : std::runtime_error(why), cause(cause) {}
  // 0: no terminal or console, or it went away (what() says which);
  // otherwise what ends the program once the screen is given back: the
  // signal (POSIX) or the console control event (Windows).
  int cause;
};

}  // namespace platform

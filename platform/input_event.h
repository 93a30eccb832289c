// Input that is not a key byte, in a form every platform can produce: the
// terminal's mouse reports and size changes, a console's mouse and buffer
// events.
#pragma once
#include <cstdint>

namespace platform {

struct InputEvent {
  enum class Kind : uint8_t {
    kNone,
    kScreenChanged,  // resized or resumed: the size is to be read and the whole screen painted again
    kClick,          // the left button pressed on a cell
    kWheelUp,
    kWheelDown,
    kSuspend,        // the user asks to stop the program for now (Ctrl-Z); never reaches the launcher
  };
  Kind kind = Kind::kNone;
  int col = 0, row = 0;  // the cell of a mouse event, from 0 at the top left
};

}  // namespace platform

// Console mouse events as the terminal's mouse reports reach the launcher: a
// press of the left button is a click on its cell, the wheel a step up or
// down; moves, releases and the other buttons answer nothing.
#pragma once
#include <cstdint>

#include "platform/input_event.h"

namespace platform {

// The parts of a console mouse event that decide the event.
struct ConsoleMouse {
  int col = 0, row = 0;       // the cell in the window, from 0 at the top left
  uint32_t buttons = 0;       // dwButtonState: the buttons held, the wheel's turn in the high word
  uint32_t flags = 0;         // dwEventFlags: moved, double click, wheel
};

class ConsoleMouseTranslator {
 public:
  // The event the console's report makes, or kNone.
  InputEvent translate(const ConsoleMouse& m);

 private:
  bool left_held_ = false;  // a press is a click once, however long it is held
};

}  // namespace platform

/*
 * Turns each console mouse report into at most one click or wheel step, remembering between calls
 * whether the left button was held.
 */
#include "platform/windows/windows_mouse.h"

#include <windows.h>

namespace platform {

InputEvent ConsoleMouseTranslator::translate(const ConsoleMouse& m) {
  using Kind = InputEvent::Kind;
  if (m.flags & (MOUSE_WHEELED | MOUSE_HWHEELED)) {
    if (m.flags & MOUSE_HWHEELED) return {};
    const auto turn = static_cast<int16_t>(HIWORD(m.buttons));
    if (turn == 0) return {};
    return {turn > 0 ? Kind::kWheelUp : Kind::kWheelDown, m.col, m.row};
  }
  const bool left = (m.buttons & FROM_LEFT_1ST_BUTTON_PRESSED) != 0;
  const bool pressed = left && (!left_held_ || (m.flags & DOUBLE_CLICK));
  // Stored before the return for moves, so a press first seen during a move does not become a
  // click later.
  left_held_ = left;
  if (!pressed || (m.flags & MOUSE_MOVED)) return {};
  return {Kind::kClick, m.col, m.row};
}

}  // namespace platform

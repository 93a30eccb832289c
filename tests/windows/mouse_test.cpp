// Console mouse reports to the launcher's events.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/windows/windows_mouse.h"

namespace {

using Kind = platform::InputEvent::Kind;

// Plays console mouse reports through one ConsoleMouseTranslator and checks the event that comes
// out of each. The order of the steps matters, since a report tells which buttons are down and not
// which one changed. wheel puts the signed turn into the high 16 bits of the button state, where
// the console keeps it: -120 becomes 0xff880000.
constexpr uint32_t wheel(int16_t turn) { return static_cast<uint32_t>(static_cast<uint16_t>(turn)) << 16; }

}  // namespace

TEST(ConsoleMouse, APressOfTheLeftButtonIsOneClickOnItsCell) {
  // Flags of 0 cover both a press and a release, and only the button bits tell them apart. The
  // second press of a double click carries DOUBLE_CLICK instead and must still count as a click.
  struct Step {
    const char* what;
    platform::ConsoleMouse report;
    Kind kind;
  } steps[] = {
      {"left pressed", {5, 3, FROM_LEFT_1ST_BUTTON_PRESSED, 0}, Kind::kClick},
      {"moved while held", {6, 3, FROM_LEFT_1ST_BUTTON_PRESSED, MOUSE_MOVED}, Kind::kNone},
      {"released", {6, 3, 0, 0}, Kind::kNone},
      {"moved with no button", {7, 4, 0, MOUSE_MOVED}, Kind::kNone},
      {"right pressed", {7, 4, RIGHTMOST_BUTTON_PRESSED, 0}, Kind::kNone},
      {"right released", {7, 4, 0, 0}, Kind::kNone},
      {"pressed again", {2, 8, FROM_LEFT_1ST_BUTTON_PRESSED, 0}, Kind::kClick},
      {"released again", {2, 8, 0, 0}, Kind::kNone},
      {"the second press of a double click", {2, 8, FROM_LEFT_1ST_BUTTON_PRESSED, DOUBLE_CLICK}, Kind::kClick},
      {"released a third time", {2, 8, 0, 0}, Kind::kNone},
      {"the wheel away from the user", {9, 9, wheel(120), MOUSE_WHEELED}, Kind::kWheelUp},
      {"the wheel towards the user", {9, 9, wheel(-120), MOUSE_WHEELED}, Kind::kWheelDown},
      {"a sideways wheel", {9, 9, wheel(120), MOUSE_HWHEELED}, Kind::kNone},
  };
  platform::ConsoleMouseTranslator mouse;
  for (const auto& s : steps) {
    platform::InputEvent e = mouse.translate(s.report);
    EXPECT_EQ(e.kind, s.kind) << s.what;
    // An event of kind kNone has no position worth comparing.
    if (s.kind == Kind::kNone) continue;
    EXPECT_EQ(e.col, s.report.col) << s.what;
    EXPECT_EQ(e.row, s.report.row) << s.what;
  }
}

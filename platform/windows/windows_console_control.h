// Ctrl-Break and the end of the console session (window closed, log-off,
// shut-down) as the key loop sees them: the handler only records the event
// and wakes the loop, which winds the run up and ends.
#pragma once
#include <cstdint>

namespace platform {

// Installs the handler once. Ctrl-C arrives as a key event while the menu's
// input mode is on; where it still comes as an event (wine raises it from
// its terminal's own interrupt key), the key loop takes it as the key.
void install_console_control();
// True once for each Ctrl-C event since the last call.
bool take_console_ctrl_c();
// A handle to wait on beside the console input; signalled when an event came.
void* console_control_event();
// 0, or the CTRL_*_EVENT that asks the run to end.
uint32_t pending_console_control();
// The console is restored: ends the process the way an unhandled Ctrl-Break
// does (exit code STATUS_CONTROL_C_EXIT), so a caller never takes it for a
// choice.
[[noreturn]] void end_by_console_control();

}  // namespace platform

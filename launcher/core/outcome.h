// The run's result beside its exit code: a line on the caller's descriptor
// (KARVEL_RESULT_FD) and a line appended to a log (KARVEL_LOG).
#pragma once
#include "launcher/state/context.h"

namespace karvel {

// How a choice was made, as the result line names it.
inline constexpr char kByKey[] = "key";  // Enter, or the arrow that opens
inline constexpr char kByHotkey[] = "hotkey";
inline constexpr char kByAccelerator[] = "accelerator";
inline constexpr char kByMouse[] = "mouse";
inline constexpr char kByTimer[] = "timer";
inline constexpr char kByTimerLate[] = "timer-late";  // its minute passed while nobody looked
inline constexpr char kByTyping[] = "typed";  // a line typed in the plain mode

// The decision result was a choice, made so; the item is the one chosen
// last (the timer's, on time or late: the first item with next_start_item's id).
void note_choice(Launcher& k, int result, const char* how);
// The run ends with code: on a choice the result line, and in any case
// the log line. A failed write changes nothing.
void report_outcome(Launcher& k, int code);
// The run ends by a signal or a lost terminal: the log line says so.
void report_interrupted(Launcher& k);

}  // namespace karvel

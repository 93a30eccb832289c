// The wake-up alarm: asks the real-time clock to resume the machine in time.
#pragma once
#include <cstdint>

#include "launcher/state/context.h"

namespace karvel {

inline uint8_t packed_bcd(int value) { return static_cast<uint8_t>((value / 10) * 16 + value % 10); }

// Hour, minute and second 0 as packed BCD; the answer is not looked at.
void set_wakeup_alarm(Launcher& k, int hour, int minute);

}  // namespace karvel

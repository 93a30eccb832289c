/*
 * Sets the wake-up alarm in packed BCD: 23:45 becomes 0x23, 0x45, 0x00.
 */
#include "launcher/timers/alarm.h"

namespace karvel {

void set_wakeup_alarm(Launcher& k, int hour, int minute) {
  k.platform.set_wake_alarm(packed_bcd(hour), packed_bcd(minute), packed_bcd(0));
}

}  // namespace karvel

// The local date and time as DOS keeps them (INT 21h 2Ah and 2Ch).
#include "platform/dos/dos_clock.h"
#include "platform/dos/dos_services.h"

namespace platform {

LocalTime read_local_time() {
  dos::Regs r;
  r.eax = 0x2a00;
  dos::Regs d = dos::call(0x21, r);
  r.eax = 0x2c00;
  dos::Regs t = dos::call(0x21, r);
  // A date read just before midnight and a time just after it would make a
  // day's first second the day before's: read the date again.
  if (((t.ecx >> 8) & 0xff) == 0 && (t.ecx & 0xff) == 0) {
    r.eax = 0x2a00;
    d = dos::call(0x21, r);
  }
  return dos_local_time(static_cast<int>(d.ecx & 0xffff), static_cast<int>((d.edx >> 8) & 0xff),
                        static_cast<int>(d.edx & 0xff), static_cast<int>((t.ecx >> 8) & 0xff),
                        static_cast<int>(t.ecx & 0xff), static_cast<int>((t.edx >> 8) & 0xff),
                        static_cast<int>(t.edx & 0xff));
}

}  // namespace platform

#include "launcher/screen/clock.h"

#include <cstdio>

#include "launcher/screen/screen.h"

namespace karvel {

void draw_clock(Launcher& k, const platform::LocalTime& t) {
  if (!k.settings.currenttimedisp) return;
  char text[48];
  std::snprintf(text, sizeof text, "%2d/%02d %2d:%02d:%02d\n", t.month, t.day, t.hour, t.minute, t.second);
  put_attr_text(k, k.screen.screen_cols - 15, 0, text, k.settings.attr_time);
}

}  // namespace karvel

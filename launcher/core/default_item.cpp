#include "launcher/core/default_item.h"

#include "launcher/screen/menu_window.h"

namespace karvel {

void highlight_default_line(Launcher& k) {
  int line = 0, chosen = -1;
  int32_t latest = 0;
  for (int i = 0; i < k.table.item_count; ++i) {
    const MenuItem& item = k.table.items[static_cast<size_t>(i)];
    if (item.menu_no != k.screen.current_menu) continue;
    if (item.id != 0 && item.default_set > latest) {
      latest = item.default_set;
      chosen = line;
    }
    ++line;
  }
  if (chosen < 0) return;
  k.screen.cursor_line = static_cast<int16_t>(chosen);
  show_line_in_view(k, chosen);
  draw_item_bar(k, chosen, k.settings.attr_cursor);
}

}  // namespace karvel

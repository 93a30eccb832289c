#include "launcher/core/exit_prompt.h"

#include <cstring>

#include "launcher/core/key_loop.h"
#include "launcher/state/texts.h"
#include "launcher/screen/info_box.h"
#include "launcher/screen/menu_window.h"
#include "launcher/screen/wallpaper.h"

namespace karvel {

int exit_prompt(Launcher& k) {
  // 1. The prompt is an item of its own menu, in the spare record.
  MenuItem& prompt = k.table.items[static_cast<size_t>(k.table.item_count)];
  prompt = MenuItem{};
  prompt.caption = texts::kExitPrompt;
  prompt.id = kPromptMenu;
  prompt.menu_no = kPromptMenu;
  ++k.table.item_count;
  // 2.-4. Near the middle of the screen for both opening directions.
  const int length = static_cast<int>(std::strlen(texts::kExitPrompt));
  const int cols = k.screen.screen_cols;
  int x = k.screen.opens_right ? (cols - length) / 2 : (cols + length) / 2;
  int y = k.screen.screen_rows / 2;
  if (!draw_menu_window(k, kPromptMenu, x, y)) {
    --k.table.item_count;
    return kRunFailed;
  }
  // 5. An extended key answers no, both of its bytes read.
  show_waiting_cursor(k);  // on the prompt's line
  uint8_t answer = k.platform.read_key_byte();
  if (answer == 0) k.platform.read_key_byte();
  // 6. Yes: the window stays on the screen as the run ends.
  if (answer == 'y' || answer == 'Y') {
    --k.table.item_count;
    return 0;
  }
  // 7. No: back to the top menu, nothing highlighted. The prompt's own
  // rectangle first, since the whole-screen painting leaves the columns
  // that leftspace= keeps alone; then the whole screen, as Escape to the
  // top does, so that the submenus of a Ctrl-C do not stay standing. A
  // wallpaper command paints everything at once: it runs once.
  if (k.settings.wallpaper.empty()) {
    const MenuWindow w = k.screen.window;
    repaint_wallpaper_rect(k, w.left, w.top, w.height, w.width);
  }
  paint_wallpaper(k);
  --k.table.item_count;
  draw_info_box(k);
  k.screen.current_menu = 0;
  Origin o = submenu_origin(k, 0);
  if (!draw_menu_window(k, 0, o.x, o.y)) return kRunFailed;
  return kNoDecision;
}

}  // namespace karvel

#include "launcher/core/exit_prompt.h"

#include <cstring>

#include "launcher/core/key_loop.h"
#include "launcher/core/repaint.h"
#include "launcher/state/texts.h"
#include "launcher/screen/info_box.h"
#include "launcher/screen/menu_window.h"
#include "launcher/screen/wallpaper.h"

namespace karvel {

namespace {

// The prompt's window near the middle of the screen for both opening directions.
bool draw_prompt(Launcher& k) {
  const int length = static_cast<int>(std::strlen(texts::kExitPrompt));
  const int cols = k.screen.screen_cols;
  int x = k.screen.opens_right ? (cols - length) / 2 : (cols + length) / 2;
  int y = k.screen.screen_rows / 2;
  return open_menu_window(k, kPromptMenu, x, y);
}

// The screen laid out again under the prompt (a new size, Ctrl-L): the
// menus as they stood when it was asked, the prompt on top.
bool lay_out_under_prompt(Launcher& k, int bar) {
  k.screen.cursor_line = static_cast<int16_t>(bar);
  repaint_screen(k);
  return draw_prompt(k);
}

// The answer's first byte; an extended key answers no, both of its bytes
// read. Until it comes, a new size or Ctrl-L lays the screen out again and
// the mouse answers nothing. 0 when the run must end.
uint8_t read_answer(Launcher& k, int bar) {
  for (;;) {
    show_waiting_cursor(k);  // on the prompt's line
    k.platform.flush_screen();
    const platform::InputEvent e = k.platform.take_event();
    const bool new_size = e.kind == platform::InputEvent::Kind::kScreenChanged;
    if (e.kind != platform::InputEvent::Kind::kNone && !new_size) continue;
    if (!new_size && !k.platform.key_waiting()) {
      k.platform.wait_for_key(1000);
      continue;
    }
    const uint8_t answer = new_size ? static_cast<uint8_t>(kCtrlL) : k.platform.read_key_byte();
    if (answer == 0) {
      k.platform.read_key_byte();
      return 'n';
    }
    if (answer != kCtrlL) return answer;
    if (!lay_out_under_prompt(k, bar)) return 0;
  }
}

}  // namespace

int exit_prompt(Launcher& k) {
  // The prompt is an item of its own menu, in the spare record.
  MenuItem& prompt = k.table.items[static_cast<size_t>(k.table.item_count)];
  prompt = MenuItem{};
  prompt.caption = texts::kExitPrompt;
  prompt.id = kPromptMenu;
  prompt.menu_no = kPromptMenu;
  ++k.table.item_count;
  const int bar = k.screen.cursor_line;
  if (!draw_prompt(k)) {
    --k.table.item_count;
    return kRunFailed;
  }
  const uint8_t answer = read_answer(k, bar);
  if (k.fatal) {
    --k.table.item_count;
    return kRunFailed;
  }
  // Yes: the window stays on the screen as the run ends.
  if (answer == 'y' || answer == 'Y') {
    --k.table.item_count;
    return 0;
  }
  // No: back to the top menu, nothing highlighted. The prompt's own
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
  k.screen.view_first.clear();
  Origin o = submenu_origin(k, 0);
  if (!open_menu_window(k, 0, o.x, o.y)) return kRunFailed;
  return kNoDecision;
}

}  // namespace karvel

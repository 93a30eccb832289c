// Any information file and any wallpaper= value: loading, preparing and
// drawing them never crash, hang or write outside the screen.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "launcher/screen/info_box.h"
#include "launcher/screen/menu_window.h"
#include "launcher/screen/wallpaper.h"
#include "platform/memory/memory_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = [] {
    char name[] = "/tmp/fuzz_info_XXXXXX";
    int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    return std::string(name);
  }();
  if (size < 3) return 0;
  // Screen size, top menu column and caption length come from the first bytes.
  int cols = 1 + data[0] % 127, rows = 1 + data[1] % 60, caption = data[2] % 100;
  data += 3;
  size -= 3;
  size_t split = size / 2;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, split, f);
  std::fclose(f);

  platform::MemoryPlatform p(cols, rows);
  karvel::Launcher k(p);
  k.screen.screen_cols = static_cast<int16_t>(cols);
  k.screen.screen_rows = static_cast<int16_t>(rows);
  k.table.item_count = 1;
  k.table.items[0].caption.assign(static_cast<size_t>(caption), 'c');
  k.table.items[0].id = 1;
  k.settings.wallpaper.assign(reinterpret_cast<const char*>(data + split), size - split);
  karvel::prepare_wallpaper(k);
  karvel::compute_opening_directions(k);
  karvel::paint_wallpaper(k);
  if (!karvel::draw_menu_window(k, 0, caption / 2, 0)) return 0;
  karvel::load_info_text(k, path);
  karvel::draw_info_box(k);
  const karvel::MenuWindow& w = k.screen.window;
  karvel::repaint_wallpaper_rect(k, w.left, w.top, w.height, w.width);
  return 0;
}

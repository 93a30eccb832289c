#include "launcher/core/run.h"

#include <string>

#include "launcher/core/key_compare.h"
#include "launcher/core/menu_file.h"
#include "launcher/core/texts.h"

namespace karvel {

namespace {

constexpr int kFailure = 255;
constexpr int16_t kMaxColumns = 127;

bool wants_usage(int argc, const char* const* argv) {
  if (argc < 2) return true;
  return argc == 2 && (same_any_case(argv[1], "-?") || same_any_case(argv[1], "/?"));
}

void show_usage(platform::ConsoleOut& out) {
  out.text(texts::kBanner);
  out.text("\n");
  out.text(texts::kAskForFile);
}

void report_file_error(platform::ConsoleOut& out, const char* path) {
  out.raw(path);
  out.text(texts::kFileError);
}

}  // namespace

int run_karvel(int argc, const char* const* argv, platform::Platform& platform) {
  platform::ConsoleOut& out = platform.console();
  // 1. Usage.
  if (wants_usage(argc, argv)) {
    show_usage(out);
    out.flush();
    return kFailure;
  }
  Launcher k(platform);
  // 2. Screen size, before any file, so that max= works on the capped values.
  platform.get_screen_size(k.screen.screen_cols, k.screen.screen_rows);
  if (k.screen.screen_cols > kMaxColumns) k.screen.screen_cols = kMaxColumns;
  // 3. Menu definition file.
  if (read_menu_file(k, argv[1], kMenuDefinition) != kReadOk) {
    report_file_error(out, argv[1]);
    out.flush();
    return kFailure;
  }
  // 4. Timer state file.
  if (argc >= 3 && read_menu_file(k, argv[2], kTimerState) != kReadOk) {
    report_file_error(out, argv[2]);
    out.flush();
    return kFailure;
  }
  out.flush();
  return 0;
}

}  // namespace karvel

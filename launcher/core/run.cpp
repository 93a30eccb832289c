#include "launcher/core/run.h"

#include <string>
#include <string_view>

#include "launcher/state/keyword_compare.h"
#include "launcher/core/check.h"
#include "launcher/core/default_item.h"
#include "launcher/core/key_loop.h"
#include "launcher/core/menu_file.h"
#include "launcher/core/outcome.h"
#include "launcher/core/plain_mode.h"
#include "launcher/core/user_environment.h"
#include "launcher/state/texts.h"
#include "launcher/screen/info_box.h"
#include "launcher/screen/menu_window.h"
#include "launcher/screen/screen.h"
#include "launcher/screen/wallpaper.h"
#include "launcher/timers/alarm.h"
#include "launcher/timers/schedule.h"
#include "launcher/timers/write_back.h"
#include "platform/grapheme.h"

namespace karvel {

namespace {

constexpr int kFailure = 255;

bool wants_usage(int argc, const char* const* argv) {
  if (argc < 2) return true;
  return argc == 2 && (same_any_case(argv[1], "-?") || same_any_case(argv[1], "/?"));
}

// --help and --version answer only as the whole command line, so that any
// other argument stays a file name.
bool shows_information(int argc, const char* const* argv, platform::ConsoleOut& out, const UserEnvironment& env) {
  if (argc != 2) return false;
  const std::string_view option = argv[1];
  if (option == "--help") {
    out.text(help_text(env.japanese));
  } else if (option == "--version") {
    out.text("karvel " KARVEL_VERSION "\n");
    out.text(texts::kBanner);
    // What a UTF-8 file's characters are cut and measured by, where the build has it.
    if (const char* unicode = platform::unicode_version()) out.text(std::string("Unicode ") + unicode + "\n");
  } else {
    return false;
  }
  out.flush();
  return true;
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

// No screen at all: the write-back once, before the first answer is read,
// then the menu as lines.
int answer_in_plain_lines(Launcher& k, const char* state_path) {
  if (state_path) write_back_state_file(k, state_path);
  return run_plain_menu(k);
}

// Everything from the first drawing to the decision, once both files are read.
int show_menu_and_decide(Launcher& k, const char* state_path) {
  // The opening directions and the wallpaper, from the final settings of both files.
  compute_opening_directions(k);
  prepare_wallpaper(k);
  // The minute the run starts in, which a start time of that minute never takes.
  platform::LocalTime now = k.platform.local_time();
  k.start_minute = static_cast<int16_t>(now.hour * 60 + now.minute);
  k.start_day = static_cast<int16_t>(now.day);
  k.last_look = clock_look(now);
  // The wake-up alarm, before anything is drawn.
  if (k.schedule.next_start_hour != -1) set_wakeup_alarm(k, k.schedule.next_start_hour, k.schedule.next_start_minute);
  if (k.environment.plain) return answer_in_plain_lines(k, state_path);
  // The background; without one, the next start time shows all the same.
  paint_background(k);
  // The cursor stays here for the rest of the run.
  set_cursor(k, 0, k.screen.screen_rows - 2);
  // The top menu.
  if (!open_menu_window(k, k.screen.current_menu, k.settings.locate_col, k.settings.locate_row)) return kRunFailed;
  highlight_default_line(k);
  // The information box.
  if (!k.settings.info.empty()) load_info_text(k, k.settings.info, k.settings.info_form);
  // The files needed no answer on ambiguous widths, the information text does.
  if (!k.settings.info.empty() && k.clusters.kept_ambiguous() && k.platform.settle_ambiguous_width(k.clusters))
    load_info_text(k, k.settings.info, k.settings.info_form);
  draw_info_box(k);
  // Keys typed before the menu appeared have no effect. The menu is sent
  // only now, so that a key typed once it can be seen is never dropped, also
  // while the write-back below runs.
  k.platform.drop_typed_keys();
  show_waiting_cursor(k);
  k.platform.flush_screen();
  // The state file's write-back, once, before the first key is read.
  if (state_path) write_back_state_file(k, state_path);
  // The key loop, until a decision.
  return run_key_loop(k);
}

// A run that a signal or a lost terminal ends still leaves its log line.
struct LogOnUnwind {
  Launcher& k;
  ~LogOnUnwind() {
#if __cpp_exceptions
    // Unwinding from refused memory, the line may not be made: a second
    // exception here would end the program with the terminal still raw.
    try {
      report_interrupted(k);
    } catch (...) {
    }
#else
    report_interrupted(k);  // the DOS build: nothing unwinds
#endif
  }
};

// The codes the platform was handed end with the run's context.
struct CodesGiveBack {
  Launcher& k;
  ~CodesGiveBack() { k.platform.forget_cluster_codes(); }
};

// Both files read again, from a fresh context: the terminal's answer on the
// width of ambiguous characters came after they were read once (see
// show_menu_and_decide).
constexpr int kReadAgain = -1;

int read_files_and_decide(Launcher& k, int argc, const char* const* argv, bool may_read_again) {
  platform::ConsoleOut& out = k.platform.console();
  // The screen size, before any file, so that max= works on the capped values.
  get_screen_size(k, k.screen.screen_cols, k.screen.screen_rows);
  if (k.screen.screen_cols > kMaxColumns) k.screen.screen_cols = kMaxColumns;
  if (k.screen.screen_rows > kMaxRows) k.screen.screen_rows = kMaxRows;
  k.platform.use_cluster_codes(k.clusters);
  // The menu definition file.
  if (read_menu_file(k, argv[1], kMenuDefinition) != kReadOk) {
    report_file_error(out, argv[1]);
    out.flush();
    say_where_reading_stopped(k, argv[1]);
    return kFailure;
  }
  // The timer state file.
  if (argc >= 3 && read_menu_file(k, argv[2], kTimerState) != kReadOk) {
    report_file_error(out, argv[2]);
    out.flush();
    say_where_reading_stopped(k, argv[2]);
    return kFailure;
  }
  // Before any message of the run's, so that a second reading says nothing twice.
  if (may_read_again && !k.environment.plain && k.clusters.kept_ambiguous() &&
      k.platform.settle_ambiguous_width(k.clusters))
    return kReadAgain;
  // A menu definition file named as the state file too (the script as its
  // own state file, an easy slip) would lose the menu in the rewrite.
  const char* state_path = argc >= 3 ? argv[2] : nullptr;
  if (state_path && k.store.change_flag &&
      (k.store.holds_menu_marker || platform::same_file(argv[1], state_path))) {
    out.text(texts::kStateFileIsMenu);
    state_path = nullptr;
  }
  if (state_path && k.store.change_flag && platform::through_planted_link(state_path)) {
    out.text(texts::kStateFileIsPlantedLink);
    state_path = nullptr;
  }
  apply_user_colors(k);
  out.flush();
  return show_menu_and_decide(k, state_path);
}

}  // namespace

int run_karvel(int argc, const char* const* argv, platform::Platform& platform,
               platform::WriteFunction state_file_write, const UserEnvironment& environment) {
  platform::ConsoleOut& out = platform.console();
  if (shows_information(argc, argv, out, environment)) return 0;
  // A second way to ask, for the menu's author: as the first argument only,
  // so that any other stays a file name.
  if (argc >= 2 && std::string_view(argv[1]) == "--check") return run_check(argc, argv, platform, environment);
  // Without a menu file, or with -? or /?, how to call it.
  if (wants_usage(argc, argv)) {
    show_usage(out);
    out.flush();
    return kFailure;
  }
  for (bool may_read_again = true;; may_read_again = false) {
    Launcher k(platform);
    k.state_file_write = state_file_write;
    if (!take_user_environment(k, environment)) return kFailure;
    LogOnUnwind log{k};
    CodesGiveBack give_back{k};
    const int code = read_files_and_decide(k, argc, argv, may_read_again);
    if (code == kReadAgain) {
      k.outcome.reported = true;  // the second reading's run has the log line
      continue;
    }
    report_outcome(k, code);
    return code;
  }
}

}  // namespace karvel

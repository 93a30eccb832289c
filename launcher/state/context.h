// The launcher's state for one run: plain structs with the design's names,
// held in one context that every operation takes by reference.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/state/id_slots.h"
#include "launcher/state/read_watch.h"
#include "platform/cluster_codes.h"
#include "platform/file_open.h"
#include "platform/file_replace.h"
#include "platform/input_file.h"
#include "platform/platform.h"

namespace karvel {

// One item or separator line of a menu.
struct MenuItem {
  std::string caption;    // the item's text as shown, at most 79 bytes; empty for a separator
  uint8_t hotkey = 0;     // byte after the caption's first '&', upper-cased; 0 for none
  int16_t accel_key = 0;  // accelerator key code (FF00 + scan code); 0 for none
  int16_t id = 0;         // >0 item number, <0 opens submenu -id, 0 separator
  int16_t menu_no = 0;    // the menu the item belongs to; -1 before the first header
  int16_t pos_x = 0;      // where its submenu's window is requested (column) ...
  int16_t pos_y = 0;      // ... and row; written each time the item's window is drawn
  int16_t check_mode = 0; // 0, 1 or 2 from CHECK=; 2 adds 1 to the exit code
  int32_t default_set = 0; // DEFAULT=on: when it was read (a count from 1); 0 when off
};

inline constexpr int kMaxItems = 256;

// The items in file order, and one spare record for the exit prompt.
struct ItemTable {
  std::array<MenuItem, kMaxItems + 1> items{};
  int16_t item_count = 0;  // items in use, 0-256
  int32_t defaults_read = 0;  // DEFAULT=on lines read so far: the last one set wins
};

// Settings, each named after its key, with its default.
struct Settings {
  int16_t locate_col = 0;       // locate= column of the top menu
  int16_t locate_row = 0;       // locate= row of the top menu
  bool leftspace = false;        // leftspace=: keep the columns left of the top menu
  bool currenttimedisp = false;  // currenttimedisp=: the clock on row 0
  bool shadow = false;           // shadow=: window shadows
  bool exitprompt = false;       // exitprompt=: ask before quitting
  bool escape2top = false;       // escape2top=: Escape returns to the top menu
  std::string info;             // info=: path of the information file, kept whole
  std::string wallpaper;        // wallpaper=: inline pattern or command line, kept whole
  // What the file that set info= and wallpaper= was written in, for the name or command its bytes make.
  platform::NameText info_form = platform::NameText::kShiftJis;
  platform::NameText wallpaper_form = platform::NameText::kShiftJis;
  int16_t attr_normal = 0x07;   // attr_normal=: frames, item lines
  int16_t attr_shadow = 0x70;   // attr_shadow=: window shadows
  int16_t attr_cursor = 0x70;   // attr_cursor=: the selection bar
  int16_t attr_infotxt = 0x06;  // attr_infotxt=: the information box
  int16_t attr_wall = 0x07;     // attr_wall=: the wallpaper pattern
  int16_t attr_time = 0x07;     // attr_time=: the clock and the Next Timer text
  int16_t countdown = 0;        // countdown=: seconds of warning before a start time; 0 off
};

// Item keys are numbered by their place in the one table of them
// (launcher/timers/item_keys.cpp), below this bound.
inline constexpr size_t kItemKeySlots = 8;

struct OverrideStore;
// Marks what a new line supersedes by walking the whole store: a test puts
// the walk the index replaced here, to compare the two.
using SupersedeWalk = void (*)(OverrideStore& store, bool item_line, int16_t id, std::string_view line);

// Lines of the timer state file kept for its write-back: NUL-ended entries
// back to back, then one empty entry.
struct OverrideStore {
  char* store_text = nullptr;  // null until the first line is stored, and after release
  size_t store_used = 0;       // bytes before the terminating empty entry
  size_t store_capacity = 0;   // allocated bytes; 512 at first, doubling
  bool store_failed = false;   // an allocation failed: the store is gone for this run
  bool change_flag = false;    // a "change" line asks for the write-back
  // Where the live entries of each key stand, so that storing a line never
  // walks the store: by the setting's number, their offsets (more than one
  // where a line could not be read whole and left the one before in force) ...
  std::vector<std::vector<size_t>> live_setting;
  // ... and by item id and item key's number: for each id's slot, the
  // offsets + 1 of its keys' live entries.
  IdSlots item_slots;
  std::vector<std::array<size_t, kItemKeySlots>> live_item;
  // The entries of item group_id that end at group_end (store_used then):
  // a kept line of that item stored right after them needs no group line.
  size_t group_end = 0;
  int16_t group_id = 0;
  bool group_open = false;
  platform::FileIdentity read_as;  // the state file as it was read: the rewrite replaces only that
  bool holds_menu_marker = false;  // the state file holds a ":KARVEL_INI" line: never rewritten
  std::string line_end = "\n";  // the state file's own line end, written back
  std::string byte_order_mark;  // a UTF-8 state file's mark, written back before its lines
  // Bytes ever appended: tells whether a line was stored, which store_used
  // cannot once a compaction has moved the entries.
  size_t store_appended = 0;
  size_t superseded_bytes = 0;  // of the entries marked since the last compaction
  // The allocator, so that a test can make growing fail.
  void* (*reallocate)(void*, size_t) = std::realloc;
  // A full store of this capacity or more first drops what the write-back
  // would leave out: where memory is plentiful a file of megabytes reads
  // without that walk, on DOS the store stays a few kilobytes over the lines
  // in force (0: from the start, SIZE_MAX: never; tests compare the two).
  size_t compact_from = platform::held_text_bound();
  SupersedeWalk walk = nullptr;  // null: the index decides
};

// Every minute of the day at which a start time was offered since the last
// timeroff, with the item offered there first: where a cancelled countdown
// finds the next one. One slot a minute, however many lines offer times.
struct OfferedTimes {
  std::array<bool, 1440> at{};     // a time was offered at this minute of the day
  std::array<int16_t, 1440> id{};  // the item of the first one
  void add(int32_t minute_of_day, int16_t item) {
    size_t m = static_cast<size_t>(minute_of_day);
    if (!at[m]) at[m] = true, id[m] = item;
  }
  void clear() { at.fill(false); }
};

// The one start time that comes next, and its item.
struct Schedule {
  int32_t next_start_hour = -1;    // 0-23; -1 when there is none
  int32_t next_start_minute = -1;  // 0-59; -1 when there is none
  int16_t next_start_item = 1;     // id of the item whose start time it is
};

// The start times that one item-key line gives: one time, a series, or a
// number of minutes from now.
struct StartTimes {
  enum Kind : int8_t { kNone, kOne, kSeries, kAfter };
  Kind kind = kNone;
  bool readable = false;  // the value could be read; a line that cannot be offers nothing
  int16_t id = 0;         // the item's id when the line was read
  int16_t n[5] = {};      // the numbers as the key reads them
};

// The timer state file's start-time lines while that file is read: a later
// line of the same item and key before the last "change" line supersedes an
// earlier one, so nothing is offered before the whole file has been seen.
// Held by item index and item key, one line each, so that the memory is
// bounded by the item table whatever the file holds.
struct HeldStartTimes {
  struct Held {
    uint32_t place = 0;  // the line's place among the held ones, from 1; 0: none
    StartTimes times;
  };
  bool holding = false;              // the timer state file is being read
  bool change_seen = false;          // it held a "change" line
  uint32_t lines = 0;                // lines held so far
  std::vector<Held> before_change;   // the last line of each item and key before the latest "change"
  std::vector<Held> since_change;    // the last line of each since the latest "change"
  std::vector<uint16_t> before_used, since_used;  // the slots in use in each
  Schedule since_change_offers;      // every time offered since the latest "change", in file order
  OfferedTimes since_change_offered;  // and each of their minutes, for a countdown given up
};

// Geometry of the window drawn last.
struct MenuWindow {
  int16_t left = 0;
  int16_t top = 0;
  int16_t width = 0;       // caption_width + 6
  int16_t height = 0;      // shown_lines + 2
  int16_t line_count = 0;  // items and separators of the window
  // A window taller than the screen shows a view of its lines: shown_lines
  // of them from first_line on (all of them, from 0, when it fits).
  int16_t first_line = 0;
  int16_t shown_lines = 0;
  int16_t asked_x = 0;     // where it was requested, to draw it again
  int16_t asked_y = 0;     // in place when its view moves
};

// The first line each open menu's view shows, for the few menus open at once
// (a plain list: the DOS runtime has no tree containers).
struct MenuViews {
  struct View {
    int menu;
    int16_t first;
  };
  std::vector<View> views;
  int16_t first_of(int menu) const {
    for (const View& v : views)
      if (v.menu == menu) return v.first;
    return 0;
  }
  void set(int menu, int16_t first) {
    for (View& v : views)
      if (v.menu == menu) {
        v.first = first;
        return;
      }
    views.push_back({menu, first});
  }
  void forget(int menu) { std::erase_if(views, [menu](const View& v) { return v.menu == menu; }); }
  void clear() { views.clear(); }
};

// What the screen code keeps between drawings.
struct ScreenState {
  int16_t screen_cols = 80;  // capped at 127, lowered by max=
  int16_t screen_rows = 25;
  int16_t max_cols = 0;       // max= limits, 0 for none: kept for every later reading of the size
  int16_t max_rows = 0;
  MenuWindow window;          // the window drawn last
  int16_t current_menu = 0;   // the menu the key loop works on
  int16_t cursor_line = -1;   // highlighted line of the current window, -1 for none
  MenuViews view_first;  // by open menu: the first line its view shows
  bool opens_right = true;    // submenus open to the right
  bool opens_down = true;     // submenus open downward
  std::vector<std::string> wallpaper_lines{std::string(4, ' ')};  // pattern lines
  bool wallpaper_given = false;  // wallpaper= gave a pattern or a command
  std::vector<std::string> info_pieces;  // the information file's lines as read, for every layout
  std::vector<std::string> info_lines;  // finished lines of the information box
  int16_t info_width = 0;     // longest loaded line, its left border included; even
  int16_t info_box_col = -1;  // fixed at the first drawing of the box
};

// How the cursor shows while the menu waits: parked where start-up puts it
// (the design's), on the highlighted line (for screen readers and braille
// displays, which follow the cursor), or hidden.
enum class CursorMode { kParked, kBar, kHidden };

// What the user's environment asks of this run, read once by the program.
struct UserEnvironment {
  bool plain = false;                    // ACCESSIBLE set and not empty, or KARVEL_PLAIN=1
  std::optional<std::string> result_fd;  // KARVEL_RESULT_FD as set
  std::optional<std::string> log_path;   // KARVEL_LOG
  std::optional<std::string> colors;     // KARVEL_COLORS
  bool no_color = false;                 // NO_COLOR set and not empty
  std::optional<std::string> cursor;     // KARVEL_CURSOR
  std::optional<std::string> mouse;      // KARVEL_MOUSE (off: the mouse is the terminal's)
  std::optional<std::string> ambiguous;  // KARVEL_AMBIGUOUS (narrow or wide)
  bool japanese = false;                 // LC_ALL, LC_MESSAGES or LANG (the first set) begins with "ja"
};

// How the run's decision came about, for the result line and the log.
struct Outcome {
  int result_fd = -1;       // KARVEL_RESULT_FD, -1 for none
  std::string log_path;     // KARVEL_LOG, empty for none
  int chosen_index = -1;    // the item chosen last, -1 for none
  const char* how = nullptr;  // key, hotkey, accelerator, mouse, timer, timer-late, typed; null: no choice
  bool reported = false;    // the log line is written
  bool captions_utf8 = false;  // the menu file is UTF-8: captions are reported in it
};

// Where the clock stood when the key loop last looked at it.
struct ClockLook {
  int32_t day = 0;     // days since 1 January 1970
  int32_t minute = 0;  // minute of the day
};

// Everything one run of the launcher owns.
struct Launcher {
  explicit Launcher(platform::Platform& p) : platform(p) {}
  ~Launcher() { std::free(store.store_text); }
  Launcher(const Launcher&) = delete;
  Launcher& operator=(const Launcher&) = delete;
  platform::Platform& platform;
  ItemTable table;
  Settings settings;
  OverrideStore store;
  Schedule schedule;
  HeldStartTimes held;
  OfferedTimes offered;  // every start time offered, for a countdown given up
  ScreenState screen;
  int16_t start_minute = 0;  // minute of the day at which this run started
  int16_t start_day = 0;     // day of the month at which this run started
  ClockLook last_look;       // the clock at the last look, from the run's start on
  bool fatal = false;        // the run must end with exit code 255 (too many lines)
  UserEnvironment environment;
  CursorMode cursor_mode = CursorMode::kParked;  // KARVEL_CURSOR, taken from the environment
  Outcome outcome;
  ReadFault read_fault;      // where the last file read stopped, for the line on standard error
  ReadWatch* watch = nullptr;  // a check's: hears every line read
  // The codes that a UTF-8 file's clusters without a Shift-JIS form got;
  // the platform's screen shows them by it.
  platform::ClusterCodes clusters;
  // How the write-back writes; a test injects failures here.
  platform::WriteFunction state_file_write = nullptr;
};

}  // namespace karvel

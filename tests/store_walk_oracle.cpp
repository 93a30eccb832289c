/*
 * Marks superseded entries of an override store by a plain walk, and turns what a pair of files
 * leaves in a launcher into text that can be compared. walk_and_mark is the walk that read_outcome
 * can be given through the store's `walk` field. The outcome functions build a new launcher on an
 * in-memory platform with a fixed clock, read the menu file and then the state file, and list the
 * results. Nothing is shared between two calls, so differing texts come from differing arguments
 * or files.
 */
#include "tests/store_walk_oracle.h"

#include <cstdio>
#include <cstring>

#include "launcher/core/menu_file.h"
#include "launcher/state/formatted_input.h"
#include "launcher/state/keyword_compare.h"
#include "launcher/timers/override_store.h"
#include "launcher/timers/write_back.h"
#include "platform/memory/memory_platform.h"

namespace karvel_oracle {

namespace {

using karvel::begins_any_case;
using karvel::same_any_case;

// The '=' counts as part of the key, so that one key does not match a longer one it begins:
// "shadow=on" gives 7. A line without '=' is its own key.
size_t key_length(std::string_view line) {
  size_t eq = line.find('=');
  return eq == std::string_view::npos ? line.size() : eq + 1;
}

// Only the key is compared, in any case, and never the value: "shadow=on" supersedes "SHADOW=off".
bool supersedes(std::string_view line, std::string_view entry) {
  size_t n = key_length(line);
  return entry.size() >= n && same_any_case(entry.substr(0, n), line.substr(0, n));
}

// Counted as the index counts them, so that the store compacts at the same lines.
void mark_superseded(karvel::OverrideStore& store, char* entry) {
  // The 1 is for the NUL that ends the entry. "CHECK=on" adds 9 and becomes "xxxCK=on": the length
  // stays the same, so a walk in progress still finds the next entry.
  store.superseded_bytes += std::strlen(entry) + 1;
  std::memcpy(entry, "xxx", std::strlen(entry) < 3 ? std::strlen(entry) : 3);
}

}  // namespace

void walk_and_mark(karvel::OverrideStore& store, bool item_line, int16_t id, std::string_view line) {
  if (!item_line) {
    // A settings line supersedes its key anywhere in the store, in any group.
    karvel::for_each_entry(store, [&](char* e, std::string_view entry) {
      if (supersedes(line, entry)) mark_superseded(store, e);
    });
    return;
  }
  // No group is open until the first ID entry. Entries before it are settings, which an item line
  // must leave alone.
  int group = -1;
  karvel::for_each_entry(store, [&](char* e, std::string_view entry) {
    if (begins_any_case(entry, "ID=")) {
      // Set anew for each ID entry, so that the group before it never carries on past one.
      int16_t n = -1;
      karvel::scan_decimal(entry.substr(3), n);
      group = n;
    } else if (group == id && supersedes(line, entry)) {
      mark_superseded(store, e);
    }
  });
}

namespace {

void add_effects(std::string& out, const karvel::Launcher& k) {
  auto add = [&](const char* name, long v) { out += std::string(name) + "=" + std::to_string(v) + "\n"; };
  const karvel::Settings& s = k.settings;
  // The values share one name and are told apart by their place in the list, so the order must
  // stay the same for texts that are compared. The braces widen them to one type, which the list
  // needs.
  for (long v : {long{s.locate_col}, long{s.locate_row}, long{s.leftspace}, long{s.currenttimedisp}, long{s.shadow},
                 long{s.exitprompt}, long{s.escape2top}, long{s.attr_normal}, long{s.attr_shadow},
                 long{s.attr_cursor}, long{s.attr_infotxt}, long{s.attr_wall}, long{s.attr_time},
                 long{k.screen.screen_cols}, long{k.screen.screen_rows}})
    add("setting", v);
  out += "info=" + s.info + "\nwallpaper=" + s.wallpaper + "\n";
  add("next_hour", k.schedule.next_start_hour);
  add("next_minute", k.schedule.next_start_minute);
  add("next_item", k.schedule.next_start_item);
  for (int i = 0; i < k.table.item_count; ++i) {
    const karvel::MenuItem& it = k.table.items[static_cast<size_t>(i)];
    add("accel", it.accel_key);
    add("check", it.check_mode);
  }
}

// Reads both files into k; the two results as text.
std::string read_both(karvel::Launcher& k, const std::string& menu_path, const std::string& state_path) {
  // Two statements, because the menu must be read before the state file, and the operands of one +
  // may be evaluated in either order.
  std::string out = "menu=" + std::to_string(karvel::read_menu_file(k, menu_path, karvel::kMenuDefinition));
  return out + " state=" + std::to_string(karvel::read_menu_file(k, state_path, karvel::kTimerState)) + "\n";
}

}  // namespace

std::string run_outcome(const std::string& menu_path, const std::string& state_path, int hour, int minute) {
  platform::MemoryPlatform p;
  p.clock.hour = hour;
  p.clock.minute = minute;
  karvel::Launcher k(p);
  std::string out = read_both(k, menu_path, state_path);
  add_effects(out, k);
  return out;
}

std::string rewritten(const std::string& menu_path, const std::string& state_path, int hour, int minute) {
  platform::MemoryPlatform p;
  p.clock.hour = hour;
  p.clock.minute = minute;
  karvel::Launcher k(p);
  read_both(k, menu_path, state_path);
  return karvel::state_file_content(k.store);
}

std::string read_outcome(const std::string& menu_path, const std::string& state_path, int hour, int minute,
                         karvel::SupersedeWalk walk) {
  platform::MemoryPlatform p;
  p.clock.hour = hour;
  p.clock.minute = minute;
  karvel::Launcher k(p);
  // Set before the first read, as entries are superseded while the files are being read.
  k.store.walk = walk;
  std::string out;
  auto add = [&](const char* name, long v) { out += std::string(name) + "=" + std::to_string(v) + "\n"; };
  add("menu", karvel::read_menu_file(k, menu_path, karvel::kMenuDefinition));
  add("state", karvel::read_menu_file(k, state_path, karvel::kTimerState));
  add("used", static_cast<long>(k.store.store_used));
  // The entries are separated by NULs, so the length is given; the text alone would end after the
  // first entry. Without a store there is no line at all.
  if (k.store.store_text) out += "store=" + std::string(k.store.store_text, k.store.store_used) + "\n";
  add("change", k.store.change_flag);
  add_effects(out, k);
  out += "printed=" + p.out.bytes + "\n";
  // Last: the marking pass of the write-back changes the store.
  out += "written=" + karvel::state_file_content(k.store) + "\n";
  return out;
}

// Leaves out the store's size and bytes, which read_outcome lists: compacting changes them, while
// the rest has to be the same either way.
std::string kept_outcome(const std::string& menu_path, const std::string& state_path, int hour, int minute,
                         bool compacts) {
  platform::MemoryPlatform p;
  p.clock.hour = hour;
  p.clock.minute = minute;
  karvel::Launcher k(p);
  // The size from which the store is compacted: 0 is reached at once, SIZE_MAX by no real store.
  k.store.compact_from = compacts ? 0 : SIZE_MAX;
  std::string out = read_both(k, menu_path, state_path);
  out += "change=" + std::to_string(k.store.change_flag) + " failed=" + std::to_string(k.store.store_failed) + "\n";
  add_effects(out, k);
  out += "printed=" + p.out.bytes + "\n";
  return out + "written=" + karvel::state_file_content(k.store) + "\n";
}

}  // namespace karvel_oracle

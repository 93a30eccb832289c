#include "launcher/timers/write_back.h"

#include <algorithm>

#include "launcher/state/key_compare.h"
#include "launcher/timers/item_keys.h"
#include "launcher/timers/override_store.h"

namespace karvel {

namespace {

// A group line that carries nothing any more goes with what it carried: its
// item-key line was superseded ("xxx", which counts as no key) and no kept
// line stood under it (one that stood under no item is no part of it). The group's first three bytes get the same "xxx"
// mark as a superseded entry, so the write pass leaves it out.
void mark_dead_groups(OverrideStore& store) {
  char* last_group = nullptr;
  bool live = false;
  for_each_entry(store, [&](char* e, std::string_view entry) {
    if (begins_any_case(entry, "ID=")) {
      if (last_group && !live) last_group[0] = last_group[1] = last_group[2] = 'x';
      last_group = e;
      live = false;
    } else if (entry[0] == kKeptMark || is_item_key_line(entry)) {
      live = true;
    }
  });
}

}  // namespace

std::string state_file_content(OverrideStore& store) {
  mark_dead_groups(store);
  // In the file's own form: its mark, its lines as read, its line end.
  std::string content = store.byte_order_mark;
  auto write_line = [&](std::string_view text) { content.append(text).append(store.line_end); };
  // A group line is written with the line after it. One in front of a kept
  // line is left out where the item it selects is selected already, so
  // that a rewritten file, rewritten again, stays as it is.
  std::string_view pending, selected;
  bool stopped = false, written = false;
  for_each_entry(store, [&](char*, std::string_view entry) {
    if (stopped) return;
    if (entry[0] == kTailMark) {  // belongs to the entry before it
      if (written) content.insert(content.size() - store.line_end.size(), unescape_entry(entry));
      return;
    }
    // Superseded entries and dead groups: the "xxx" mark, compared exactly.
    // A line of the file that begins "xxx" is a kept line and begins with
    // its mark instead.
    written = false;
    if (entry.starts_with("xxx")) return;
    if (begins_any_case(entry, "ID=")) {
      pending = entry;
      return;
    }
    if (entry[0] == kKeptMark || entry[0] == kFreeMark) {
      if (!pending.empty() && pending != selected) write_line(selected = pending);
      pending = {};
      const std::string text = unescape_entry(entry);
      write_line(text);
      // The ID= line of a number no item has: read again, it selects none.
      if (begins_any_case(text.substr(std::min(text.find_first_not_of(" \t"), text.size())), "ID=")) selected = {};
      written = true;
      return;
    }
    if (same_any_case(entry, "change")) {
      stopped = true;
      return;
    }
    if (!pending.empty()) write_line(selected = pending);
    pending = {};
    write_line(entry);
    written = true;
  });
  return content;
}

int write_back_state_file(Launcher& k, const std::string& path) {
  if (k.store.change_flag == 0 || k.store.store_text == nullptr) return 1;
  std::string content = state_file_content(k.store);
  platform::ReplaceResult r = platform::replace_file_contents(path, content, k.state_file_write, &k.store.read_as);
  if (r == platform::ReplaceResult::kMissing) return 1;  // a missing file is never created
  // A newer edit stays; the next run compacts it.
  if (r == platform::ReplaceResult::kFailed || r == platform::ReplaceResult::kChanged) return 0;
  release_store(k.store);
  return 1;
}

}  // namespace karvel

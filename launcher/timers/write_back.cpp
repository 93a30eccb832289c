#include "launcher/timers/write_back.h"

#include "launcher/state/key_compare.h"
#include "launcher/timers/item_keys.h"
#include "launcher/timers/override_store.h"

namespace karvel {

namespace {

// A group line that carries nothing any more goes with what it carried: its
// item-key line was superseded ("xxx", which counts as no key) and no kept
// line stood under it. The group's first three bytes get the same "xxx"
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
    written = !entry.starts_with("xxx");
    if (!written) return;
    if (entry[0] == kKeptMark) {
      content.append(unescape_entry(entry)).append(store.line_end);
      return;
    }
    if (same_any_case(entry, "change")) {
      stopped = true;
      return;
    }
    content.append(entry).append(store.line_end);
  });
  return content;
}

int write_back_state_file(Launcher& k, const std::string& path) {
  if (k.store.change_flag == 0 || k.store.store_text == nullptr) return 1;
  std::string content = state_file_content(k.store);
  platform::ReplaceResult r = platform::replace_file_contents(path, content, k.state_file_write);
  if (r == platform::ReplaceResult::kMissing) return 1;  // a missing file is never created
  if (r == platform::ReplaceResult::kFailed) return 0;
  release_store(k.store);
  return 1;
}

}  // namespace karvel

#include "launcher/timers/write_back.h"

#include "launcher/state/key_compare.h"
#include "launcher/timers/override_store.h"

namespace karvel {

namespace {

bool is_item_key_line(std::string_view e) {
  if (e.empty()) return false;
  const char first = ascii_upper(e[0]);  // most entries are superseded ones, "xxx..."
  for (std::string_view key : {"CHECK=", "STARTTIME=", "AFTER=", "ACCEL=", "STARTTIMES=", "DEFAULT="})
    if (key[0] == first && begins_any_case(e, key)) return true;
  return false;
}

// A group line whose item-key line was superseded goes with it.
void mark_dead_groups(OverrideStore& store) {
  char* last_group = nullptr;
  bool live_key = false;
  for_each_entry(store, [&](char* e, std::string_view entry) {
    if (begins_any_case(entry, "ID=")) {
      if (last_group && !live_key) last_group[0] = last_group[1] = last_group[2] = 'x';
      last_group = e;
      live_key = false;
    } else if (is_item_key_line(entry)) {
      live_key = true;
    }
  });
}

}  // namespace

std::string state_file_content(OverrideStore& store) {
  mark_dead_groups(store);
  // In the file's own form: its mark, its lines as read, its line end.
  std::string content = store.byte_order_mark;
  bool stopped = false;
  for_each_entry(store, [&](char*, std::string_view entry) {
    if (stopped || entry.starts_with("xxx")) return;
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

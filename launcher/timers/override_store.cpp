#include "launcher/timers/override_store.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

#include "launcher/state/keyword_compare.h"
#include "launcher/timers/item_keys.h"

namespace karvel {

namespace {

constexpr size_t kFirstCapacity = 512;
// Room that a group line, the NULs and the empty entry may need.
constexpr size_t kReserve = 128;
// Inside kept lines and tails: kEscape '0' stands for a NUL, kEscape '1'
// for kEscape itself, so that an entry stays one NUL-ended string.
constexpr char kEscape = '\x01';

// Supersession is recorded in the entry itself: "xxx" over its first three
// bytes (only the first one or two of a shorter entry, which keeps its NUL).
// Nothing else in the store begins so (see the header), so the write-back
// leaves out exactly the entries marked here and in its group pass.
void mark_superseded(OverrideStore& store, char* entry) {
  store.superseded_bytes += std::strlen(entry) + 1;
  for (int i = 0; i < 3 && entry[i]; ++i) entry[i] = 'x';
}

// The entry about to be stored at offset at is the live one of its key from
// now on; the one before it, if any, is superseded.
void supersede_setting(OverrideStore& store, int setting, size_t at, bool overrides) {
  const size_t slot = static_cast<size_t>(setting);
  if (slot >= store.live_setting.size()) store.live_setting.resize(slot + 1);
  std::vector<size_t>& live = store.live_setting[slot];
  if (overrides) {
    for (size_t entry : live) mark_superseded(store, store.store_text + entry);
    live.clear();
  }
  live.push_back(at);
}

void supersede_item(OverrideStore& store, int16_t id, int item_key, size_t at) {
  const size_t slot = static_cast<size_t>(store.item_slots.add(id));
  if (slot == store.live_item.size()) store.live_item.emplace_back();
  size_t& live = store.live_item[slot][static_cast<size_t>(item_key)];
  if (live) mark_superseded(store, store.store_text + live - 1);
  live = at + 1;
}

void free_store(OverrideStore& store) {
  std::free(store.store_text);
  store.store_text = nullptr;
  store.store_used = 0;
  store.store_capacity = 0;
  store.group_open = false;
  store.live_setting.clear();
  store.item_slots.clear();
  store.live_item.clear();
}

// A store that could not grow is gone for the whole run: what it held is
// lost, so no later line may be stored and the file must not be rewritten.
void drop_store(OverrideStore& store) {
  free_store(store);
  store.store_failed = true;
}

// What the write-back would leave out of the store for good, decided now:
// superseded entries, the line tails after them, and the group lines that
// carry nothing any more. A group that is not the last one can gain no
// entry (a kept line joins only the group at the store's end) and its
// item-key line is never live again, so it stays dead; the last one is left
// to the write-back, which writes it before any setting stored after it.
std::vector<bool> entries_to_drop(const OverrideStore& store) {
  std::vector<bool> drop;
  size_t group = SIZE_MAX;  // the group line the walk is under
  bool group_live = false;
  bool base_dropped = false;  // the entry that the tails after it belong to
  for_each_entry(store, [&](char*, std::string_view entry) {
    bool gone = false;
    if (entry[0] == kTailMark) {
      gone = base_dropped;
    } else {
      if (begins_any_case(entry, "ID=")) {
        if (group != SIZE_MAX && !group_live) drop[group] = true;
        group = drop.size();
        group_live = false;
      } else if (entry.starts_with("xxx")) {
        gone = true;
      } else if (entry[0] == kKeptMark || is_item_key_line(entry)) {
        group_live = true;
      }
      base_dropped = gone;
    }
    drop.push_back(gone);
  });
  return drop;
}

// An offset the index holds (an item key's is one more than the entry's).
struct IndexOffset {
  size_t entry;
  size_t* slot;
  size_t plus;
  bool operator<(const IndexOffset& o) const { return entry < o.entry; }
};

// Moves the entries the write-back would keep together at the store's
// start, in order, and the index's offsets with them: the store then holds
// what a file of the live lines alone would put there, so a state file
// whose lines keep superseding one another takes memory for its live
// entries, not for its length.
void compact_store(OverrideStore& store) {
  const std::vector<bool> drop = entries_to_drop(store);
  std::vector<IndexOffset> offsets;
  for (std::vector<size_t>& live : store.live_setting)
    for (size_t& at : live) offsets.push_back({at, &at, 0});
  for (std::array<size_t, kItemKeySlots>& keys : store.live_item)
    for (size_t& at : keys)
      if (at) offsets.push_back({at - 1, &at, 1});
  std::sort(offsets.begin(), offsets.end());
  auto next = offsets.begin();
  const bool group_at_end = store.group_open && store.group_end == store.store_used;
  char* text = store.store_text;
  size_t from = 0, to = 0;
  for (size_t index = 0; text[from]; ++index) {
    const size_t size = std::strlen(text + from) + 1;
    if (!drop[index]) {
      for (; next != offsets.end() && next->entry == from; ++next) *next->slot = to + next->plus;
      std::memmove(text + to, text + from, size);
      to += size;
    }
    from += size;
  }
  text[to] = 0;
  store.store_used = to;
  store.superseded_bytes = 0;
  // Only the group at the store's end may still take a kept line.
  store.group_open = group_at_end;
  if (group_at_end) store.group_end = to;
}

// Grows the store so that line fits; doubling keeps a file of any length to
// a few reallocations. A store that is full, at least compact_from and a
// quarter superseded is compacted first, and doubles unless that leaves
// seven eighths of it free: each compaction then follows most of a store's
// bytes of new lines, so its walk costs a small constant per byte read. Where memory or the store's bound allows no doubling, a
// compacted store that holds the line goes on as it is (compacting more
// often); otherwise a failed allocation, or one past the bound, drops it.
bool grow_store(OverrideStore& store, size_t line_length) {
  if (store.store_failed) return false;
  bool fits = false;
  size_t capacity = store.store_capacity;
  if (store.store_text && capacity >= store.compact_from && store.superseded_bytes >= capacity / 4) {
    compact_store(store);
    const size_t want = line_length + store.store_used + kReserve;
    if (want < capacity / 8) return true;
    fits = want < capacity;
    capacity *= 2;
  }
  while (line_length + store.store_used + kReserve >= capacity && capacity <= kMaxStoreBytes)
    capacity = capacity ? capacity * 2 : kFirstCapacity;
  if (capacity == store.store_capacity) return true;
  void* grown = capacity > kMaxStoreBytes ? nullptr : store.reallocate(store.store_text, capacity);
  if (!grown) {
    if (fits) return true;
    drop_store(store);
    return false;
  }
  store.store_text = static_cast<char*>(grown);
  if (store.store_capacity == 0) store.store_text[0] = 0;
  store.store_capacity = capacity;
  return true;
}

// Nearly every line fits in the room there is; a dropped store has none.
inline bool make_room(OverrideStore& store, size_t line_length) {
  return line_length + store.store_used + kReserve < store.store_capacity || grow_store(store, line_length);
}

void append_entry(OverrideStore& store, std::string_view line) {
  std::memcpy(store.store_text + store.store_used, line.data(), line.size());
  store.store_used += line.size();
  store.store_text[store.store_used++] = 0;
  store.store_text[store.store_used] = 0;
  store.store_appended += line.size() + 1;
}

size_t escaped_size(std::string_view bytes) {
  size_t n = bytes.size();
  for (char c : bytes) n += c == 0 || c == kEscape;
  return n;
}

// mark and the escaped bytes as one entry; make_room has made room for it.
void append_escaped(OverrideStore& store, char mark, std::string_view bytes) {
  char* out = store.store_text + store.store_used;
  *out++ = mark;
  for (char c : bytes) {
    if (c == 0 || c == kEscape) {
      *out++ = kEscape;
      *out++ = c == 0 ? '0' : '1';
    } else {
      *out++ = c;
    }
  }
  *out++ = 0;
  *out = 0;
  const size_t used = static_cast<size_t>(out - store.store_text);
  store.store_appended += used - store.store_used;
  store.store_used = used;
}

// "ID=%d" written in place, without the cost of a formatted print per line;
// the room for it is in the reserve.
void append_group_line(OverrideStore& store, int16_t id) {
  char* group = store.store_text + store.store_used;
  std::memcpy(group, "ID=", 3);
  char* end = std::to_chars(group + 3, group + 16, id).ptr;
  *end = 0;
  store.store_used += static_cast<size_t>(end - group) + 1;
  store.store_appended += static_cast<size_t>(end - group) + 1;
  store.store_text[store.store_used] = 0;
}

void close_group(OverrideStore& store, bool in_group, int16_t id) {
  store.group_open = in_group;
  store.group_id = id;
  store.group_end = store.store_used;
}

}  // namespace

int16_t store_setting_line(OverrideStore& store, std::string_view line, int setting, bool overrides) {
  if (line.empty()) return 0;
  if (!make_room(store, line.size())) return kStoreFull;
  if (setting != kNeverSuperseded) {
    if (!store.walk)
      supersede_setting(store, setting, store.store_used, overrides);
    else if (overrides)
      store.walk(store, false, 0, line);
  }
  append_entry(store, line);
  return 0;
}

void store_item_line(OverrideStore& store, int16_t id, std::string_view line, int item_key) {
  if (line.empty() || !make_room(store, line.size())) return;
  if (store.walk) store.walk(store, true, id, line);
  append_group_line(store, id);
  if (!store.walk) supersede_item(store, id, item_key, store.store_used);
  append_entry(store, line);
  close_group(store, true, id);
}

bool store_kept_line(OverrideStore& store, std::string_view line, bool in_group, int16_t id) {
  if (!make_room(store, escaped_size(line) + 1)) return false;
  const bool shares_group =
      store.group_open && store.group_end == store.store_used && store.group_id == id;
  if (in_group && !shares_group) append_group_line(store, id);
  append_escaped(store, in_group ? kKeptMark : kFreeMark, line);
  close_group(store, in_group, id);
  return true;
}

bool store_line_tail(OverrideStore& store, std::string_view tail) {
  if (tail.empty() || !store.store_text) return true;
  const bool extends_group = store.group_open && store.group_end == store.store_used;
  if (!make_room(store, escaped_size(tail) + 1)) return false;
  append_escaped(store, kTailMark, tail);
  if (extends_group) store.group_end = store.store_used;
  return true;
}

std::string unescape_entry(std::string_view entry) {
  std::string bytes;
  bytes.reserve(entry.size());
  for (size_t i = 1; i < entry.size(); ++i) {
    if (entry[i] == kEscape && i + 1 < entry.size()) {
      bytes.push_back(entry[++i] == '0' ? '\0' : kEscape);
    } else {
      bytes.push_back(entry[i]);
    }
  }
  return bytes;
}

void release_store(OverrideStore& store) { free_store(store); }

}  // namespace karvel

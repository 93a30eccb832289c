#include "launcher/timers/override_store.h"

#include <array>
#include <charconv>
#include <cstring>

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
void mark_superseded(char* entry) {
  for (int i = 0; i < 3 && entry[i]; ++i) entry[i] = 'x';
}

// The entry about to be stored at offset at is the live one of its key from
// now on; the one before it, if any, is superseded.
void supersede_setting(OverrideStore& store, int setting, size_t at, bool overrides) {
  const size_t slot = static_cast<size_t>(setting);
  if (slot >= store.live_setting.size()) store.live_setting.resize(slot + 1);
  std::vector<size_t>& live = store.live_setting[slot];
  if (overrides) {
    for (size_t entry : live) mark_superseded(store.store_text + entry);
    live.clear();
  }
  live.push_back(at);
}

void supersede_item(OverrideStore& store, int16_t id, int item_key, size_t at) {
  const size_t slot = static_cast<size_t>(store.item_slots.add(id));
  if (slot == store.live_item.size()) store.live_item.emplace_back();
  size_t& live = store.live_item[slot][static_cast<size_t>(item_key)];
  if (live) mark_superseded(store.store_text + live - 1);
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

// Grows the store so that line fits; doubling keeps a file of any length to
// a few reallocations. A failed allocation, or one past the store's bound,
// drops the store.
bool grow_store(OverrideStore& store, size_t line_length) {
  if (store.store_failed) return false;
  size_t capacity = store.store_capacity;
  while (line_length + store.store_used + kReserve >= capacity && capacity <= kMaxStoreBytes)
    capacity = capacity ? capacity * 2 : kFirstCapacity;
  if (capacity == store.store_capacity) return true;
  void* grown = capacity > kMaxStoreBytes ? nullptr : store.reallocate(store.store_text, capacity);
  if (!grown) {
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
  store.store_used = static_cast<size_t>(out - store.store_text);
}

// "ID=%d" written in place, without the cost of a formatted print per line;
// the room for it is in the reserve.
void append_group_line(OverrideStore& store, int16_t id) {
  char* group = store.store_text + store.store_used;
  std::memcpy(group, "ID=", 3);
  char* end = std::to_chars(group + 3, group + 16, id).ptr;
  *end = 0;
  store.store_used += static_cast<size_t>(end - group) + 1;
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

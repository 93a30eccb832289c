#include "launcher/timers/override_store.h"

#include <array>
#include <charconv>
#include <cstring>

namespace karvel {

namespace {

constexpr size_t kFirstCapacity = 512;
// Room that a group line, the NULs and the empty entry may need.
constexpr size_t kReserve = 128;

// Only the first one to three bytes: an entry shorter than three keeps its NUL.
void mark_superseded(char* entry) {
  for (int i = 0; i < 3 && entry[i]; ++i) entry[i] = 'x';
}

// The entry about to be stored at offset at is the live one of its key from
// now on; the one before it, if any, is superseded.
void supersede_setting(OverrideStore& store, int key, size_t at) {
  const size_t slot = static_cast<size_t>(key);
  if (slot >= store.live_setting.size()) store.live_setting.resize(slot + 1, 0);
  if (store.live_setting[slot]) mark_superseded(store.store_text + store.live_setting[slot] - 1);
  store.live_setting[slot] = at + 1;
}

void supersede_item(OverrideStore& store, int16_t id, int key, size_t at) {
  const size_t slot = static_cast<size_t>(store.item_slots.add(id));
  if (slot == store.live_item.size()) store.live_item.emplace_back();
  size_t& live = store.live_item[slot][static_cast<size_t>(key)];
  if (live) mark_superseded(store.store_text + live - 1);
  live = at + 1;
}

void drop_store(OverrideStore& store) {
  std::free(store.store_text);
  store.store_text = nullptr;
  store.store_used = 0;
  store.store_capacity = 0;
  store.store_failed = true;
  store.live_setting.clear();
  store.item_slots.clear();
  store.live_item.clear();
}

// Grows the store so that line fits; doubling keeps a file of any length to
// a few reallocations. A failed allocation drops the store.
bool make_room(OverrideStore& store, size_t line_length) {
  if (store.store_failed) return false;
  size_t capacity = store.store_capacity;
  while (line_length + store.store_used + kReserve >= capacity) capacity = capacity ? capacity * 2 : kFirstCapacity;
  if (capacity == store.store_capacity) return true;
  void* grown = store.reallocate(store.store_text, capacity);
  if (!grown) {
    drop_store(store);
    return false;
  }
  store.store_text = static_cast<char*>(grown);
  if (store.store_capacity == 0) store.store_text[0] = 0;
  store.store_capacity = capacity;
  return true;
}

void append_entry(OverrideStore& store, std::string_view line) {
  std::memcpy(store.store_text + store.store_used, line.data(), line.size());
  store.store_used += line.size();
  store.store_text[store.store_used++] = 0;
  store.store_text[store.store_used] = 0;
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

}  // namespace

int16_t store_setting_line(OverrideStore& store, std::string_view line, int key) {
  if (line.empty()) return 0;
  if (!make_room(store, line.size())) return -10;
  if (store.walk)
    store.walk(store, false, 0, line);
  else
    supersede_setting(store, key, store.store_used);
  append_entry(store, line);
  return 0;
}

void store_item_line(OverrideStore& store, int16_t id, std::string_view line, int key) {
  if (line.empty() || !make_room(store, line.size())) return;
  if (store.walk) store.walk(store, true, id, line);
  append_group_line(store, id);
  if (!store.walk) supersede_item(store, id, key, store.store_used);
  append_entry(store, line);
}

void release_store(OverrideStore& store) {
  std::free(store.store_text);
  store.store_text = nullptr;
  store.store_used = 0;
  store.store_capacity = 0;
  store.live_setting.clear();
  store.item_slots.clear();
  store.live_item.clear();
}

}  // namespace karvel

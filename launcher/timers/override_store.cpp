#include "launcher/timers/override_store.h"

#include <cstdio>
#include <cstring>

#include "launcher/state/formatted_input.h"
#include "launcher/state/key_compare.h"

namespace karvel {

namespace {

constexpr size_t kGrowStep = 512;
// Room that a group line, the NULs and the empty entry may need.
constexpr size_t kReserve = 128;

// Up to and including the first "=", or the whole line.
size_t key_length(std::string_view line) {
  size_t eq = line.find('=');
  return eq == std::string_view::npos ? line.size() : eq + 1;
}

bool supersedes(std::string_view line, std::string_view entry) {
  size_t n = key_length(line);
  return entry.size() >= n && same_any_case(entry.substr(0, n), line.substr(0, n));
}

void mark_superseded(char* entry) { std::memcpy(entry, "xxx", std::strlen(entry) < 3 ? std::strlen(entry) : 3); }

// Grows the store so that line fits; a failed allocation drops the store.
bool make_room(OverrideStore& store, size_t line_length) {
  if (store.store_failed) return false;
  size_t capacity = store.store_capacity;
  while (line_length + store.store_used + kReserve >= capacity) capacity += kGrowStep;
  if (capacity == store.store_capacity) return true;
  void* grown = store.reallocate(store.store_text, capacity);
  if (!grown) {
    std::free(store.store_text);
    store = OverrideStore{nullptr, 0, 0, true, store.change_flag, store.reallocate};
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

}  // namespace

int16_t store_setting_line(OverrideStore& store, std::string_view line) {
  if (line.empty()) return 0;
  if (!make_room(store, line.size())) return -10;
  for_each_entry(store, [&](char* e) {
    if (supersedes(line, e)) mark_superseded(e);
  });
  append_entry(store, line);
  return 0;
}

void store_item_line(OverrideStore& store, int16_t id, std::string_view line) {
  if (line.empty() || !make_room(store, line.size())) return;
  int group = -1;
  for_each_entry(store, [&](char* e) {
    std::string_view entry(e);
    if (begins_any_case(entry, "ID=")) {
      int16_t n = -1;
      scan_decimal(entry.substr(3), n);
      group = n;
    } else if (group == id && supersedes(line, entry)) {
      mark_superseded(e);
    }
  });
  char group_line[16];
  std::snprintf(group_line, sizeof group_line, "ID=%d", id);
  append_entry(store, group_line);
  append_entry(store, line);
}

void release_store(OverrideStore& store) {
  std::free(store.store_text);
  store.store_text = nullptr;
  store.store_used = 0;
  store.store_capacity = 0;
}

}  // namespace karvel

// The override store: lines of the timer state file, with superseded lines
// marked, kept for the write-back.
#pragma once
#include <cstdint>
#include <string_view>

#include "launcher/state/context.h"

namespace karvel {

// 0 when stored (or when the line is empty), -10 when the store cannot grow.
int16_t store_setting_line(OverrideStore& store, std::string_view line);
// Stores a group line "ID=<id>" and the item-key line after it.
void store_item_line(OverrideStore& store, int16_t id, std::string_view line);
// Gives the store's memory back; nothing is stored afterwards.
void release_store(OverrideStore& store);

// The entries in order, the terminating empty entry excluded.
template <typename Visit>
void for_each_entry(const OverrideStore& store, Visit visit) {
  if (!store.store_text) return;
  for (char* e = store.store_text; *e; e += std::string_view(e).size() + 1) visit(e);
}

}  // namespace karvel

// The override store: lines of the timer state file, with superseded lines
// marked, kept for the write-back.
#pragma once
#include <cstdint>
#include <string_view>

#include "launcher/state/context.h"

namespace karvel {

// A line the settings parser took, key the number of its setting (the same
// number for every spelling of a key): 0 when stored (or when the line is
// empty), -10 when the store cannot grow. It supersedes the earlier entry of
// its key in any group.
int16_t store_setting_line(OverrideStore& store, std::string_view line, int key);
// Stores a group line "ID=<id>" and the item-key line after it (key: the
// number of its item key), which supersedes the earlier entry of that key
// stored for the same id.
void store_item_line(OverrideStore& store, int16_t id, std::string_view line, int key);
// Gives the store's memory back; nothing is stored afterwards.
void release_store(OverrideStore& store);

// The entries in order, the terminating empty entry excluded: visit(entry,
// its text), the text measured once for both.
template <typename Visit>
void for_each_entry(const OverrideStore& store, Visit visit) {
  if (!store.store_text) return;
  for (char* e = store.store_text; *e;) {
    std::string_view text(e);
    visit(e, text);
    e += text.size() + 1;
  }
}

}  // namespace karvel

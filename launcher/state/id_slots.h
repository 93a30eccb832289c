// Dense numbers for item ids. Ids are few (the items of one menu), mostly
// small, but may be any 16-bit value; a table of all 65536 would cost a fresh
// process hundreds of microseconds in page faults. So ids below 1024 are
// looked up directly, the rest in a small open-addressed table.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace karvel {

class IdSlots {
 public:
  // The slot of id, or -1 when it has none.
  int find(int16_t id) const {
    if (is_small(id)) return static_cast<int>(small_[static_cast<size_t>(id)]) - 1;
    if (table_.empty()) return -1;
    return static_cast<int>(table_[place(id)]) - 1;
  }
  // The slot of id; the next free number when it had none.
  int add(int16_t id) {
    if (is_small(id)) return static_cast<int>(new_slot(small_[static_cast<size_t>(id)], id)) - 1;
    if (large_ * 2 >= table_.size()) grow();
    uint32_t& slot = table_[place(id)];
    if (slot == 0) ++large_;
    return static_cast<int>(new_slot(slot, id)) - 1;
  }
  void clear() { *this = IdSlots(); }

 private:
  static constexpr size_t kSmall = 1024;
  static bool is_small(int16_t id) { return id >= 0 && static_cast<size_t>(id) < kSmall; }
  // slot + 1, given one first.
  uint32_t new_slot(uint32_t& slot, int16_t id) {
    if (slot == 0) {
      ids_.push_back(id);
      slot = static_cast<uint32_t>(ids_.size());
    }
    return slot;
  }
  // Where id is in the table, or where it would go.
  size_t place(int16_t id) const {
    const size_t mask = table_.size() - 1;
    size_t at = (static_cast<uint16_t>(id) * size_t{40503}) & mask;
    while (table_[at] && ids_[table_[at] - 1] != id) at = (at + 1) & mask;
    return at;
  }
  // Doubles the table once it is half full.
  void grow() {
    table_.assign(table_.empty() ? 64 : table_.size() * 2, 0);
    for (size_t slot = 0; slot < ids_.size(); ++slot)
      if (!is_small(ids_[slot])) table_[place(ids_[slot])] = static_cast<uint32_t>(slot + 1);
  }

  std::array<uint32_t, kSmall> small_{};  // slot + 1 of each small id; 0 for none
  std::vector<uint32_t> table_;           // slot + 1 of the id there; 0 for empty
  size_t large_ = 0;                      // ids in table_
  std::vector<int16_t> ids_;              // the id of each slot
};

}  // namespace karvel

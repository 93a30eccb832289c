// A menu's lines are its items in file order: the one walk from a line of a
// menu to its item in the table and back.
#pragma once
#include "launcher/state/context.h"

namespace karvel {

// The table index of line `line` of menu `menu`; -1 when the menu has no such line.
inline int item_index_of_line(const ItemTable& t, int menu, int line) {
  if (line < 0) return -1;
  int n = 0;
  for (int i = 0; i < t.item_count; ++i) {
    if (t.items[static_cast<size_t>(i)].menu_no != menu) continue;
    if (n++ == line) return i;
  }
  return -1;
}

// The line of the item at `index` in menu `menu`; 0 when that item is not in it.
inline int line_of_item(const ItemTable& t, int menu, int index) {
  if (index < 0 || index >= t.item_count || t.items[static_cast<size_t>(index)].menu_no != menu) return 0;
  int n = 0;
  for (int i = 0; i < index; ++i) n += t.items[static_cast<size_t>(i)].menu_no == menu ? 1 : 0;
  return n;
}

}  // namespace karvel

// Item keys: ACCEL=, CHECK=, STARTTIME=, STARTTIMES=, AFTER=, DEFAULT=.
#pragma once
#include <cstdint>
#include <string_view>

#include "launcher/state/context.h"

namespace karvel {

// Applies an item-key line to item index (-1: no item, the line changes
// nothing); with store_flag 1 keeps it in the override store.
// own: the line as its file holds it, which the store keeps. True when the
// line begins with an item key (no setting begins so).
bool parse_item_key(Launcher& k, int index, std::string_view line, std::string_view own, int store_flag);
inline bool parse_item_key(Launcher& k, int index, std::string_view line, int store_flag) {
  return parse_item_key(k, index, line, line, store_flag);
}
// 2 for "on+1", 1 for "on", 0 otherwise (the text after the first "=").
int16_t parse_check_value(std::string_view line);

// The number of the item key the line begins with (its place in the one
// table of item keys, below kItemKeySlots), -1 for none.
int item_key_number(std::string_view line);
// The key of that number ("ACCEL=" ...), empty past the last.
std::string_view item_key_name(int number);
inline bool is_item_key_line(std::string_view line) { return item_key_number(line) >= 0; }

}  // namespace karvel

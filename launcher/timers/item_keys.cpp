#include "launcher/timers/item_keys.h"

#include <array>
#include <bit>
#include <cstdint>
#include <iterator>

#include "launcher/state/formatted_input.h"
#include "launcher/state/keyword_compare.h"
#include "launcher/timers/override_store.h"
#include "launcher/timers/schedule.h"

namespace karvel {

namespace {

// PC scan codes of F11 and F12 do not follow F1-F10's 3B-44.
int16_t function_key_code(int16_t n) {
  uint16_t scan = n == 11 ? 0x85 : n == 12 ? 0x86 : static_cast<uint16_t>(0x3a + n);
  return static_cast<int16_t>(static_cast<uint16_t>(0xff00 + scan));
}

// What a line does to its item: value is the text after the key. False when
// the line is refused: then the item stays and nothing is stored.
using ApplyKey = bool (*)(ItemTable& table, MenuItem& item, std::string_view value, StartTimes& times);

bool apply_accel(ItemTable&, MenuItem& item, std::string_view value, StartTimes&) {
  int16_t n;
  if (!value.empty() && value[0] == 'F') {
    if (!scan_decimal(value.substr(1), n)) return false;
    item.accel_key = function_key_code(n);
  } else {
    if (!scan_hex(value, n)) return false;
    item.accel_key = static_cast<int16_t>(static_cast<uint16_t>(0xff00 + static_cast<uint16_t>(n)));
  }
  return true;
}

bool apply_check(ItemTable&, MenuItem& item, std::string_view value, StartTimes&) {
  if (same_any_case(value, "on+1"))
    item.check_mode = 2;
  else
    item.check_mode = same_any_case(value, "on") ? 1 : 0;
  return true;
}

// A start time's line is kept whatever its value; one that cannot be read
// offers nothing.
bool read_start_time(ItemTable&, MenuItem&, std::string_view value, StartTimes& times) {
  times.kind = StartTimes::kOne;
  times.readable = scan_fields(value, "dcd", times.n) == 3;
  return true;
}

bool read_start_series(ItemTable&, MenuItem&, std::string_view value, StartTimes& times) {
  times.kind = StartTimes::kSeries;
  times.readable = scan_fields(value, "dcdcdcdcd", times.n) == 9;
  return true;
}

bool read_start_after(ItemTable&, MenuItem&, std::string_view value, StartTimes& times) {
  times.kind = StartTimes::kAfter;
  times.readable = scan_decimal(value, times.n[0]);
  return true;
}

// "on" marks the item as its menu's default, numbered so that the last one
// read wins; anything else clears it (a state file's DEFAULT=off).
bool apply_default(ItemTable& table, MenuItem& item, std::string_view value, StartTimes&) {
  item.default_set = same_any_case(value, "on") ? ++table.defaults_read : 0;
  return true;
}

struct ItemKey {
  std::string_view key;
  ApplyKey apply;
};

// Every item key, in the order they are tested; a key's number is its place
// here. A new key is one more line.
constexpr ItemKey kItemKeys[] = {
    {"ACCEL=", apply_accel},
    {"CHECK=", apply_check},
    {"STARTTIME=", read_start_time},
    {"STARTTIMES=", read_start_series},
    {"AFTER=", read_start_after},
    {"DEFAULT=", apply_default},
};
static_assert(std::size(kItemKeys) <= kItemKeySlots);

// The keys by their first letter (bit i: key i), so that a line is matched
// only against the keys it can be: most lines of a state file are none.
constexpr auto kKeysByLetter = [] {
  static_assert(std::size(kItemKeys) <= 32);
  std::array<uint32_t, 26> keys{};
  for (size_t i = 0; i < std::size(kItemKeys); ++i) keys[static_cast<size_t>(kItemKeys[i].key[0] - 'A')] |= 1u << i;
  return keys;
}();

}  // namespace

int item_key_number(std::string_view line) {
  if (line.empty()) return -1;
  const auto letter = static_cast<unsigned>(static_cast<unsigned char>(ascii_upper(line[0])) - 'A');
  if (letter >= kKeysByLetter.size()) return -1;
  // In table order, as the keys are tested.
  for (uint32_t keys = kKeysByLetter[letter]; keys; keys &= keys - 1) {
    const int i = std::countr_zero(keys);
    const std::string_view key = kItemKeys[i].key;
    if (line.size() >= key.size() && line[key.size() - 1] == '=' && begins_any_case(line, key)) return i;
  }
  return -1;
}

std::string_view item_key_name(int number) {
  return number >= 0 && static_cast<size_t>(number) < std::size(kItemKeys) ? kItemKeys[number].key : std::string_view();
}

int16_t parse_check_value(std::string_view line) {
  size_t eq = 0;  // a loop, not find: the "=" is a few bytes in
  while (eq < line.size() && line[eq] != '=') ++eq;
  if (eq == line.size()) return 0;
  ItemTable unused;
  MenuItem item;
  StartTimes none;
  apply_check(unused, item, line.substr(eq + 1), none);
  return item.check_mode;
}

bool parse_item_key(Launcher& k, int index, std::string_view line, std::string_view own, int store_flag) {
  const int item_key = item_key_number(line);
  if (item_key < 0) return false;
  if (index < 0) return true;
  MenuItem& item = k.table.items[static_cast<size_t>(index)];
  StartTimes times;
  if (!kItemKeys[item_key].apply(k.table, item, line.substr(kItemKeys[item_key].key.size()), times)) return true;
  if (times.kind != StartTimes::kNone) {
    times.id = item.id;
    // The state file's start times wait until the whole file shows which
    // of them a later line of the same item and key supersedes.
    if (store_flag == 1)
      hold_start_times(k, index, item_key, times);
    else
      offer_start_times(k, times);
  }
  if (store_flag == 1) store_item_line(k.store, item.id, own, item_key);
  return true;
}

}  // namespace karvel

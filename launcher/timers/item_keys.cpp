#include "launcher/timers/item_keys.h"

#include <iterator>

#include "launcher/state/formatted_input.h"
#include "launcher/state/key_compare.h"
#include "launcher/timers/override_store.h"
#include "launcher/timers/schedule.h"

namespace karvel {

namespace {

// PC scan codes of F11 and F12 do not follow F1-F10's 3B-44.
int16_t function_key_code(int16_t n) {
  uint16_t scan = n == 11 ? 0x85 : n == 12 ? 0x86 : static_cast<uint16_t>(0x3a + n);
  return static_cast<int16_t>(static_cast<uint16_t>(0xff00 + scan));
}

// False when no number can be read: then the item stays and nothing is stored.
bool parse_accel(MenuItem& item, std::string_view line) {
  std::string_view value = line.substr(6);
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

void parse_start_time(Launcher& k, int16_t id, std::string_view value) {
  int16_t n[2];
  if (scan_fields(value, "dcd", n) == 3) offer_start_time(k, n[0], n[1], id);
}

void parse_start_series(Launcher& k, int16_t id, std::string_view value) {
  int16_t n[5];
  if (scan_fields(value, "dcdcdcdcd", n) == 9) offer_start_series(k, n[0], n[1], n[2], n[3], n[4], id);
}

void parse_start_after(Launcher& k, int16_t id, std::string_view value) {
  int16_t n;
  if (scan_decimal(value, n)) offer_start_after(k, n, id);
}

// In the order they are tested; a key's number is its place here.
enum ItemKey { kAccel, kCheck, kStartTime, kStartTimes, kAfter, kDefault };
constexpr std::string_view kItemKeys[] = {"ACCEL=", "CHECK=", "STARTTIME=", "STARTTIMES=", "AFTER=", "DEFAULT="};

int find_item_key(std::string_view line) {
  if (line.empty()) return -1;
  const char first = ascii_upper(line[0]);
  for (int i = 0; i < static_cast<int>(std::size(kItemKeys)); ++i) {
    const std::string_view key = kItemKeys[i];
    if (key[0] != first || line.size() < key.size() || line[key.size() - 1] != '=') continue;
    if (begins_any_case(line, key)) return i;
  }
  return -1;
}

// "on" marks the item as its menu's default, numbered so that the last one
// read wins; anything else clears it (a state file's DEFAULT=off).
void parse_default(ItemTable& table, MenuItem& item, std::string_view line) {
  item.default_set = same_any_case(line.substr(8), "on") ? ++table.defaults_read : 0;
}

}  // namespace

int16_t parse_check_value(std::string_view line) {
  size_t eq = 0;  // a loop, not find: the "=" is a few bytes in
  while (eq < line.size() && line[eq] != '=') ++eq;
  if (eq == line.size()) return 0;
  std::string_view value = line.substr(eq + 1);
  if (same_any_case(value, "on+1")) return 2;
  return same_any_case(value, "on") ? 1 : 0;
}

bool parse_item_key(Launcher& k, int index, std::string_view line, std::string_view own, int store_flag) {
  const int key = find_item_key(line);
  if (key < 0) return false;
  if (index < 0) return true;
  MenuItem& item = k.table.items[static_cast<size_t>(index)];
  switch (key) {
    case kAccel:
      if (!parse_accel(item, line)) return true;
      break;
    case kCheck: item.check_mode = parse_check_value(line); break;
    case kStartTime: parse_start_time(k, item.id, line.substr(10)); break;
    case kStartTimes: parse_start_series(k, item.id, line.substr(11)); break;
    case kAfter: parse_start_after(k, item.id, line.substr(6)); break;
    case kDefault: parse_default(k.table, item, line); break;
  }
  if (store_flag == 1) store_item_line(k.store, item.id, own, key);
  return true;
}

}  // namespace karvel

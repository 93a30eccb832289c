#include "launcher/core/settings.h"

#include <array>
#include <iterator>

#include "launcher/state/formatted_input.h"
#include "launcher/state/key_compare.h"
#include "launcher/timers/override_store.h"

namespace karvel {

namespace {

enum class Value { kPosition, kMax, kOnOff, kText, kAttribute, kSeconds };

struct SettingKey {
  std::string_view key;  // compared over its whole length, "=" included
  bool any_case;
  Value value;
  int16_t Settings::*field = nullptr;  // the flag or attribute it sets
};

// In the order the parser tests them; the first match decides.
constexpr SettingKey kKeys[] = {
    {"locate=", false, Value::kPosition},                                   // column and row of the top menu
    {"max=", false, Value::kMax},                                           // lowers the screen size
    {"leftspace=", true, Value::kOnOff, &Settings::leftspace},              // wallpaper leaves the left columns
    {"currenttimedisp=", true, Value::kOnOff, &Settings::currenttimedisp},  // clock on row 0
    {"shadow=", true, Value::kOnOff, &Settings::shadow},                    // window shadows
    {"info=", false, Value::kText},                                         // information file
    {"exitprompt=", true, Value::kOnOff, &Settings::exitprompt},            // ask before quitting
    {"escape2top=", true, Value::kOnOff, &Settings::escape2top},            // Escape returns to the top menu
    {"wallpaper=", false, Value::kText},                                    // pattern or command
    {"attr_normal=", true, Value::kAttribute, &Settings::attr_normal},      // frames and item lines
    {"attr_shadow=", true, Value::kAttribute, &Settings::attr_shadow},      // shadows
    {"attr_cursor=", true, Value::kAttribute, &Settings::attr_cursor},      // selection bar
    {"attr_infotxt=", true, Value::kAttribute, &Settings::attr_infotxt},    // information box
    {"attr_wall=", true, Value::kAttribute, &Settings::attr_wall},          // wallpaper pattern
    {"attr_time=", true, Value::kAttribute, &Settings::attr_time},          // clock and Next Timer
    {"countdown=", true, Value::kSeconds, &Settings::countdown},            // warning before a start time
};

void apply_max(ScreenState& screen, std::string_view value) {
  int16_t n[2] = {0, 0};
  scan_fields(value, "dcd", n);
  if (n[0] > 0 && n[0] < screen.screen_cols) screen.screen_cols = n[0];
  if (n[1] > 0 && n[1] < screen.screen_rows) screen.screen_rows = n[1];
  if (n[0] > 0 && (screen.max_cols == 0 || n[0] < screen.max_cols)) screen.max_cols = n[0];
  if (n[1] > 0 && (screen.max_rows == 0 || n[1] < screen.max_rows)) screen.max_rows = n[1];
}

// True when both numbers were read.
bool apply_position(Settings& s, std::string_view value) {
  int16_t n[2] = {s.locate_col, s.locate_row};
  int fields = scan_fields(value, "dcd", n);
  if (fields >= 1) s.locate_col = n[0];
  if (fields >= 3) s.locate_row = n[1];
  return fields >= 3;
}

// 1 to 3600 seconds; anything else leaves the setting as it was.
bool apply_seconds(int16_t& field, std::string_view value) {
  int16_t n;
  if (!scan_decimal(value, n) || n < 1 || n > 3600) return false;
  field = n;
  return true;
}

// A file name or a command line is used as the file holds it; an inline
// wallpaper pattern is shown, so it takes the Shift-JIS text.
std::string_view text_value(const SettingKey& key, std::string_view value, std::string_view own_value) {
  if (key.key == "wallpaper=" && value.starts_with('"')) return value;
  return own_value;
}

// False when a value that cannot be read left some of the setting as an
// earlier line had it: then that line still counts.
bool apply(Launcher& k, const SettingKey& key, std::string_view line, std::string_view own) {
  std::string_view value = line.substr(key.key.size());
  Settings& s = k.settings;
  switch (key.value) {
    case Value::kPosition: return apply_position(s, value);
    case Value::kMax: apply_max(k.screen, value); break;
    case Value::kOnOff: s.*key.field = parse_on_off(line); break;
    case Value::kText: {
      const bool info = key.key == "info=";
      (info ? s.info : s.wallpaper).assign(text_value(key, value, own.substr(key.key.size())));
      // A line of a UTF-8 file reaches here converted, and its own bytes apart.
      (info ? s.info_form : s.wallpaper_form) =
          own.data() == line.data() ? platform::NameText::kShiftJis : platform::NameText::kUtf8;
      break;
    }
    case Value::kAttribute: return scan_hex(value, s.*key.field);
    case Value::kSeconds: return apply_seconds(s.*key.field, value);
  }
  return true;
}

// The number of the setting the line begins with, in table order; -1 for none.
// A state file of any length passes every line through here, so the first
// byte sorts out most keys before any is compared whole.
int find_key(std::string_view line) {
  // For each first byte, the keys that may begin with it, one bit each.
  static constexpr auto kKeysByFirstByte = [] {
    std::array<uint32_t, 256> by_byte{};
    for (size_t i = 0; i < std::size(kKeys); ++i) {
      const unsigned char first = static_cast<unsigned char>(kKeys[i].key[0]);
      by_byte[first] |= 1u << i;
      if (kKeys[i].any_case) by_byte[first - 32] |= 1u << i;
    }
    return by_byte;
  }();
  if (line.empty()) return -1;
  for (unsigned keys = kKeysByFirstByte[static_cast<unsigned char>(line[0])]; keys; keys &= keys - 1) {
    const int i = __builtin_ctz(keys);
    const SettingKey& key = kKeys[i];
    // The "=" in its place rules out nearly every other key at one byte.
    if (line.size() < key.key.size() || line[key.key.size() - 1] != '=') continue;
    if (key.any_case ? begins_any_case(line, key.key) : begins_exact(line, key.key)) return i;
  }
  return -1;
}

// Whether a setting, a keyword or a menu header may begin the line: most
// lines of a state file are ruled out by their first byte alone.
bool can_begin_setting(std::string_view line) {
  static constexpr auto kFirstBytes = [] {
    std::array<bool, 256> first{};
    for (const SettingKey& key : kKeys) {
      first[static_cast<unsigned char>(key.key[0])] = true;
      if (key.any_case) first[static_cast<unsigned char>(key.key[0] - 32)] = true;
    }
    for (char c : {'t', 'T', 'c', 'C', '{'}) first[static_cast<unsigned char>(c)] = true;  // timeroff, change
    return first;
  }();
  return !line.empty() && kFirstBytes[static_cast<unsigned char>(line[0])];
}

// Numbers of the two keywords, after the keys of the table.
constexpr int kTimeroff = static_cast<int>(std::size(kKeys));
constexpr int kChange = kTimeroff + 1;

int16_t header_number(std::string_view line) {
  int16_t n;
  if (line.size() < 3 || !scan_decimal(line.substr(2), n)) return -1;
  return n;
}

}  // namespace

int16_t parse_on_off(std::string_view line) {
  size_t eq = line.find('=');
  if (eq == std::string_view::npos) return 0;
  return same_any_case(line.substr(eq + 1), "on") ? 1 : 0;
}

int16_t parse_setting_line(Launcher& k, std::string_view line, std::string_view own, int store_flag) {
  if (!can_begin_setting(line)) return kNotASetting;
  int key = find_key(line);
  bool overrides = true;
  if (key >= 0) {
    overrides = apply(k, kKeys[key], line, own);
  } else if (same_any_case(line, "timeroff")) {
    k.schedule.next_start_hour = -1;
    k.schedule.next_start_minute = -1;
    k.offered.clear();
    key = kTimeroff;
  } else if (same_any_case(line, "change")) {
    k.store.change_flag = 1;
    key = kChange;
  } else {
    return !line.empty() && line[0] == '{' ? header_number(line) : kNotASetting;
  }
  if (store_flag == 0) return kSettingTaken;
  // Of several max= lines the smallest size wins, so each stays in force.
  if (key < kTimeroff && kKeys[key].value == Value::kMax) key = kNeverSuperseded;
  return store_setting_line(k.store, own, key, overrides) == kStoreFull ? kStoreFull : kSettingTaken;
}

}  // namespace karvel

#include "launcher/core/settings.h"

#include <array>
#include <iterator>

#include "launcher/state/formatted_input.h"
#include "launcher/state/keyword_compare.h"
#include "launcher/timers/override_store.h"

namespace karvel {

namespace {

struct SettingKey {
  std::string_view key;  // compared over its whole length, "=" included
  bool any_case;
  SettingValue value;
  int16_t Settings::*field = nullptr;  // the attribute or number it sets
  bool Settings::*flag = nullptr;      // the on/off flag it sets
};

// In the order the parser tests them; the first match decides.
constexpr SettingKey kSettingKeys[] = {
    {"locate=", false, SettingValue::kPosition},                                   // column and row of the top menu
    {"max=", false, SettingValue::kMax},                                           // lowers the screen size
    {"leftspace=", true, SettingValue::kOnOff, {}, &Settings::leftspace},            // wallpaper leaves the left columns
    {"currenttimedisp=", true, SettingValue::kOnOff, {}, &Settings::currenttimedisp},  // clock on row 0
    {"shadow=", true, SettingValue::kOnOff, {}, &Settings::shadow},                  // window shadows
    {"info=", false, SettingValue::kText},                                         // information file
    {"exitprompt=", true, SettingValue::kOnOff, {}, &Settings::exitprompt},          // ask before quitting
    {"escape2top=", true, SettingValue::kOnOff, {}, &Settings::escape2top},          // Escape returns to the top menu
    {"wallpaper=", false, SettingValue::kText},                                    // pattern or command
    {"attr_normal=", true, SettingValue::kAttribute, &Settings::attr_normal},      // frames and item lines
    {"attr_shadow=", true, SettingValue::kAttribute, &Settings::attr_shadow},      // shadows
    {"attr_cursor=", true, SettingValue::kAttribute, &Settings::attr_cursor},      // selection bar
    {"attr_infotxt=", true, SettingValue::kAttribute, &Settings::attr_infotxt},    // information box
    {"attr_wall=", true, SettingValue::kAttribute, &Settings::attr_wall},          // wallpaper pattern
    {"attr_time=", true, SettingValue::kAttribute, &Settings::attr_time},          // clock and Next Timer
    {"countdown=", true, SettingValue::kSeconds, &Settings::countdown},            // warning before a start time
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
std::string_view text_value(const SettingKey& setting, std::string_view value, std::string_view own_value) {
  if (setting.key == "wallpaper=" && value.starts_with('"')) return value;
  return own_value;
}

// False when a value that cannot be read left some of the setting as an
// earlier line had it: then that line still counts.
bool apply(Launcher& k, const SettingKey& setting, std::string_view line, std::string_view own) {
  std::string_view value = line.substr(setting.key.size());
  Settings& s = k.settings;
  switch (setting.value) {
    case SettingValue::kPosition: return apply_position(s, value);
    case SettingValue::kMax: apply_max(k.screen, value); break;
    case SettingValue::kOnOff: s.*setting.flag = parse_on_off(line); break;
    case SettingValue::kText: {
      const bool info = setting.key == "info=";
      (info ? s.info : s.wallpaper).assign(text_value(setting, value, own.substr(setting.key.size())));
      // A line of a UTF-8 file reaches here converted, and its own bytes apart.
      (info ? s.info_form : s.wallpaper_form) =
          own.data() == line.data() ? platform::NameText::kShiftJis : platform::NameText::kUtf8;
      break;
    }
    case SettingValue::kAttribute: return scan_hex(value, s.*setting.field);
    case SettingValue::kSeconds: return apply_seconds(s.*setting.field, value);
    case SettingValue::kKeyword: break;  // no key of the table
  }
  return true;
}

// The number of the setting the line begins with, in table order; -1 for none.
// A state file of any length passes every line through here, so the first
// byte sorts out most keys before any is compared whole.
int find_setting_key(std::string_view line) {
  // For each first byte, the keys that may begin with it, one bit each.
  static constexpr auto kSettingKeysByFirstByte = [] {
    std::array<uint32_t, 256> by_byte{};
    for (size_t i = 0; i < std::size(kSettingKeys); ++i) {
      const unsigned char first = static_cast<unsigned char>(kSettingKeys[i].key[0]);
      by_byte[first] |= 1u << i;
      if (kSettingKeys[i].any_case) by_byte[first - 32] |= 1u << i;
    }
    return by_byte;
  }();
  if (line.empty()) return -1;
  for (unsigned keys = kSettingKeysByFirstByte[static_cast<unsigned char>(line[0])]; keys; keys &= keys - 1) {
    const int i = __builtin_ctz(keys);
    const SettingKey& setting = kSettingKeys[i];
    // The "=" in its place rules out nearly every other key at one byte.
    if (line.size() < setting.key.size() || line[setting.key.size() - 1] != '=') continue;
    if (setting.any_case ? begins_any_case(line, setting.key) : begins_exact(line, setting.key)) return i;
  }
  return -1;
}

// Whether a setting, a keyword or a menu header may begin the line: most
// lines of a state file are ruled out by their first byte alone.
bool can_begin_setting(std::string_view line) {
  static constexpr auto kFirstBytes = [] {
    std::array<bool, 256> first{};
    for (const SettingKey& setting : kSettingKeys) {
      first[static_cast<unsigned char>(setting.key[0])] = true;
      if (setting.any_case) first[static_cast<unsigned char>(setting.key[0] - 32)] = true;
    }
    for (char c : {'t', 'T', 'c', 'C', '{'}) first[static_cast<unsigned char>(c)] = true;  // timeroff, change
    return first;
  }();
  return !line.empty() && kFirstBytes[static_cast<unsigned char>(line[0])];
}

// Numbers of the two keywords, after the keys of the table.
constexpr int kTimeroff = static_cast<int>(std::size(kSettingKeys));
constexpr int kChange = kTimeroff + 1;

int16_t header_number(std::string_view line) {
  int16_t n;
  if (line.size() < 3 || !scan_decimal(line.substr(2), n)) return -1;
  return n;
}

}  // namespace

SettingMatch match_setting(std::string_view line) {
  if (!can_begin_setting(line)) return {};
  if (const int i = find_setting_key(line); i >= 0) return {kSettingKeys[i].key, kSettingKeys[i].value};
  if (same_any_case(line, "timeroff")) return {"timeroff", SettingValue::kKeyword};
  if (same_any_case(line, "change")) return {"change", SettingValue::kKeyword};
  return {};
}

std::vector<std::string_view> setting_keywords() {
  std::vector<std::string_view> keys;
  for (const SettingKey& setting : kSettingKeys) keys.push_back(setting.key);
  keys.push_back("timeroff");
  keys.push_back("change");
  return keys;
}

bool setting_any_case(std::string_view key) {
  for (const SettingKey& setting : kSettingKeys)
    if (setting.key == key) return setting.any_case;
  return true;
}

bool parse_on_off(std::string_view line) {
  size_t eq = line.find('=');
  return eq != std::string_view::npos && same_any_case(line.substr(eq + 1), "on");
}

int16_t parse_setting_line(Launcher& k, std::string_view line, std::string_view own, int store_flag) {
  if (!can_begin_setting(line)) return kNotASetting;
  int setting = find_setting_key(line);
  bool overrides = true;
  if (setting >= 0) {
    overrides = apply(k, kSettingKeys[setting], line, own);
  } else if (same_any_case(line, "timeroff")) {
    k.schedule.next_start_hour = -1;
    k.schedule.next_start_minute = -1;
    k.offered.clear();
    setting = kTimeroff;
  } else if (same_any_case(line, "change")) {
    k.store.change_flag = true;
    setting = kChange;
  } else {
    return !line.empty() && line[0] == '{' ? header_number(line) : kNotASetting;
  }
  if (store_flag == 0) return kSettingTaken;
  // Of several max= lines the smallest size wins, so each stays in force.
  if (setting < kTimeroff && kSettingKeys[setting].value == SettingValue::kMax) setting = kNeverSuperseded;
  return store_setting_line(k.store, own, setting, overrides) == kStoreFull ? kStoreFull : kSettingTaken;
}

}  // namespace karvel

#include "launcher/core/settings.h"

#include "launcher/state/formatted_input.h"
#include "launcher/state/key_compare.h"
#include "launcher/timers/override_store.h"

namespace karvel {

namespace {

enum class Value { kPosition, kMax, kOnOff, kText, kAttribute };

struct SettingKey {
  std::string_view key;  // compared over its whole length, "=" included
  bool any_case;
  Value value;
};

// In the order the parser tests them; the first match decides.
const SettingKey kKeys[] = {
    {"locate=", false, Value::kPosition},        // column and row of the top menu
    {"max=", false, Value::kMax},                // lowers the screen size
    {"leftspace=", true, Value::kOnOff},         // wallpaper leaves the left columns
    {"currenttimedisp=", true, Value::kOnOff},   // clock on row 0
    {"shadow=", true, Value::kOnOff},            // window shadows
    {"info=", false, Value::kText},              // information file
    {"exitprompt=", true, Value::kOnOff},        // ask before quitting
    {"escape2top=", true, Value::kOnOff},        // Escape returns to the top menu
    {"wallpaper=", false, Value::kText},         // pattern or command
    {"attr_normal=", true, Value::kAttribute},   // frames and item lines
    {"attr_shadow=", true, Value::kAttribute},   // shadows
    {"attr_cursor=", true, Value::kAttribute},   // selection bar
    {"attr_infotxt=", true, Value::kAttribute},  // information box
    {"attr_wall=", true, Value::kAttribute},     // wallpaper pattern
    {"attr_time=", true, Value::kAttribute},     // clock and Next Timer
};

int16_t* flag_of(Settings& s, std::string_view key) {
  if (key == "leftspace=") return &s.leftspace;
  if (key == "currenttimedisp=") return &s.currenttimedisp;
  if (key == "shadow=") return &s.shadow;
  if (key == "exitprompt=") return &s.exitprompt;
  return &s.escape2top;
}

int16_t* attribute_of(Settings& s, std::string_view key) {
  if (key == "attr_normal=") return &s.attr_normal;
  if (key == "attr_shadow=") return &s.attr_shadow;
  if (key == "attr_cursor=") return &s.attr_cursor;
  if (key == "attr_infotxt=") return &s.attr_infotxt;
  if (key == "attr_wall=") return &s.attr_wall;
  return &s.attr_time;
}

void apply_max(ScreenState& screen, std::string_view value) {
  int16_t n[2] = {0, 0};
  scan_fields(value, "dcd", n);
  if (n[0] > 0 && n[0] < screen.screen_cols) screen.screen_cols = n[0];
  if (n[1] > 0 && n[1] < screen.screen_rows) screen.screen_rows = n[1];
  if (n[0] > 0 && (screen.max_cols == 0 || n[0] < screen.max_cols)) screen.max_cols = n[0];
  if (n[1] > 0 && (screen.max_rows == 0 || n[1] < screen.max_rows)) screen.max_rows = n[1];
}

void apply_position(Settings& s, std::string_view value) {
  int16_t n[2] = {s.locate_col, s.locate_row};
  int fields = scan_fields(value, "dcd", n);
  if (fields >= 1) s.locate_col = n[0];
  if (fields >= 3) s.locate_row = n[1];
}

void apply(Launcher& k, const SettingKey& key, std::string_view line) {
  std::string_view value = line.substr(key.key.size());
  Settings& s = k.settings;
  switch (key.value) {
    case Value::kPosition: apply_position(s, value); break;
    case Value::kMax: apply_max(k.screen, value); break;
    case Value::kOnOff: *flag_of(s, key.key) = parse_on_off(line); break;
    case Value::kText: (key.key == "info=" ? s.info : s.wallpaper).assign(value); break;
    case Value::kAttribute: scan_hex(value, *attribute_of(s, key.key)); break;
  }
}

const SettingKey* find_key(std::string_view line) {
  for (const auto& key : kKeys) {
    bool match = key.any_case ? begins_any_case(line, key.key) : begins_exact(line, key.key);
    if (match) return &key;
  }
  return nullptr;
}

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

int16_t parse_setting_line(Launcher& k, std::string_view line, int store_flag) {
  const SettingKey* key = find_key(line);
  if (key) {
    apply(k, *key, line);
  } else if (same_any_case(line, "timeroff")) {
    k.schedule.next_start_hour = -1;
    k.schedule.next_start_minute = -1;
  } else if (same_any_case(line, "change")) {
    k.store.change_flag = 1;
  } else {
    return !line.empty() && line[0] == '{' ? header_number(line) : kNotASetting;
  }
  if (store_flag == 0) return kSettingTaken;
  return store_setting_line(k.store, line) == kStoreFull ? kStoreFull : kSettingTaken;
}

}  // namespace karvel

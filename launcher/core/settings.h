// Settings lines of both input files.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "launcher/state/context.h"
#include "launcher/timers/override_store.h"  // kStoreFull, the store's own result

namespace karvel {

inline constexpr int16_t kSettingTaken = -2;
inline constexpr int16_t kNotASetting = -1;

// Applies one line if it is a setting: -2 taken, -10 taken but not stored,
// -1 neither setting nor header; for a line beginning with "{" the header's
// number (or -1 when none can be read).
// own: the line as its file holds it (UTF-8 for a UTF-8 file), which file
// names, commands and the stored line keep; the keys are the same in both.
int16_t parse_setting_line(Launcher& k, std::string_view line, std::string_view own, int store_flag);
inline int16_t parse_setting_line(Launcher& k, std::string_view line, int store_flag) {
  return parse_setting_line(k, line, line, store_flag);
}
// How a setting's value is read.
enum class SettingValue { kPosition, kMax, kOnOff, kText, kAttribute, kSeconds, kKeyword };
// The key or keyword a line begins with, as the parser matches it, and how
// its value is read; key empty for none (a header line included).
struct SettingMatch {
  std::string_view key;
  SettingValue value = SettingValue::kKeyword;
};
SettingMatch match_setting(std::string_view line);
// Every key and keyword, in the order the parser tests them.
std::vector<std::string_view> setting_keywords();
// Whether letter case is ignored when key is compared.
bool setting_any_case(std::string_view key);
// Whether the text after the line's first "=" is "on" in any case.
bool parse_on_off(std::string_view line);

}  // namespace karvel

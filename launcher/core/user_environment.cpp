#include "launcher/core/user_environment.h"

#include <string>

#include "launcher/state/keyword_compare.h"
#include "launcher/state/user_texts.h"

namespace karvel {

namespace {

struct ColorName {
  std::string_view name;
  // A pointer to member, so that one constant table serves whichever Settings object the parser is
  // given.
  int16_t Settings::*field;
};

// The attr_* settings by the names after their "attr_".
constexpr ColorName kColorNames[] = {
    {"normal", &Settings::attr_normal},    // frames and item lines
    {"cursor", &Settings::attr_cursor},    // the selection bar
    {"shadow", &Settings::attr_shadow},    // window shadows
    {"infotxt", &Settings::attr_infotxt},  // the information box
    {"wall", &Settings::attr_wall},        // the wallpaper
    {"time", &Settings::attr_time},        // the clock and Next Timer
};

// Bright white on black everywhere but the bar, black on cyan, which no
// other part of the screen shares; shadows dark grey, the clock yellow.
constexpr std::string_view kHighContrast = "normal=0f,cursor=30,shadow=08,infotxt=0f,wall=07,time=0e";

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = ascii_upper(c);
  return c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

// One or two hex digits, with or without the 0x that the attr_ settings take.
bool parse_attribute(std::string_view text, int16_t& attr) {
  // The prefix goes only when something follows it: "0x1f" leaves "1f", while a bare "0x" stays
  // and fails at its x.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
  if (text.empty() || text.size() > 2) return false;
  int v = 0;
  for (char c : text) {
    if (hex_digit(c) < 0) return false;
    // "1f" gives 1, then 1 * 16 + 15 = 31; with two digits at most the value cannot pass 255.
    v = v * 16 + hex_digit(c);
  }
  attr = static_cast<int16_t>(v);
  return true;
}

bool parse_color_entry(std::string_view entry, Settings& s) {
  size_t eq = entry.find('=');
  if (eq == std::string_view::npos) return false;
  std::string_view name = entry.substr(0, eq);
  if (begins_any_case(name, "attr_")) name.remove_prefix(5);  // the setting's own name serves too
  for (const ColorName& c : kColorNames)
    if (same_any_case(name, c.name)) return parse_attribute(entry.substr(eq + 1), s.*c.field);
  return false;
}

// A descriptor number: decimal digits only, at most nine of them.
bool parse_descriptor(std::string_view text, int& fd) {
  // Nine digits reach 999999999 at most, so the int below cannot overflow. After a false return fd
  // may hold part of a number.
  if (text.empty() || text.size() > 9) return false;
  fd = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    fd = fd * 10 + (c - '0');
  }
  return true;
}

void report(Launcher& k, const char* name, const std::string& value, const char* why) {
  k.platform.console().raw(std::string(name) + "=" + value);
  k.platform.console().text(why);
  k.platform.console().flush();
}

// An empty variable counts as unset: it is passed over, not reported as malformed.
bool set_and_not_empty(const std::optional<std::string>& v) { return v && !v->empty(); }

// Matches in lower case only, unlike the colour names; on false, mode keeps its value.
bool parse_cursor_mode(std::string_view text, CursorMode& mode) {
  if (text == "bar") {
    mode = CursorMode::kBar;
  } else if (text == "hidden") {
    mode = CursorMode::kHidden;
  } else {
    return false;
  }
  return true;
}

}  // namespace

UserEnvironment read_user_environment(VariableLookup value) {
  auto set_and_not_empty = [value](const char* name) {
    const std::optional<std::string> v = value(name);
    return v && !v->empty();
  };
  UserEnvironment env;
  env.plain = set_and_not_empty("ACCESSIBLE") || value("KARVEL_PLAIN") == "1";
  env.result_fd = value("KARVEL_RESULT_FD");
  env.log_path = value("KARVEL_LOG");
  env.colors = value("KARVEL_COLORS");
  env.no_color = set_and_not_empty("NO_COLOR");
  env.cursor = value("KARVEL_CURSOR");
  env.mouse = value("KARVEL_MOUSE");
  env.ambiguous = value("KARVEL_AMBIGUOUS");
  // The locale's language as POSIX ranks its variables: the first one set wins.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const std::optional<std::string> v = value(name);
    if (!v || v->empty()) continue;
    env.japanese = v->starts_with("ja");
    break;
  }
  return env;
}

bool parse_user_colors(std::string_view colors, Settings& s) {
  if (same_any_case(colors, "high-contrast")) colors = kHighContrast;
  // Entries land in a copy, so that a bad one late in the list leaves s wholly unchanged.
  Settings taken = s;
  for (;;) {
    size_t comma = colors.find(',');
    // "wall=07,time=0e" is cut at 7, leaving "time=0e" for the next round. An empty piece, as
    // after a trailing comma, has no '=' and fails the whole value; of two entries for one name
    // the later wins.
    if (!parse_color_entry(colors.substr(0, comma), taken)) return false;
    if (comma == std::string_view::npos) break;
    colors.remove_prefix(comma + 1);
  }
  s = taken;
  return true;
}

bool take_user_environment(Launcher& k, const UserEnvironment& env) {
  k.environment = env;
  if (set_and_not_empty(env.result_fd)) {
    int fd = -1;
    if (!parse_descriptor(*env.result_fd, fd)) {
      report(k, "KARVEL_RESULT_FD", *env.result_fd, texts::kBadVariable);
      return false;
    }
    if (!k.platform.descriptor_writable(fd)) {
      report(k, "KARVEL_RESULT_FD", *env.result_fd, texts::kDescriptorNotOpen);
      return false;
    }
    k.outcome.result_fd = fd;
  }
  if (set_and_not_empty(env.log_path)) k.outcome.log_path = *env.log_path;
  if (set_and_not_empty(env.cursor) && !parse_cursor_mode(*env.cursor, k.cursor_mode)) {
    report(k, "KARVEL_CURSOR", *env.cursor, texts::kBadVariable);
    return false;
  }
  if (set_and_not_empty(env.colors)) {
    Settings scratch;
    if (!parse_user_colors(*env.colors, scratch)) {
      report(k, "KARVEL_COLORS", *env.colors, texts::kBadVariable);
      return false;
    }
  }
  platform::Platform::DisplaySwitches display;
  display.no_color = env.no_color;
  display.mouse = env.mouse != "off";
  if (env.ambiguous == "narrow") display.ambiguous = 0;
  if (env.ambiguous == "wide") display.ambiguous = 1;
  k.platform.take_display_switches(display);
  return true;
}

void apply_user_colors(Launcher& k) {
  const UserEnvironment& env = k.environment;
  if (env.no_color || !set_and_not_empty(env.colors)) return;
  // The result needs no test: take_user_environment accepted this same string, and parsing does
  // not depend on what the Settings hold.
  parse_user_colors(*env.colors, k.settings);
}

}  // namespace karvel

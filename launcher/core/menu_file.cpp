#include "launcher/core/menu_file.h"

#include <cstdio>

#include "launcher/state/formatted_input.h"
#include "launcher/state/key_compare.h"
#include "launcher/core/settings.h"
#include "launcher/state/texts.h"
#include "launcher/screen/sjis.h"
#include "launcher/timers/item_keys.h"
#include "platform/text_reader.h"

namespace karvel {

namespace {

constexpr size_t kMaxCaption = 79;

// Reading state of one file.
struct Reading {
  int mode;
  bool in_section = false;  // the start marker was seen
  int16_t current_menu = -1;
  int selected_item = -1;   // mode 1: the item chosen by the last "ID=" line
};

std::string_view strip_leading_blanks(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  return line.substr(i);
}

int16_t add_item(Launcher& k, int16_t menu_no) {
  if (k.table.item_count >= kMaxItems) {
    k.platform.console().text(texts::kTooManyItems);
    return kTooManyItems;
  }
  MenuItem& item = k.table.items[static_cast<size_t>(k.table.item_count++)];
  item = MenuItem{};
  item.menu_no = menu_no;
  return kReadOk;
}

int current_item(const Launcher& k) { return k.table.item_count - 1; }

// "ID=n" or "SUB=n" for the current item.
int16_t set_item_id(Launcher& k, std::string_view number, bool submenu) {
  if (current_item(k) < 0) return submenu ? kSubBeforeItem : kIdBeforeItem;
  int16_t n;
  if (!scan_decimal(number, n)) return submenu ? kSubWithoutNumber : kIdWithoutNumber;
  MenuItem& item = k.table.items[static_cast<size_t>(current_item(k))];
  item.id = submenu ? static_cast<int16_t>(0u - static_cast<uint16_t>(n)) : n;
  return kReadOk;
}

int16_t menu_section_line(Launcher& k, Reading& r, std::string_view line) {
  if (r.current_menu < 0) {
    int16_t result = parse_setting_line(k, line, 0);
    if (result == kSettingTaken) return kReadOk;
    r.current_menu = result;
  }
  if (!line.empty() && line[0] == '{') {
    int16_t n;
    if (line.size() >= 3 && scan_decimal(line.substr(2), n)) r.current_menu = n;
  } else if (line == "[---]") {
    return add_item(k, r.current_menu);
  } else if (!line.empty() && line[0] == '[') {
    int16_t result = add_item(k, r.current_menu);
    if (result == kReadOk) parse_item_caption(line, k.table.items[static_cast<size_t>(current_item(k))]);
    return result;
  } else if (begins_any_case(line, "ID=")) {
    return set_item_id(k, line.substr(3), false);
  } else if (begins_any_case(line, "SUB=")) {
    return set_item_id(k, line.substr(4), true);
  } else {
    parse_item_key(k, current_item(k), line, 0);
  }
  return kReadOk;
}

// Sets done when the line is the end marker.
int16_t menu_file_line(Launcher& k, Reading& r, std::string_view line, bool& done) {
  if (!r.in_section) {
    r.in_section = same_any_case(line, ":KARVEL_INI");
    return kReadOk;
  }
  if (same_any_case(line, ":END_KARVEL_INI")) {
    done = true;
    return kReadOk;
  }
  return menu_section_line(k, r, strip_leading_blanks(line));
}

int first_item_with_id(const Launcher& k, int16_t id) {
  for (int i = 0; i < k.table.item_count; ++i)
    if (k.table.items[static_cast<size_t>(i)].id == id) return i;
  return -1;
}

int16_t state_file_line(Launcher& k, Reading& r, std::string_view line) {
  line = strip_leading_blanks(line);
  // A store that cannot grow is no error: the line still goes on below.
  if (parse_setting_line(k, line, 1) == kSettingTaken) return kReadOk;
  if (begins_any_case(line, "ID=")) {
    int16_t n;
    if (!scan_decimal(line.substr(3), n)) return kIdWithoutNumber;
    r.selected_item = first_item_with_id(k, n);
  } else if (r.selected_item >= 0) {
    parse_item_key(k, r.selected_item, line, 1);
  }
  return kReadOk;
}

}  // namespace

void parse_item_caption(std::string_view line, MenuItem& item) {
  std::string caption(line.size() >= 2 ? line.substr(1, line.size() - 2) : std::string_view());
  size_t amp = caption.find('&');
  if (amp != std::string::npos) {
    char h = amp + 1 < caption.size() ? caption[amp + 1] : 0;
    item.hotkey = static_cast<uint8_t>(ascii_upper(h));
    caption.erase(amp, 1);
  }
  item.caption = std::string(sjis_cut(caption, kMaxCaption));
}

int16_t read_menu_file(Launcher& k, const std::string& path, int mode) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    if (mode == kTimerState) return kReadOk;
    k.platform.console().text(texts::kCannotOpen);
    return kCannotOpen;
  }
  platform::TextReader reader(file, platform::TextReader::kSmallChunk);
  Reading r{mode};
  int16_t result = mode == kTimerState ? kReadOk : kNoEndMarker;
  std::string raw;
  bool done = false;
  while (!done && reader.next_whole_line(raw)) {
    std::string_view line = platform::TextLine{raw}.text();
    int16_t step = mode == kTimerState ? state_file_line(k, r, line) : menu_file_line(k, r, line, done);
    if (step != kReadOk) {
      result = step;
      break;
    }
    if (done) result = kReadOk;
  }
  std::fclose(file);
  return result;
}

}  // namespace karvel

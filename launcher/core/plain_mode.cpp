#include "launcher/core/plain_mode.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "launcher/core/key_loop.h"
#include "launcher/core/outcome.h"
#include "launcher/screen/info_box.h"
#include "launcher/state/keyword_compare.h"
#include "launcher/state/texts.h"
#include "platform/ascii_compare.h"
#include "launcher/timers/schedule.h"
#include "launcher/state/user_texts.h"

namespace karvel {

namespace {

constexpr int kInputEnded = -100000;  // no result of a choice or a timer is this

const MenuItem& item(const Launcher& k, int index) { return k.table.items[static_cast<size_t>(index)]; }

platform::ConsoleOut& out(Launcher& k) { return k.platform.console(); }

bool is_separator(const MenuItem& it) { return it.id == 0; }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// read_answer cuts off the first 11 characters, the length of "Next Timer ", to get the bare time:
// "Next Timer 9:05" gives "9:05". Change the wording and that offset together.
std::string next_timer_text(const Launcher& k) {
  char text[32];
  std::snprintf(text, sizeof text, "Next Timer %d:%02d", k.schedule.next_start_hour, k.schedule.next_start_minute);
  return text;
}

// The plain mode's own lines in the user's language: Japanese where the
// locale asks for it, English elsewhere.
const char* say(const Launcher& k, const char* japanese, const char* english) {
  return k.environment.japanese ? japanese : english;
}

// The caption names its hotkey itself, as a Japanese caption does in
// "メール(&M)": shown as "メール(M)", it needs no " (M)" after it.
bool shows_hotkey(const MenuItem& it) {
  const std::string& c = it.caption;
  for (size_t open = c.find('('); open != std::string::npos && open + 2 < c.size(); open = c.find('(', open + 1))
    if (c[open + 2] == ')' && platform::same_letter_any_case(c[open + 1], static_cast<char>(it.hotkey))) return true;
  return false;
}

// Numbered from 1, separators not numbered: number, caption, hotkey, marker.
void list_menu(Launcher& k) {
  const int menu = k.screen.current_menu;
  if (menu != 0) {
    for (int i = 0; i < k.table.item_count; ++i)
      if (item(k, i).id == -menu) {
        out(k).text("== " + item(k, i).caption + " ==\n");
        break;
      }
  }
  int number = 0;
  for (int i = 0; i < k.table.item_count; ++i) {
    const MenuItem& it = item(k, i);
    if (it.menu_no != menu) continue;
    if (is_separator(it)) {
      out(k).text("----\n");
      continue;
    }
    std::string line = std::to_string(++number) + ". " + it.caption;
    if (it.hotkey > 0x20 && it.hotkey < 0x7f && !shows_hotkey(it)) line += std::string(" (") + static_cast<char>(it.hotkey) + ")";
    if (it.id < 0) line += say(k, texts::kPlainSubmenu, texts::kPlainSubmenuEnglish);
    else if (it.check_mode != 0) line += say(k, texts::kPlainChecked, texts::kPlainCheckedEnglish);
    out(k).text(line + "\n");
  }
  if (menu != 0) out(k).text(std::string("0. ") + say(k, texts::kPlainBack, texts::kPlainBackEnglish) + "\n");
  if (k.schedule.next_start_hour >= 0) out(k).text(next_timer_text(k) + "\n");
}

// The item of the n-th numbered line of the current menu, or -1.
int numbered_item(const Launcher& k, int n) {
  int number = 0;
  for (int i = 0; i < k.table.item_count; ++i) {
    const MenuItem& it = item(k, i);
    // The count goes up last in the condition, so other menus' items and separators use up no
    // number: with A, a separator and B, 2 is B.
    if (it.menu_no == k.screen.current_menu && !is_separator(it) && ++number == n) return i;
  }
  return -1;
}

int hotkey_item(const Launcher& k, std::string_view answer) {
  if (answer.size() != 1) return -1;
  const uint8_t key = static_cast<uint8_t>(ascii_upper(answer[0]));
  for (int i = 0; i < k.table.item_count; ++i)
    if (item(k, i).menu_no == k.screen.current_menu && item(k, i).hotkey == key) return i;
  return -1;
}

// A whole answer of decimal digits; -1 for anything else.
int answer_number(std::string_view answer) {
  // Four digits at most keep the value within 9999, so the sum below cannot overflow.
  if (answer.empty() || answer.size() > 4) return -1;
  int n = 0;
  for (char c : answer) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

// One answer line; kNoDecision while waiting, the start item when its
// time comes first, kInputEnded when the input ends.
int read_answer(Launcher& k, std::string& answer, bool watch_clock) {
  for (;;) {
    int wait = watch_clock ? 1000 - k.platform.local_time().millisecond : -1;
    switch (k.platform.read_input_line(answer, wait)) {
      case platform::Platform::LineRead::kLine:
        // A script's answers are shown as a person's would be.
        if (!k.platform.input_echoes()) out(k).text(answer + "\n");
        return kNoDecision;
      case platform::Platform::LineRead::kEnd: return kInputEnded;
      case platform::Platform::LineRead::kTimeout: break;
    }
    const StartTimeDue due = start_time_due(k, k.platform.local_time());
    if (due == StartTimeDue::kNo) continue;
    const char* came = say(k, texts::kPlainTimerCame, texts::kPlainTimerCameEnglish);
    out(k).text("\n" + std::string(came) + next_timer_text(k).substr(11));
    note_choice(k, k.schedule.next_start_item, due == StartTimeDue::kLate ? kByTimerLate : kByTimer);
    const int index = k.outcome.chosen_index;
    out(k).text((index >= 0 ? " " + item(k, index).caption : std::string()) + "\n");
    out(k).flush();
    return k.schedule.next_start_item;
  }
}

// Escape or an empty answer: the exit prompt's rules. 0 quits, kNoDecision
// goes back to the top menu.
int quit_request(Launcher& k) {
  if (!k.settings.exitprompt) return 0;
  out(k).text(std::string(texts::kExitPrompt) + " ");
  out(k).flush();
  std::string answer;
  if (read_answer(k, answer, false) == kInputEnded) return kInputEnded;
  answer = trimmed(answer);
  // Any other answer, an empty one included, counts as no and leads to the top menu.
  if (!answer.empty() && (answer[0] == 'y' || answer[0] == 'Y')) return 0;
  k.screen.current_menu = 0;
  return kNoDecision;
}

// A hotkey of the current menu first, then a line's number, then 0 for back.
int take_answer(Launcher& k, std::string_view answer, bool& relist) {
  int index = hotkey_item(k, answer);
  const int n = index < 0 ? answer_number(answer) : -1;
  if (index < 0 && n == 0 && k.screen.current_menu != 0) {
    k.screen.current_menu = static_cast<int16_t>(parent_menu(k, k.screen.current_menu).menu);
    relist = true;
    return kNoDecision;
  }
  if (index < 0 && n > 0) index = numbered_item(k, n);
  if (index < 0) {
    out(k).text(say(k, texts::kPlainNoSuchItem, texts::kPlainNoSuchItemEnglish));
    return kNoDecision;
  }
  if (item(k, index).id < 0) {
    k.screen.current_menu = static_cast<int16_t>(-item(k, index).id);
    relist = true;
    return kNoDecision;
  }
  k.outcome.chosen_index = index;
  const int result = item_result(k, index);
  note_choice(k, result, kByTyping);
  return result;
}

// The information file's lines, once, without the box around them.
void show_info_text(Launcher& k) {
  if (k.settings.info.empty()) return;
  load_info_text(k, k.settings.info);
  // The border is measured in bytes, as its character may take several; each line must carry one
  // at both ends for the cut below.
  const size_t border = std::string_view(texts::kVertical).size();
  for (const std::string& finished : k.screen.info_lines) {
    std::string_view text = finished;
    text = text.substr(border, text.size() - 2 * border);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    out(k).text(std::string(text) + "\n");
  }
}

}  // namespace

int run_plain_menu(Launcher& k) {
  k.platform.begin_plain_mode();
  show_info_text(k);
  bool relist = true;
  for (;;) {
    if (relist) list_menu(k);
    relist = false;
    out(k).text(say(k, texts::kPlainPrompt, texts::kPlainPromptEnglish));
    out(k).flush();
    std::string line;
    int result = read_answer(k, line, true);
    if (result == kNoDecision) {
      std::string_view answer = trimmed(line);
      if (answer.empty() || answer[0] == '\x1b') {
        result = quit_request(k);
        relist = true;
      } else {
        result = take_answer(k, answer, relist);
      }
    }
    if (result == kInputEnded) {
      out(k).text("\n");
      out(k).text(say(k, texts::kPlainInputEnded, texts::kPlainInputEndedEnglish));
      out(k).flush();
      return kRunFailed;
    }
    if (result != kNoDecision) {
      out(k).flush();
      return result;
    }
  }
}

}  // namespace karvel

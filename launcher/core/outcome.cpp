/*
 * Keeps how a menu decision was made and, when the run ends, turns it into a text line for the
 * caller's descriptor and the log. note_choice must come before report_outcome, which otherwise
 * logs a quit for code 0 and an error for any other. Normal and interrupted endings share one flag
 * in Outcome, so only the first of them reaches the log.
 */
#include "launcher/core/outcome.h"

#include <cstdio>
#include <string>

#include "platform/text_encoding.h"

namespace karvel {

namespace {

int first_item_with_id(const Launcher& k, int id) {
  for (int i = 0; i < k.table.item_count; ++i)
    if (k.table.items[static_cast<size_t>(i)].id == id) return i;
  return -1;
}

// "<code> <how> <caption>": the code whole (a POSIX exit status keeps only
// its low 8 bits), the caption in the menu file's own encoding.
std::string choice_fields(const Launcher& k, int code) {
  const Outcome& o = k.outcome;
  std::string caption;
  // An index of -1 leaves the caption empty, so the line ends in a space, as in "7 timer ".
  if (o.chosen_index >= 0 && o.chosen_index < k.table.item_count)
    caption = k.table.items[static_cast<size_t>(o.chosen_index)].caption;
  if (o.captions_utf8) caption = platform::cp932_to_utf8(caption, k.clusters);
  return std::to_string(code) + " " + o.how + " " + caption;
}

void append_log_line(Launcher& k, const std::string& fields) {
  Outcome& o = k.outcome;
  if (o.reported) return;
  // Set before the path check and the write, so a failed write is not tried again by a later call.
  o.reported = true;
  if (o.log_path.empty()) return;
  platform::LocalTime t = k.platform.local_time();
  char stamp[40];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d ", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  // One write, so that launchers sharing the log never mix their lines.
  (void)k.platform.append_to_file(o.log_path, stamp + fields + k.platform.text_line_end());
}

}  // namespace

void note_choice(Launcher& k, int result, const char* how) {
  if (result == 0 || k.fatal) return;
  // This compares addresses, not text, so callers must pass the header's own constants. For other
  // choices chosen_index must already be set.
  if (how == kByTimer || how == kByTimerLate) k.outcome.chosen_index = first_item_with_id(k, k.schedule.next_start_item);
  k.outcome.how = how;
}

void report_outcome(Launcher& k, int code) {
  const Outcome& o = k.outcome;
  // An earlier choice may still be noted in how; code 0 or a fatal failure overrides it.
  const bool chosen = o.how != nullptr && code != 0 && !k.fatal;
  if (!chosen) {
    append_log_line(k, std::to_string(code) + (code == 0 ? " quit" : " error"));
    return;
  }
  const std::string fields = choice_fields(k, code);
  if (o.result_fd >= 0) (void)k.platform.write_text_descriptor(o.result_fd, fields + "\n", o.captions_utf8);
  append_log_line(k, fields);
}

void report_interrupted(Launcher& k) { append_log_line(k, "- interrupted"); }

}  // namespace karvel

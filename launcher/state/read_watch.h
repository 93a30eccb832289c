// What the reader of the menu and state files did with each line and where
// it stopped, for the author of a menu: a run keeps only the fault's place,
// a check (karvel --check) hears of every line.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace karvel {

// What a line was taken as, in the order the reader tests them.
enum class LineRole : uint8_t {
  kStartMarker,
  kEndMarker,
  kSetting,         // a settings line that took effect
  kHeader,          // "{" ...
  kSeparator,       // "[---]"
  kItem,            // "[" ... : a new item
  kId,              // "ID=" (in a state file: the item it selects is item)
  kSub,             // "SUB="
  kItemKey,         // ACCEL=, CHECK=, STARTTIME= ... (item -1: under no item, no effect)
  kOther,           // no keyword takes it: it has no effect
};

struct SeenLine {
  int mode = 0;              // 0 menu definition file, 1 timer state file
  uint32_t number = 0;       // from 1, as an editor counts the file's lines
  std::string_view line;     // its Shift-JIS text, leading blanks removed
  std::string_view own;      // the bytes the file holds, leading blanks removed
  uint32_t indent = 0;       // the blanks and tabs removed before own
  bool utf8 = false;         // the file is read as UTF-8 (own is then UTF-8)
  LineRole role = LineRole::kOther;
  int item = -1;             // the current item (mode 1: the one selected), -1 for none
  int16_t menu = -1;         // the current menu number (mode 0)
};

// Where a reading stopped: its result, its line and the column (from 1) of
// the fault in it; code 0 while none. written: the keyword at fault as the
// file writes it (Shift-JIS), or the marker line that is missing.
struct ReadFault {
  int16_t code = 0;
  uint32_t line = 0;
  uint32_t column = 1;
  std::string written;
};

// Hears every line of a reading; with one present the reading goes on past
// a fault (and still ends with the first), so that every fault is named.
class ReadWatch {
 public:
  virtual ~ReadWatch() = default;
  virtual void seen(const SeenLine& line) = 0;
  virtual void fault(const ReadFault& fault) = 0;
  // The end of a file: how many lines it had, and whether it read as UTF-8.
  virtual void ended(int mode, uint32_t lines, bool utf8) = 0;
};

}  // namespace karvel

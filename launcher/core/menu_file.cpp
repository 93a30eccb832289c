#include "launcher/core/menu_file.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "launcher/state/formatted_input.h"
#include "launcher/state/id_slots.h"
#include "launcher/state/keyword_compare.h"
#include "launcher/core/file_lines.h"
#include "launcher/core/settings.h"
#include "launcher/state/texts.h"
#include "launcher/state/utf8_input.h"
#include "launcher/screen/sjis.h"
#include "launcher/timers/item_keys.h"
#include "launcher/timers/override_store.h"
#include "launcher/timers/schedule.h"
#include "platform/input_file.h"
#include "platform/text_encoding.h"

namespace karvel {

namespace {

constexpr size_t kMaxCaption = 79;

// Reading state of one file.
struct Reading {
  int mode;
  int16_t current_menu = -1;
  int selected_item = -1;   // mode 1: the item chosen by the last "ID=" line
  bool no_nul = false;      // mode 1: the line being parsed is known to hold no NUL
  bool continues = false;   // mode 1: the line goes on from the piece before it (a line cut in pieces)
  size_t kept_end = 0;      // mode 1: the store's bytes appended up to the last kept line
  uint32_t number = 0;      // the line's number in the file
  uint32_t indent = 0;      // blanks and tabs before the line, removed
  bool utf8 = false;        // the line reaches the parsers converted from UTF-8
};

// The watch of a check hears what each line was taken as; a run has none.
void tell(Launcher& k, const Reading& r, LineRole role, std::string_view line, std::string_view own, int item) {
  if (!k.watch) return;
  SeenLine seen;
  seen.mode = r.mode;
  seen.number = r.number;
  seen.line = line;
  seen.own = own;
  seen.indent = r.indent;
  seen.utf8 = r.utf8;
  seen.role = role;
  seen.item = item;
  seen.menu = r.current_menu;
  k.watch->seen(seen);
}

// A fault ends a run's reading at its line; a check's reading notes it and
// goes on, so that the faults after it are named too, and ends with the
// first (read_menu_file).
int16_t note_fault(Launcher& k, const Reading& r, int16_t step, uint32_t column, std::string_view written) {
  if (step == kReadOk) return step;
  const ReadFault fault{step, r.number == 0 ? 1 : r.number, column, std::string(written)};
  if (k.read_fault.code == 0) k.read_fault = fault;
  if (!k.watch) return step;
  k.watch->fault(fault);
  return kReadOk;
}

// The column of a line's fault: the number that "ID=" or "SUB=" lacks, or the line.
uint32_t fault_column(const Reading& r, int16_t step) {
  if (step == kIdWithoutNumber) return r.indent + 4;
  if (step == kSubWithoutNumber) return r.indent + 5;
  return r.indent + 1;
}

// The keyword of a line's fault as the line writes it ("id=" stays "id=").
std::string_view fault_keyword(int16_t step, std::string_view line) {
  if (step == kIdBeforeItem || step == kIdWithoutNumber) return line.substr(0, 3);
  if (step == kSubBeforeItem || step == kSubWithoutNumber) return line.substr(0, 4);
  return {};
}

inline std::string_view strip_leading_blanks(std::string_view line) {
  if (line.empty() || (line[0] != ' ' && line[0] != '\t')) return line;  // nearly every line
  size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  return line.substr(i);
}

int16_t add_item(Launcher& k, int16_t menu_no) {
  if (k.table.item_count >= kMaxItems) {
    if (!k.watch) k.platform.console().text(texts::kTooManyItems);
    return kTooManyItems;
  }
  MenuItem& item = k.table.items[static_cast<size_t>(k.table.item_count++)];
  item = MenuItem{};
  item.menu_no = menu_no;
  return kReadOk;
}

int current_item(const Launcher& k) { return k.table.item_count - 1; }

// The number that "%d" reads from text (it reads one) fits in signed 16 bits.
bool fits_16_bits(std::string_view text) {
  size_t p = 0;
  while (p < text.size() && is_c_space(text[p])) ++p;
  const bool negative = p < text.size() && text[p] == '-';
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) ++p;
  uint32_t v = 0;
  for (; p < text.size() && text[p] >= '0' && text[p] <= '9' && v <= 32768; ++p) v = v * 10 + static_cast<uint32_t>(text[p] - '0');
  return v <= (negative ? 32768u : 32767u);
}

// "ID=n" or "SUB=n" for the current item.
int16_t set_item_id(Launcher& k, std::string_view number, bool submenu) {
  if (current_item(k) < 0) return submenu ? kSubBeforeItem : kIdBeforeItem;
  int16_t n;
  if (!scan_decimal(number, n)) return submenu ? kSubWithoutNumber : kIdWithoutNumber;
  // A number wrapped past 16 bits would turn the item into a submenu opener
  // (or a separator), or open another menu, without a word: past them it is
  // no number, as every ID= and SUB= of both files.
  if (!fits_16_bits(number)) return submenu ? kSubWithoutNumber : kIdWithoutNumber;
  MenuItem& item = k.table.items[static_cast<size_t>(current_item(k))];
  item.id = submenu ? static_cast<int16_t>(0u - static_cast<uint16_t>(n)) : n;
  return kReadOk;
}

// Each line reaches the parsers in two forms: line, its Shift-JIS text, and
// own, the bytes the file holds (the same for a Shift-JIS file). File names,
// commands and the lines written back keep the file's own bytes.
int16_t menu_section_line(Launcher& k, Reading& r, std::string_view line, std::string_view own) {
  if (r.current_menu < 0) {
    int16_t result = parse_setting_line(k, line, own, 0);
    if (result == kSettingTaken) {
      tell(k, r, LineRole::kSetting, line, own, -1);
      return kReadOk;
    }
    r.current_menu = result;
  }
  LineRole role = LineRole::kOther;
  int16_t result = kReadOk;
  if (!line.empty() && line[0] == '{') {
    int16_t n;
    if (line.size() >= 3 && scan_decimal(line.substr(2), n)) r.current_menu = n;
    role = LineRole::kHeader;
  } else if (line == "[---]") {
    result = add_item(k, r.current_menu);
    role = LineRole::kSeparator;
  } else if (!line.empty() && line[0] == '[') {
    result = add_item(k, r.current_menu);
    if (result == kReadOk) parse_item_caption(line, k.table.items[static_cast<size_t>(current_item(k))]);
    role = LineRole::kItem;
  } else if (begins_any_case(line, "ID=")) {
    result = set_item_id(k, line.substr(3), false);
    role = LineRole::kId;
  } else if (begins_any_case(line, "SUB=")) {
    result = set_item_id(k, line.substr(4), true);
    role = LineRole::kSub;
  } else if (parse_item_key(k, current_item(k), line, own, 0)) {
    role = LineRole::kItemKey;
  }
  if (result == kReadOk) tell(k, r, role, line, own, current_item(k));
  return result;
}

// The first item in table order of each id, by the id's slot: the table is
// complete before the state file is read, and a state file may hold any
// number of "ID=" lines.
struct FirstItems {
  IdSlots ids;
  std::vector<int> item;  // by slot
};

FirstItems first_items_by_id(const Launcher& k) {
  FirstItems first;
  for (int i = 0; i < k.table.item_count; ++i)
    if (static_cast<size_t>(first.ids.add(k.table.items[static_cast<size_t>(i)].id)) == first.item.size())
      first.item.push_back(i);
  return first;
}

int first_item_with_id(const FirstItems& first, int16_t id) {
  int slot = first.ids.find(id);
  return slot < 0 ? -1 : first.item[static_cast<size_t>(slot)];
}

std::string_view up_to_nul(std::string_view line) {
  const size_t nul = line.find('\0');
  return nul == std::string_view::npos ? line : line.substr(0, nul);
}

// A line of the timer state file that the reader does not take goes back
// into the rewritten file as it stands, under the item it stood under.
// A piece that goes on from a kept piece is kept with it, so that the line
// goes back whole, however long.
void keep_line(Launcher& k, Reading& r, std::string_view whole_own) {
  if (r.continues && r.kept_end == k.store.store_appended && k.store.store_used != 0) {
    store_line_tail(k.store, whole_own);
  } else {
    const bool in_group = r.selected_item >= 0;
    store_kept_line(k.store, whole_own, in_group,
                    in_group ? k.table.items[static_cast<size_t>(r.selected_item)].id : 0);
  }
  r.kept_end = k.store.store_appended;
}

// whole_line and whole_own: the line with the bytes after a NUL, which the
// parsers never see and the store keeps.
int16_t state_file_line(Launcher& k, Reading& r, const FirstItems& first_with_id, std::string_view whole_line,
                        std::string_view whole_own) {
  const bool same = whole_own.data() == whole_line.data();
  std::string_view line = r.no_nul ? whole_line : up_to_nul(whole_line);
  std::string_view own = same ? line : up_to_nul(whole_own);
  const std::string_view tail = whole_own.substr(own.size());
  // A menu definition file is never rewritten as a state file.
  if (same_any_case(line, ":KARVEL_INI")) k.store.holds_menu_marker = true;
  line = strip_leading_blanks(line);
  const std::string_view unstripped = own;
  own = same ? line : strip_leading_blanks(own);
  r.indent = static_cast<uint32_t>(own.data() - unstripped.data());
  const size_t stored = k.store.store_appended;
  // Every other line of a state file is "ID=", and no setting begins so:
  // it is tested first.
  if (begins_any_case(line, "ID=")) {
    int16_t n;
    if (!scan_decimal(line.substr(3), n) || !fits_16_bits(line.substr(3))) return kIdWithoutNumber;
    r.selected_item = first_item_with_id(first_with_id, n);
    tell(k, r, LineRole::kId, line, own, r.selected_item);
    // The group line of a selected item is written anew before each of its
    // lines; one that selects no item stays, with the lines under it.
    if (r.selected_item < 0) keep_line(k, r, whole_own);
    return kReadOk;
  }
  // Nor does any setting begin as an item key does.
  if (parse_item_key(k, r.selected_item, line, own, 1)) {
    tell(k, r, LineRole::kItemKey, line, own, r.selected_item);
    if (r.selected_item < 0) {  // under no item: it changed nothing
      keep_line(k, r, whole_own);
      return kReadOk;
    }
  } else if (int16_t result = parse_setting_line(k, line, own, 1);
             result == kSettingTaken || result == kStoreFull) {  // a store that cannot grow is no error
    tell(k, r, LineRole::kSetting, line, own, r.selected_item);
    if (same_any_case(line, "timeroff")) forget_held_start_times(k);
    if (same_any_case(line, "change")) hold_at_change_line(k);
  } else {
    tell(k, r, LineRole::kOther, line, own, r.selected_item);
    keep_line(k, r, whole_own);
    return kReadOk;
  }
  // The parsers saw the line up to its NUL; the rest goes back into the file.
  if (k.store.store_appended != stored && !tail.empty()) store_line_tail(k.store, tail);
  return kReadOk;
}

// Hands the lines of a file to a parser in file order, each with its
// Shift-JIS form. Whether a file is UTF-8 is a property of all its lines,
// but a line of ASCII reads the same either way: such lines go through as
// they come, and from the first line that is not ASCII on, lines are held
// until the end of the file, or the first line that cannot be UTF-8, shows
// which they are. The lines held are
// bounded: past kHeldBytes of them, those seen decide (far more text than
// any menu holds, so the decision is the one the whole file would give).
template <typename Parse>
class LineFeed {
 public:
  static constexpr size_t kHeldBytes = size_t{4} << 20;
  // codes: the run's, for the text of a UTF-8 file that Shift-JIS cannot show.
  LineFeed(Parse parse, platform::ClusterCodes& codes) : parse_(parse), codes_(codes) {}
  // The file began with a byte order mark: UTF-8, known at once.
  void byte_order_mark() { decided_ = utf8_ = true; }
  // kReadOk, or the parser's error (the reading ends there). ascii: the
  // line holds no other byte.
  // continues: the line goes on from the one before (a piece of a longer line).
  // number: the line's number in the file, which the parser hears with it.
  int16_t take(std::string_view line, bool ascii, bool continues, uint32_t number) {
    if (decided_) return utf8_ ? parse_converted(line, continues, number) : parse_(line, line, continues, number);
    if (held_.empty() && ascii) return parse_(line, line, continues, number);
    evidence_.add(line);
    held_.append(line).push_back('\n');
    held_continues_.push_back(continues);
    held_numbers_.push_back(number);
    // A line that is no UTF-8 decides at once what the whole file would: a
    // Shift-JIS file is held for no more than its first such line.
    return held_.size() > kHeldBytes || !evidence_.well_formed ? finish() : kReadOk;
  }
  // The end of the lines, or of what may be held: the held ones are parsed
  // now, and any after them as they come.
  int16_t finish() {
    if (!decided_) utf8_ = evidence_.reads_as_utf8();
    decided_ = true;
    std::string held = std::move(held_);
    held_.clear();
    std::vector<bool> continues = std::move(held_continues_);
    held_continues_.clear();
    std::vector<uint32_t> numbers = std::move(held_numbers_);
    held_numbers_.clear();
    size_t index = 0;
    for (std::string_view rest = held; !rest.empty(); ++index) {
      size_t end = rest.find('\n');
      std::string_view own = rest.substr(0, end);
      rest.remove_prefix(end + 1);
      const bool goes_on = continues[index];
      const uint32_t number = numbers[index];
      int16_t step = utf8_ ? parse_converted(own, goes_on, number) : parse_(own, own, goes_on, number);
      if (step != kReadOk) return step;
    }
    return kReadOk;
  }
  // Whether take would hand the line to the parser before it returns.
  bool parses_at_once(bool ascii) const { return decided_ || (held_.empty() && ascii); }
  // After finish: the lines were UTF-8.
  bool utf8() const { return utf8_; }

 private:
  int16_t parse_converted(std::string_view own, bool continues, uint32_t number) {
    codes_.note_line(static_cast<int>(number));
    converted_ = platform::utf8_to_cp932(own, codes_);
    return parse_(std::string_view(converted_), own, continues, number);
  }

  Parse parse_;
  platform::ClusterCodes& codes_;
  bool decided_ = false;  // whether the file is UTF-8 is known
  bool utf8_ = false;
  Utf8Evidence evidence_;  // of the held lines
  std::string held_;       // each held line followed by a line feed
  std::vector<bool> held_continues_;  // of each held line: it goes on from the one before
  std::vector<uint32_t> held_numbers_;  // of each held line: its number in the file
  std::string converted_;
};

// The last held lines; the captions' encoding is known from here on.
template <typename Feed>
int16_t finish_definition(Launcher& k, Feed& feed) {
  int16_t step = feed.finish();
  k.outcome.captions_utf8 = feed.utf8();
  return step;
}

// The block between the marker lines.
int16_t read_definition(Launcher& k, std::FILE* file) {
  Reading r{kMenuDefinition};
  LineFeed feed([&](std::string_view line, std::string_view own, bool, uint32_t number) {
    r.number = number;
    r.utf8 = own.data() != line.data();
    const std::string_view stripped = strip_leading_blanks(own);
    r.indent = static_cast<uint32_t>(own.size() - stripped.size());
    const std::string_view text = strip_leading_blanks(line);
    const int16_t step = menu_section_line(k, r, text, stripped);
    return note_fault(k, r, step, fault_column(r, step), fault_keyword(step, text));
  }, k.clusters);
  FileLines lines(file);
  std::string_view line;
  bool first = true, in_section = false, cut = false;
  uint32_t number = 0;
  while (lines.next(line)) {
    if (first && strip_byte_order_mark(line)) feed.byte_order_mark();
    first = false;
    if (!cut) ++number;  // a piece of a long line is on that line
    cut = lines.cut();
    // The markers are compared before blanks are removed, so they must stand
    // in the first column alone.
    if (!in_section) {
      in_section = same_any_case(line, ":KARVEL_INI");
      if (in_section && k.watch) {
        r.number = number;
        tell(k, r, LineRole::kStartMarker, line, line, -1);
      }
      continue;
    }
    if (same_any_case(line, ":END_KARVEL_INI")) {
      const int16_t step = finish_definition(k, feed);
      r.number = number;
      r.indent = 0;
      tell(k, r, LineRole::kEndMarker, line, line, -1);
      if (k.watch) k.watch->ended(kMenuDefinition, number, feed.utf8());
      return step;
    }
    if (int16_t step = feed.take(line, lines.ascii(), false, number); step != kReadOk) return step;
  }
  int16_t step = finish_definition(k, feed);
  if (step != kReadOk) return step;
  r.number = number;
  if (k.watch) k.watch->ended(kMenuDefinition, number, feed.utf8());
  // The start marker's line, when it never came: what the file lacks first.
  if (!in_section) r.number = 1;
  return note_fault(k, r, kNoEndMarker, 1, in_section ? ":END_KARVEL_INI" : ":KARVEL_INI");
}

// The line end of the file's first line, which the write-back keeps: LF when
// the file has none, or cannot be read twice (a pipe is read once, as it is).
std::string first_line_end(std::FILE* file) {
  if (std::fseek(file, 0, SEEK_SET) != 0) return "\n";
  char chunk[4096];
  char last = 0;
  std::string end = "\n";
  // The first line is read as far as a piece of the reader goes: a file
  // without a line end (a sparse file) is not searched to its end.
  for (size_t looked = 0; looked <= FileLines::kMaxPiece;) {
    const size_t got = std::fread(chunk, 1, sizeof chunk, file);
    if (got == 0) break;
    looked += got;
    const char* lf = static_cast<const char*>(std::memchr(chunk, '\n', got));
    if (lf) {
      if ((lf > chunk ? lf[-1] : last) == '\r') end = "\r\n";
      break;
    }
    last = chunk[got - 1];
  }
  std::rewind(file);
  return end;
}

int16_t read_state_lines(Launcher& k, FileLines& lines) {
  Reading r{kTimerState};
  const auto first_with_id = first_items_by_id(k);
  LineFeed feed([&](std::string_view line, std::string_view own, bool continues, uint32_t number) {
    r.continues = continues;
    r.number = number;
    r.utf8 = own.data() != line.data();
    const int16_t step = state_file_line(k, r, first_with_id, line, own);
    return note_fault(k, r, step, fault_column(r, step), fault_keyword(step, strip_leading_blanks(line)));
  }, k.clusters);
  std::string_view line;
  bool first = true, continues = false;
  uint32_t number = 0;
  while (lines.next(line)) {
    if (!continues) ++number;
    if (first && strip_byte_order_mark(line)) {
      feed.byte_order_mark();
      k.store.byte_order_mark = kByteOrderMark;
    }
    first = false;
    // With the bytes after a NUL, which the rewrite keeps; without the mark.
    std::string_view whole = lines.raw();
    whole.remove_prefix(static_cast<size_t>(line.data() - whole.data()));
    // Nearly every line: the reader has found no NUL in it, and a line parsed
    // at once need not look again (one held for later is looked at then).
    r.no_nul = whole.size() == line.size() && feed.parses_at_once(lines.ascii());
    const int16_t step = feed.take(whole, lines.ascii(), continues, number);
    continues = lines.cut();
    r.no_nul = false;
    if (step != kReadOk) return step;
  }
  const int16_t step = feed.finish();
  if (k.watch) k.watch->ended(kTimerState, number, feed.utf8());
  return step;
}

int16_t read_state(Launcher& k, std::FILE* file) {
  // Which file, before the lines: a save by someone else under the same name
  // while they are read then shows.
  k.store.read_as = platform::which_open_file(file);
  k.store.line_end = first_line_end(file);
  k.store.byte_order_mark.clear();
  // The digest of the bytes as the lines read them, in the same pass: a save
  // in place while they are read leaves bytes that differ from these.
  platform::ContentDigest digest;
  FileLines lines(file, FileLines::kChunk, FileLines::kMaxPiece, &digest);
  // Start times wait for the end of the file, which decides which of them a
  // later line supersedes.
  k.held.holding = true;
  const int16_t result = read_state_lines(k, lines);
  offer_held_start_times(k);
  k.held.holding = false;
  // Only a reading that reached the end of the file knows its bytes (one
  // that stopped at a line ends the run, and the file stays as it is).
  if (result != kReadOk || std::ferror(file)) {
    k.store.read_as = {};
  } else if (k.store.read_as.known) {
    k.store.read_as.size = lines.bytes_read();
    k.store.read_as.digest = digest.value();
  }
  return result;
}

}  // namespace

void parse_item_caption(std::string_view line, MenuItem& item) {
  const std::string_view text = line.size() >= 2 ? line.substr(1, line.size() - 2) : std::string_view();
  // Built in the item's own string: one allocation for each item at most.
  std::string& caption = item.caption;
  size_t amp = text.find('&');
  if (amp == std::string_view::npos) {
    caption.assign(text);
  } else {
    char h = amp + 1 < text.size() ? text[amp + 1] : 0;
    item.hotkey = static_cast<uint8_t>(ascii_upper(h));
    caption.reserve(text.size() - 1);
    caption.assign(text.substr(0, amp)).append(text.substr(amp + 1));
  }
  caption.resize(sjis_cut(caption, kMaxCaption).size());
}

int16_t read_menu_file(Launcher& k, const std::string& path, int mode) {
  // A device or a folder is no input file: /dev/zero never ends, a
  // terminal waits for keys the raw mode holds back.
  k.read_fault = {};
  std::FILE* file = platform::open_input_file(path, platform::InputFiles::regular_or_pipe);
  if (!file) {
    if (mode == kTimerState) return kReadOk;
    if (!k.watch) k.platform.console().text(texts::kCannotOpen);
    k.read_fault = {kCannotOpen, 1, 1, {}};
    if (k.watch) k.watch->fault(k.read_fault);
    return kCannotOpen;
  }
  int16_t result = mode == kTimerState ? read_state(k, file) : read_definition(k, file);
  std::fclose(file);
  // A check's reading went past its faults; it ends with the first all the same.
  if (result == kReadOk) result = k.read_fault.code;
  return result;
}

}  // namespace karvel

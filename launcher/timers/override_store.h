// The override store: lines of the timer state file, with superseded lines
// marked, kept for the write-back.
//
// Entries, each ended by a NUL, in file order:
// - settings lines and item-key lines as the reader passed them; an item-key
//   line always right after a group line "ID=<id>" of its item;
// - superseded entries: their first three bytes overwritten with "xxx"
//   (ID=5 reads xxx5). The mark is the whole record of supersession: such an
//   entry never matches a key again and is never written back. It is safe
//   only because no other entry can begin so: recognised lines begin with
//   their key, and a line of the file that itself begins "xxx" is no key, so
//   it is a kept line, which carries a mark byte of its own in front;
// - kept lines: any other line of the file, written back byte for byte, NULs
//   included (escaped); kKeptMark first for one that stood under an item's
//   "ID=" line (and follows a group line of that item), kFreeMark for one
//   that stood under none;
// - line tails (kTailMark first): the bytes from a NUL in a stored line to
//   its line end, which the parsers never see but the file keeps.
// A store that fills up first drops what the write-back would leave out
// (superseded entries, their tails, groups that carry nothing) and moves
// the rest together, so that it grows with the lines still in force, not
// with the file.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "launcher/state/context.h"

namespace karvel {

// store_setting_line's result when the store cannot grow: the line took
// effect, the store is gone.
inline constexpr int16_t kStoreFull = -10;
// The most the store may hold; past it the store is dropped as when an
// allocation fails.
inline constexpr size_t kMaxStoreBytes = size_t{16} << 20;

inline constexpr char kKeptMark = '\x01';
inline constexpr char kTailMark = '\x02';
inline constexpr char kFreeMark = '\x03';

// The key of a setting whose earlier lines stay in force.
inline constexpr int kNeverSuperseded = -1;

// A line the settings parser took, setting the number of its key (the same
// number for every spelling of a key): 0 when stored (or when the line is
// empty), kStoreFull when the store cannot grow. It supersedes the earlier
// entry of its key in any group (kNeverSuperseded: none, and no later line
// supersedes it). overrides false: a line whose value could not be read
// whole, which leaves the earlier lines of its key in force beside it.
int16_t store_setting_line(OverrideStore& store, std::string_view line, int setting, bool overrides = true);
// Stores a group line "ID=<id>" and the item-key line after it (item_key:
// the number of its item key), which supersedes the earlier entry of that key
// stored for the same id.
void store_item_line(OverrideStore& store, int16_t id, std::string_view line, int item_key);
// A line the reader does not take, kept as the file holds it; in_group: it
// stood under an "ID=" line of item id, and is stored after a group line of
// that id, which it shares with the entries of that item right before it.
// Never superseded. False when the store cannot grow.
bool store_kept_line(OverrideStore& store, std::string_view line, bool in_group, int16_t id);
// The bytes from a NUL to the line end of the entry stored last.
bool store_line_tail(OverrideStore& store, std::string_view tail);
// The bytes of a kept line or a line tail, without its mark.
std::string unescape_entry(std::string_view entry);
// Gives the store's memory back; nothing is stored afterwards.
void release_store(OverrideStore& store);

// The entries in order, the terminating empty entry excluded: visit(entry,
// its text), the text measured once for both.
template <typename Visit>
void for_each_entry(const OverrideStore& store, Visit visit) {
  if (!store.store_text) return;
  for (char* e = store.store_text; *e;) {
    std::string_view text(e);
    visit(e, text);
    e += text.size() + 1;
  }
}

}  // namespace karvel

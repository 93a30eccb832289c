// The codes that stand for a UTF-8 file's text where Shift-JIS has no
// faithful form for it: for one run, each distinct grapheme cluster (or
// pair of one-cell clusters) gets one of CP932's user-defined two-byte codes
// (lead bytes F0-F9), or one of the five bytes that no CP932 character has,
// in the order the text first shows it. Everything above the platform
// works on the codes as it works on any Shift-JIS text; the screens write
// the cluster's own UTF-8 for them, and text leaving the launcher gets the
// file's bytes back.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class ClusterCodes {
 public:
  // How the screen shows characters of ambiguous East Asian width.
  enum class Ambiguous { kUnknown, kNarrow, kWide };
  struct Entry {
    std::string utf8;    // the text as written
    uint8_t cells = 0;   // what the code takes: 1 for a single byte, 2 for a pair of bytes
    bool padded = false; // a one-cell cluster alone in a two-byte code: a blank follows it
    // Given once the user-defined codes were used up: the screen shows
    // placeholder (a "?" for each cluster, in the cells the code takes),
    // and only text leaving the launcher gets utf8 back.
    std::string placeholder;
  };
  static constexpr size_t kTwoByteCodes = 1880;
  static constexpr size_t kSingleByteCodes = 5;
  // Two-byte codes that CP932 leaves empty (lead bytes 85, 86, EB, EC, EF).
  static constexpr size_t kOverflowCodes = 940;

  // A screen that can show the clusters switches the table on; until then
  // UTF-8 text converts as it always has (a character without a Shift-JIS
  // form becomes "?").
  void enable(Ambiguous ambiguous) {
    enabled_ = true;
    ambiguous_ = ambiguous;
  }
  bool enabled() const { return enabled_; }
  Ambiguous ambiguous() const { return ambiguous_; }
  // Text converted while the width was not known kept a two-byte form for
  // a character of ambiguous width (Greek, Cyrillic), which shows with a
  // blank beside it where the screen draws these narrow.
  void note_kept_ambiguous() { kept_ambiguous_ = true; }
  bool kept_ambiguous() const { return kept_ambiguous_ && ambiguous_ == Ambiguous::kUnknown; }

  // The code for text, handed out now if it has none; once the user-defined
  // codes are used up, one that the screen shows as placeholder (see
  // Entry); 0 when none at all is left.
  uint16_t code_for(std::string_view text, bool padded, std::string_view placeholder);
  // The single-byte code for a one-cell cluster; 0 when none is left (or
  // the text has a two-byte code already).
  uint16_t single_byte_code_for(std::string_view text);
  // A code that the text itself holds through a private-use character: never
  // handed out. False when it was handed out already.
  bool reserve(uint16_t code);
  // What a code stands for; null for a code that is no cluster's.
  const Entry* find(uint16_t code) const;
  bool empty() const { return by_text_.empty(); }
  // The bytes a screen writes for an entry, taking its cells.
  static std::string screen_text(const Entry& e);

  // The first cluster that got no code, and the line (counted from 1 by
  // whoever converts, see note_line) it stood on; empty when every cluster
  // got one.
  const std::string& first_without_code() const { return missed_; }
  int first_without_code_line() const { return missed_line_; }
  // The line the text converted from now on stands on, for the above.
  void note_line(int line) { line_ = line; }
  void missed(std::string_view cluster);

 private:
  bool enabled_ = false;
  bool kept_ambiguous_ = false;
  Ambiguous ambiguous_ = Ambiguous::kUnknown;
  // Each text's code, sorted by text: a few thousand at most, and no hash
  // table (the DOS runtime has none).
  struct Keyed {
    std::string text;
    uint16_t code;
  };
  std::vector<Keyed> by_text_;
  const Keyed* keyed(std::string_view text) const;
  void add_key(std::string_view text, uint16_t code);
  std::vector<Entry> two_byte_ = std::vector<Entry>(kTwoByteCodes);  // by code index; empty utf8: free
  std::vector<bool> reserved_ = std::vector<bool>(kTwoByteCodes);
  std::vector<Entry> overflow_;  // by index, in the order handed out
  Entry single_byte_[kSingleByteCodes];
  size_t next_two_ = 0, next_single_ = 0;
  std::string missed_;
  int missed_line_ = 0, line_ = 0;
};

// The index (0 .. 1879) of a user-defined two-byte code, -1 for another.
int user_defined_index(uint16_t code);
// The byte begins a code of the table's (one a run hands out), not a
// character of Shift-JIS's own.
bool is_cluster_code_byte(uint8_t byte);

}  // namespace platform

/*
 * Gives text clusters codes shaped like CP932 characters and finds the text again from a code. A
 * list sorted by text answers whether a cluster already has a code; on the way back, the bytes of
 * the code are turned into an array index, so nothing is searched by text. New two-byte codes come
 * from the user-defined rows first, then from the overflow rows. A code once handed out can no
 * longer be reserved, so reserve has to run before code_for reaches that code.
 */
#include "platform/cluster_codes.h"

#include <algorithm>

namespace platform {

namespace {

// Bytes that begin and end no CP932 character: alone they are a cell each.
constexpr uint8_t kFreeBytes[ClusterCodes::kSingleByteCodes] = {0x80, 0xa0, 0xfd, 0xfe, 0xff};

// Lead bytes of the CP932 rows that hold no character at all.
constexpr uint8_t kEmptyLeads[] = {0x85, 0x86, 0xeb, 0xec, 0xef};

// A row has 188 columns and second bytes skip 7F: column 62 gives 7E, column 63 gives 80, column
// 187 gives FC.
uint16_t trail_of(size_t column) {
  return static_cast<uint16_t>(column < 63 ? 0x40 + column : 0x80 + column - 63);
}

// The inverse of trail_of: 80 gives 63, and a byte that cannot come second gives -1.
int column_of(unsigned trail) {
  if (trail < 0x40 || trail == 0x7f || trail > 0xfc) return -1;
  return static_cast<int>(trail < 0x7f ? trail - 0x40 : trail - 0x80 + 63);
}

// Index 188 starts the second row as F140; the last index, 1879, gives F9FC.
uint16_t user_defined_code(size_t index) {
  return static_cast<uint16_t>((0xf0 + index / 188) << 8 | trail_of(index % 188));
}

// The index must stay below kOverflowCodes (5 rows of 188), or the lead is read past the table.
uint16_t overflow_code(size_t index) {
  return static_cast<uint16_t>(kEmptyLeads[index / 188] << 8 | trail_of(index % 188));
}

int overflow_index(uint16_t code) {
  const int column = column_of(code & 0xffu);
  if (column < 0) return -1;
  for (size_t i = 0; i < sizeof kEmptyLeads; ++i)
    if (kEmptyLeads[i] == code >> 8) return static_cast<int>(i * 188) + column;
  return -1;
}

int single_byte_index(uint16_t code) {
  for (size_t i = 0; i < ClusterCodes::kSingleByteCodes; ++i)
    if (kFreeBytes[i] == code) return static_cast<int>(i);
  return -1;
}

}  // namespace

bool is_cluster_code_byte(uint8_t byte) {
  for (uint8_t free : kFreeBytes)
    if (byte == free) return true;
  for (uint8_t lead : kEmptyLeads)
    if (byte == lead) return true;
  return byte >= 0xf0 && byte <= 0xf9;
}

int user_defined_index(uint16_t code) {
  const unsigned lead = code >> 8;
  const int column = column_of(code & 0xffu);
  if (lead < 0xf0 || lead > 0xf9 || column < 0) return -1;
  return static_cast<int>((lead - 0xf0) * 188) + column;
}

// The pointer leads into by_text_, so an insertion by add_key can invalidate it.
const ClusterCodes::Keyed* ClusterCodes::keyed(std::string_view text) const {
  auto at = std::lower_bound(by_text_.begin(), by_text_.end(), text,
                             [](const Keyed& k, std::string_view t) { return std::string_view(k.text) < t; });
  return at != by_text_.end() && at->text == text ? &*at : nullptr;
}

void ClusterCodes::add_key(std::string_view text, uint16_t code) {
  auto at = std::lower_bound(by_text_.begin(), by_text_.end(), text,
                             [](const Keyed& k, std::string_view t) { return std::string_view(k.text) < t; });
  if (at != by_text_.end() && at->text == text) {
    // Reached when a text with a single-byte code now needs a two-byte one. Its single_byte_ entry
    // stays, so bytes converted earlier still resolve in find.
    at->code = code;
    return;
  }
  by_text_.insert(at, Keyed{std::string(text), code});
}

uint16_t ClusterCodes::code_for(std::string_view text, bool padded, std::string_view placeholder) {
  // Most clusters of a menu repeat: the copy is made only for a new one.
  if (const Keyed* found = keyed(text); found && found->code > 0xff) return found->code;
  const std::string key(text);
  while (next_two_ < kTwoByteCodes && reserved_[next_two_]) ++next_two_;
  uint16_t code = 0;
  if (next_two_ < kTwoByteCodes) {
    code = user_defined_code(next_two_);
    // The slot counts as taken through its non-empty utf8, so text must not be empty.
    two_byte_[next_two_++] = {key, 2, padded, {}};
  } else if (overflow_.size() < kOverflowCodes) {
    // Text leaving the launcher still needs the cluster, which "?" would lose.
    code = overflow_code(overflow_.size());
    // Growing the vector can move its entries: a pointer that find returned into overflow_ may not
    // outlast this call.
    overflow_.push_back({key, 2, false, std::string(placeholder)});
  } else {
    return 0;
  }
  add_key(key, code);
  return code;
}

std::string ClusterCodes::screen_text(const Entry& e) {
  if (!e.placeholder.empty()) return e.placeholder;
  return e.padded ? e.utf8 + ' ' : e.utf8;
}

uint16_t ClusterCodes::single_byte_code_for(std::string_view text) {
  if (const Keyed* found = keyed(text)) return found->code <= 0xff ? found->code : 0;
  if (next_single_ == kSingleByteCodes) return 0;
  const std::string key(text);
  single_byte_[next_single_] = {key, 1, false, {}};
  add_key(key, kFreeBytes[next_single_]);
  return kFreeBytes[next_single_++];
}

bool ClusterCodes::reserve(uint16_t code) {
  const int index = user_defined_index(code);
  // Codes outside the user-defined rows are not tracked here and report success.
  if (index < 0) return true;
  const auto i = static_cast<size_t>(index);
  if (!two_byte_[i].utf8.empty()) return false;
  reserved_[i] = true;
  return true;
}

const ClusterCodes::Entry* ClusterCodes::find(uint16_t code) const {
  if (by_text_.empty()) return nullptr;
  if (code <= 0xff) {
    const int i = single_byte_index(code);
    return i >= 0 && !single_byte_[i].utf8.empty() ? &single_byte_[i] : nullptr;
  }
  if (const int i = user_defined_index(code); i >= 0)
    return !two_byte_[static_cast<size_t>(i)].utf8.empty() ? &two_byte_[static_cast<size_t>(i)] : nullptr;
  const int i = overflow_index(code);
  // Overflow codes are handed out without gaps, so comparing with the size tells which are in use.
  return i >= 0 && static_cast<size_t>(i) < overflow_.size() ? &overflow_[static_cast<size_t>(i)] : nullptr;
}

void ClusterCodes::missed(std::string_view cluster) {
  if (!missed_.empty()) return;
  missed_.assign(cluster);
  missed_line_ = line_;
}

}  // namespace platform

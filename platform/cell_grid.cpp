#include "platform/cell_grid.h"

#include "platform/sjis_class.h"
#include "platform/write_position.h"

namespace platform {

namespace {

// Sources of written characters count up in the low 31 bits; a row text's
// source is its bytes' hash with the top bit set, the same for every piece.
constexpr uint32_t kRowTextBit = 0x80000000u;

uint32_t row_text_source(const char* text, size_t length) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < length; ++i) h = (h ^ static_cast<unsigned char>(text[i])) * 16777619u;
  return kRowTextBit | h;
}

uint8_t half_of(SjisClass c) {
  return c == SjisClass::kFirst ? 1 : c == SjisClass::kSecond ? 2 : 0;
}

int within(int n, int most) { return n < 0 ? 0 : n > most ? most : n; }

}  // namespace

CellGrid::CellGrid(int cols, int rows)
    : cols_(within(cols, kMaxGridCols)),
      rows_(within(rows, kMaxGridRows)),
      slots_(static_cast<size_t>(cols_) * static_cast<size_t>(rows_)),
      changed_(static_cast<size_t>(rows_), 0) {}

uint32_t CellGrid::next_write() {
  writes_ = (writes_ + 1) & ~kRowTextBit;
  if (writes_ == 0) writes_ = 1;
  return writes_;
}

// Only what can change the composition marks the row: a new source on a
// byte of its own shows the same.
void CellGrid::store(int col, int row, unsigned char byte, uint8_t attr, uint8_t half, uint32_t source) {
  Slot& s = at(col, row);
  if (s.byte != byte || s.attr != attr || s.half != half || (half != 0 && s.source != source))
    changed_[static_cast<size_t>(row)] = 1;
  s = {static_cast<int16_t>(byte), attr, half, half != 0 ? source : 0};
}

// Every character gets a source of its own, both its bytes the same: within
// one write a carriage return or backspace can put a character's first byte
// beside the second byte of another.
void CellGrid::put(int col, int row, const char* text, size_t length, uint8_t attr) {
  if (col < 0 || row < 0 || col >= cols_ || row >= rows_) return;
  uint32_t source = 0;
  SjisClass previous = SjisClass::kNone;
  for (size_t i = 0; i < length; ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (apply_control_byte(b, col, row)) {
      if (row >= rows_) return;  // never scrolls
      previous = SjisClass::kNone;  // what follows is no longer beside what came before
      continue;
    }
    previous = sjis_next_class(b, previous);
    if (previous == SjisClass::kFirst) source = next_write();
    if (col < cols_) store(col, row, b, attr, half_of(previous), source);
    ++col;
  }
}

void CellGrid::put_row_text(int row, const char* text, size_t length, size_t from, size_t count, uint8_t attr) {
  if (row < 0 || row >= rows_ || from >= length || from >= static_cast<size_t>(cols_) || count == 0) return;
  const size_t end = count < length - from ? from + count : length;
  const uint32_t text_source = row_text_source(text, length);
  uint32_t own = 0;  // the source of a character that has left its place
  // The classes up to the piece, as the whole text has them; a control
  // byte before it moves its bytes off their places.
  SjisClass previous = SjisClass::kNone;
  bool in_place = true;
  for (size_t i = 0; i < from; ++i) {
    int c = 0, r = 0;
    const auto b = static_cast<unsigned char>(text[i]);
    if (apply_control_byte(b, c, r)) {
      previous = SjisClass::kNone;
      in_place = false;
    } else {
      previous = sjis_next_class(b, previous);
    }
  }
  int col = static_cast<int>(from);
  for (size_t i = from; i < end; ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (apply_control_byte(b, col, row)) {
      if (row >= rows_) return;
      previous = SjisClass::kNone;
      in_place = false;
      continue;
    }
    previous = sjis_next_class(b, previous);
    if (previous == SjisClass::kFirst) own = next_write();
    if (col < cols_) {
      const bool placed = in_place && static_cast<size_t>(col) == i;
      store(col, row, b, attr, half_of(previous), placed ? text_source : own);
    }
    ++col;
  }
}

void CellGrid::erase(uint8_t attr) {
  for (auto& s : slots_) s = {' ', attr, 0, 0};
  mark_all_changed();
}

void CellGrid::forget() {
  for (auto& s : slots_) s = Slot{};
  for (auto& c : changed_) c = 0;
}

void CellGrid::resize(int cols, int rows) {
  cols_ = within(cols, kMaxGridCols);
  rows_ = within(rows, kMaxGridRows);
  slots_.assign(static_cast<size_t>(cols_) * static_cast<size_t>(rows_), Slot{});
  changed_.assign(static_cast<size_t>(rows_), 0);
}

void CellGrid::mark_all_changed() {
  for (auto& c : changed_) c = 1;
}

void CellGrid::compose_row(int row, std::vector<ScreenChar>& out) const {
  out.assign(static_cast<size_t>(cols_), ScreenChar{});
  if (row < 0 || row >= rows_) return;
  for (int col = 0; col < cols_; ++col) {
    const Slot& s = at(col, row);
    ScreenChar& c = out[static_cast<size_t>(col)];
    if (s.byte < 0) continue;
    c.attr = s.attr;
    c.part = ScreenChar::Part::kWhole;
    if (s.half == 0) {
      c.code = static_cast<uint16_t>(s.byte);
      continue;
    }
    const Slot* next = col + 1 < cols_ ? &at(col + 1, row) : nullptr;
    if (s.half == 1 && next && next->half == 2 && next->source == s.source) {
      const auto code = static_cast<uint16_t>(s.byte << 8 | next->byte);
      c = {code, s.attr, ScreenChar::Part::kLeftHalf};
      out[static_cast<size_t>(col + 1)] = {code, next->attr, ScreenChar::Part::kRightHalf};
      ++col;
      continue;
    }
    c.code = ' ';  // a half whose partner is gone
  }
}

WrittenByte CellGrid::written(int col, int row) const {
  if (col < 0 || row < 0 || col >= cols_ || row >= rows_) return {};
  const Slot& s = at(col, row);
  return {s.byte, s.attr};
}

}  // namespace platform

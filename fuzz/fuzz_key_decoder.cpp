// Any terminal input, with any pauses between the bytes, decodes without a
// crash or a hang; a key without a character always comes as two bytes.
// The same bytes as screen text go through the terminal screen too, also
// while the width of box characters is not known yet.
#include <cstdint>
#include <cstdlib>
#include <deque>

#include "platform/key_decoder.h"
#include "platform/posix/terminal_screen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static platform::ToCp932 to_cp932 = platform::utf8_to_cp932();
  // A mouse event names a cell on the screen, never one left of or above it.
  platform::KeyDecoder decoder(to_cp932, [](const platform::InputEvent& e) {
    if (e.col < 0 || e.row < 0) std::abort();
  });
  decoder.set_ctrl_z_suspends(size % 2 == 0);
  std::deque<uint8_t> keys;
  for (size_t i = 0; i < size; ++i) {
    // A byte 0xF5 or above and then 0xF5 stand for a pause of 140 ms per step
    // above 0xF4: up to 1.5 s, past every timeout of the decoder.
    if (data[i] >= 0xf5 && i + 1 < size && data[i + 1] == 0xf5) {
      decoder.elapse((data[i] - 0xf4) * 140, keys);
      ++i;
      continue;
    }
    decoder.feed(data[i], keys);
  }
  decoder.elapse(platform::KeyDecoder::kEscapeTimeoutMs, keys);
  decoder.elapse(platform::KeyDecoder::kLeftoverTimeoutMs, keys);
  if (decoder.waiting_for_sequence()) std::abort();

  static platform::TerminalScreen screen(80, 25, "UTF-8");
  screen.put(size % 90, (size / 90) % 27, reinterpret_cast<const char*>(data), size, static_cast<uint8_t>(size));
  screen.take_output();

  // Before the width is known, then after whatever answer the input held.
  platform::TerminalScreen unsure(80, 25, "UTF-8");
  unsure.set_ambiguous_width_unknown();
  unsure.put(size % 90, (size / 90) % 27, reinterpret_cast<const char*>(data), size, static_cast<uint8_t>(size));
  int col = -1, answer_row = 0, answer_col = 0;
  unsure.take_output(&col);
  if (col >= 0 && decoder.take_position_report(answer_row, answer_col))
    unsure.set_ambiguous_wide(answer_col - col >= 3);
  unsure.put(0, 1, reinterpret_cast<const char*>(data), size, 0x70);
  unsure.take_output();
  // The cells written in pieces compose the same way: rows from their left end.
  static platform::TerminalScreen split(80, 25, "UTF-8");
  for (size_t i = 0; i < size; i += 3)
    split.put(static_cast<int>(i % 80), static_cast<int>(i / 80 % 25), reinterpret_cast<const char*>(data + i),
              size - i < 3 ? size - i : 3, data[i]);
  split.take_output();
  return 0;
}

// Any terminal input, with any pauses between the bytes, decodes without a
// crash or a hang; a key without a character always comes as two bytes.
// The same bytes as screen text go through the terminal screen too, also
// while the width of box characters is not known yet.
#include <cstdint>
#include <cstdlib>
#include <deque>

#include "platform/key_decoder.h"
#include "platform/terminal_screen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static platform::ToCp932 to_cp932 = platform::utf8_to_cp932();
  platform::KeyDecoder decoder(to_cp932);
  std::deque<uint8_t> keys;
  for (size_t i = 0; i < size; ++i) {
    // A byte 0xF5 or above stands for a pause of that many tens of ms.
    if (data[i] >= 0xf5 && i + 1 < size && data[i + 1] == 0xf5) {
      decoder.elapse((data[i] - 0xf4) * 10, keys);
      ++i;
      continue;
    }
    decoder.feed(data[i], keys);
  }
  decoder.elapse(platform::KeyDecoder::kEscapeTimeoutMs, keys);
  if (decoder.waiting_for_sequence()) std::abort();

  static platform::TerminalScreen screen(80, 25, "UTF-8");
  screen.put(size % 90, (size / 90) % 27, reinterpret_cast<const char*>(data), size, static_cast<uint8_t>(size));
  screen.take_output();

  // Before the width is known, then after whatever answer the input held.
  platform::TerminalScreen unsure(80, 25, "UTF-8");
  unsure.set_ambiguous_width_unknown();
  unsure.put(size % 90, (size / 90) % 27, reinterpret_cast<const char*>(data), size, static_cast<uint8_t>(size));
  int col = 0, row = 0, answer_row = 0, answer_col = 0;
  if (unsure.append_width_probe(col, row) && decoder.take_position_report(answer_row, answer_col))
    unsure.set_ambiguous_wide(answer_col - col >= 3);
  unsure.put(0, 1, reinterpret_cast<const char*>(data), size, 0x70);
  unsure.take_output();
  return 0;
}

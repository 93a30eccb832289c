// Any menu definition file and timer state file end in one of the reader's
// results: no crash, hang or sanitizer report, and the store's index marks
// exactly what a walk over the whole store marks. The input is split at its
// first 0xFF byte into the two files.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "launcher/core/file_lines.h"
#include "launcher/core/menu_file.h"
#include "launcher/timers/override_store.h"
#include "launcher/timers/write_back.h"
#include "platform/memory/memory_platform.h"
#include "launcher/state/line_reader.h"
#include "tests/store_walk_oracle.h"

namespace {

std::string temp_path(const char* tag) {
  std::string name = std::string("/tmp/fuzz_menu_") + tag + "_XXXXXX";
  int fd = mkstemp(name.data());
  if (fd >= 0) close(fd);
  return name;
}

void write_file(const std::string& path, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
}

// The menu reader's lines, read in small chunks so that lines straddle
// them and with short pieces so that long lines are cut, are the lines the
// same bytes give from memory, and it knows which hold bytes above ASCII.
void compare_lines(const std::string& path, const uint8_t* data, size_t size) {
  std::FILE* a = std::fopen(path.c_str(), "rb");
  if (!a) return;
  constexpr size_t kPiece = 19;
  karvel::FileLines lines(a, 7, kPiece);
  karvel::LineReader reader(kPiece);
  reader.set_bytes(reinterpret_cast<const char*>(data), size, false);
  std::string_view line, want;
  for (;;) {
    const bool got = lines.next(line), expected = reader.next(want) == karvel::LineReader::Step::line;
    if (got != expected) std::abort();
    if (!got) break;
    if (line != want || lines.raw() != reader.raw() || lines.ascii() != reader.ascii()) std::abort();
  }
  std::fclose(a);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string menu = temp_path("def");
  static const std::string state = temp_path("state");
  size_t split = 0;
  while (split < size && data[split] != 0xff) ++split;
  write_file(menu, data, split);
  write_file(state, data + (split < size ? split + 1 : size), split < size ? size - split - 1 : 0);

  compare_lines(menu, data, split);
  compare_lines(state, data + (split < size ? split + 1 : size), split < size ? size - split - 1 : 0);

  platform::MemoryPlatform p;
  p.clock.hour = data && size ? data[0] % 24 : 0;
  karvel::Launcher k(p);
  karvel::read_menu_file(k, menu, karvel::kMenuDefinition);
  karvel::read_menu_file(k, state, karvel::kTimerState);
  // Both modes over the same bytes too: a state file needs no markers.
  karvel::read_menu_file(k, menu, karvel::kTimerState);
  if (k.table.item_count > karvel::kMaxItems) std::abort();
  // The write-back's marking and write passes over whatever the store holds.
  std::string content = karvel::state_file_content(k.store);
  if (content.find("change\n") == 0) std::abort();  // a change line is never written back
  karvel::release_store(k.store);

  const int hour = p.clock.hour;
  if (karvel_oracle::read_outcome(menu, state, hour, 0, nullptr) !=
      karvel_oracle::read_outcome(menu, state, hour, 0, karvel_oracle::walk_and_mark))
    std::abort();
  return 0;
}

// karvel --check over what the menu file's fuzz target feeds the reader
// (the input split at its first 0xFF byte into a menu file and a state
// file): it never crashes or hangs, and it agrees with a run's reading of
// the same files: no error when the run reads both, an error when it fails.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "launcher/core/menu_file.h"
#include "launcher/core/run.h"
#include "fuzz/fuzz_files.h"
#include "platform/memory/memory_platform.h"


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string menu = fuzz::temp_path("check_def");
  static const std::string state = fuzz::temp_path("check_state");
  size_t split = 0;
  while (split < size && data[split] != 0xff) ++split;
  fuzz::write_file(menu, data, split);
  fuzz::write_file(state, data + (split < size ? split + 1 : size), split < size ? size - split - 1 : 0);

  platform::MemoryPlatform run_platform;
  karvel::Launcher k(run_platform);
  int16_t result = karvel::read_menu_file(k, menu, karvel::kMenuDefinition);
  if (result == karvel::kReadOk) result = karvel::read_menu_file(k, state, karvel::kTimerState);

  platform::MemoryPlatform p;
  const char* argv[] = {"karvel", "--check", menu.c_str(), state.c_str()};
  const int code = karvel::run_karvel(4, argv, p);
  if (code != (result == karvel::kReadOk ? 0 : 1)) std::abort();
  // Every finding a line of its own in the compilers' form, PATH:LINE:COLUMN:
  // and its kind, and an error among them exactly when the check failed.
  const std::string& out = p.out.bytes;
  if (!out.empty() && out.back() != '\n') std::abort();
  bool errors = false;
  for (size_t at = 0; at < out.size();) {
    const size_t end = out.find('\n', at);
    const std::string line = out.substr(at, end - at);
    at = end + 1;
    const std::string& path = line.starts_with(menu + ":") ? menu : state;
    if (!line.starts_with(path + ":")) std::abort();
    size_t pos = path.size() + 1;
    for (int field = 0; field < 2; ++field) {
      const size_t digits = pos;
      while (pos < line.size() && line[pos] >= '0' && line[pos] <= '9') ++pos;
      if (pos == digits || line[digits] == '0' || pos >= line.size() || line[pos] != ':') std::abort();
      ++pos;
    }
    const std::string_view kind = std::string_view(line).substr(pos);
    if (kind.starts_with(" error: "))
      errors = true;
    else if (!kind.starts_with(" warning: ") && !kind.starts_with(" note: "))
      std::abort();
  }
  if (errors != (code == 1)) std::abort();
  if (!p.alarms.empty() || !p.commands.empty()) std::abort();
  return 0;
}

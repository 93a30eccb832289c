/*
 * Plain-mode input and output held in memory: lines come off a scripted queue, and written bytes
 * gather under their descriptor or path, none of them while writes_fail is set.
 */
#include "platform/memory/memory_platform.h"

namespace platform {

Platform::LineRead MemoryPlatform::read_input_line(std::string& line, int timeout_ms) {
  if (!input_lines.empty()) {
    line = input_lines.front();
    input_lines.pop_front();
    return LineRead::kLine;
  }
  if (!input_stays_open) return LineRead::kEnd;
  // Moves the clock on, and throws IdleTooLong once all waits together pass the limit.
  idle_for(timeout_ms);
  return LineRead::kTimeout;
}

bool MemoryPlatform::write_descriptor(int fd, std::string_view bytes) {
  auto d = descriptors.find(fd);
  if (d == descriptors.end() || writes_fail) return false;
  d->second.append(bytes);
  return true;
}

bool MemoryPlatform::append_to_file(const std::string& path, std::string_view bytes) {
  if (writes_fail) return false;
  files[path].append(bytes);
  return true;
}

}  // namespace platform

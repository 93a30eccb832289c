// Any capture log gives a digest: no crash, hang or sanitizer report, and the
// same digest from every kernel and both reading paths as from reading every
// line.
#include <cstdint>
#include <cstdio>

#include "digest/digest.h"
#include "tests/digest_oracle.h"

namespace {

// Windows and chunks far smaller than a real log's, so that an input of a few
// kilobytes crosses many of them.
std::vector<textscan::ScanOptions> every_way() {
  std::vector<textscan::ScanOptions> ways;
  for (textscan::ScanKernel k : textscan::supported_scan_kernels()) {
    textscan::ScanOptions o;
    o.kernel = k;
    o.path = textscan::ReadPath::mapped;
    o.window = 64;
    o.helper = false;
    ways.push_back(o);
    o.window = 4096;
    o.helper = true;
    ways.push_back(o);
    o.path = textscan::ReadPath::read;
    o.chunk = 64;
    ways.push_back(o);
    o.chunk = 1 << 17;
    ways.push_back(o);
  }
  return ways;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::FILE* memory = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!memory) return 0;
  const digest::DigestTexts expected = digest_line_by_line(memory);
  std::fclose(memory);

  // A real file, so that the mapped path maps it.
  std::FILE* file = std::tmpfile();
  if (!file || std::fwrite(data, 1, size, file) != size || std::fflush(file) != 0) __builtin_trap();
  static const std::vector<textscan::ScanOptions> ways = every_way();
  for (const textscan::ScanOptions& way : ways) {
    std::rewind(file);
    digest::DigestTexts texts;
    digest::scan_log_stream(file, texts, way);
    if (!same_digest(texts, expected)) __builtin_trap();
  }
  std::fclose(file);
  return 0;
}

// Any capture log gives a digest: no crash, hang or sanitizer report.
#include <cstdint>
#include <cstdio>

#include "digest/digest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!f) return 0;
  digest::DigestTexts texts;
  digest::scan_log_stream(f, texts);
  std::fclose(f);
  return 0;
}

// tobrin with its way of reading forced, for the benchmark: the same digest
// code, one thread or two, mapped or read, any kernel.
// Usage: tobrin_variant [--one-thread] [--read] [--kernel=avx512|avx2|sse2|portable] [--window=KiB]
//                       [--every-line] LOG
// --every-line reads every line and skips none, as the digest did before it
// scanned ahead: the bytes the others must match.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "digest/digest.h"
#include "tests/digest_oracle.h"

int main(int argc, char** argv) {
  textscan::ScanOptions options;
  const char* log = nullptr;
  bool every_line = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--one-thread") {
      options.helper = false;
    } else if (a.rfind("--window=", 0) == 0) {
      options.window = std::strtoul(a.c_str() + 9, nullptr, 10) << 10;
    } else if (a == "--every-line") {
      every_line = true;
    } else if (a == "--read") {
      options.path = textscan::ReadPath::read;
    } else if (a == "--kernel=avx512") {
      options.kernel = textscan::ScanKernel::avx512;
    } else if (a == "--kernel=avx2") {
      options.kernel = textscan::ScanKernel::avx2;
    } else if (a == "--kernel=sse2") {
      options.kernel = textscan::ScanKernel::sse2;
    } else if (a == "--kernel=portable") {
      options.kernel = textscan::ScanKernel::portable;
    } else {
      log = argv[i];
    }
  }
  if (!log) {
    std::fprintf(stderr, "usage: tobrin_variant [--one-thread] [--read] [--kernel=K] LOG\n");
    return 2;
  }
  digest::DigestTexts texts;
  if (every_line) {
    std::FILE* f = std::fopen(log, "rb");
    if (f) {
      texts = digest_line_by_line(f);
      std::fclose(f);
    }
  } else {
    digest::scan_log(log, texts, options);
  }
  std::fwrite(texts.access_time.data(), 1, texts.access_time.size(), stdout);
  std::fputc('\n', stdout);
  std::fwrite(texts.weather_text.data(), 1, texts.weather_text.size(), stdout);
  std::fwrite(texts.mail_text.data(), 1, texts.mail_text.size(), stdout);
  return texts.mail_text.empty() ? 0 : 1;
}

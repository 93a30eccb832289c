// Writes a deterministic capture log of about the given size: a fixed set of
// mails and forecasts up front, then ordinary screen lines.
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: gen_capture_log MEGABYTES OUTPUT\n");
    return 2;
  }
  const long long target = std::atoll(argv[1]) * 1000000LL;
  std::FILE* out = std::fopen(argv[2], "wb");
  if (!out) return 1;
  // "＞mail", a list, two read mails, the weather area, a usage time line.
  const char* fixed[] = {
      "\x81\x84mail", "MAIL>list",
      "   1  ABC01234   12/19 21:05 B Winter meeting",
      "   2  DEF05678   12/19 22:10 B Minutes of the last meeting",
      "MAIL>down", "MAIL>read new", "001 ABC01234  12/19 21:05", "    \x91\xe8\x96\xbc\x81" "FWinter meeting",
      "action:", "002 INET GATE 12/19 23:40", "    \x91\xe8\x96\xbc\x81" "FRe: photos",
      "From: \"Hanako Yamada\" <hanako@example.jp>", "MAIL>go wurban",
      "\x8a\xd6\x93\x8c\x82\xcc\x93V\x8b" "C Tokyo 20", "fine later cloudy", "skip", "   10 20 30 10",
      "\x81\x84go bye", "\x81@\x82\xb2\x97\x98\x97p\x8e\x9e\x8a\xd4\x82\xcd\x81" "A00:12",
  };
  long long written = 0;
  for (const char* l : fixed) written += std::fprintf(out, "%s\r\n", l);
  // Ordinary lines: ASCII and double-byte text of varied length.
  unsigned seed = 12345;
  const char* words[] = {"\x83\x81\x83" "b\x83Z\x81[\x83W", "forum", "\x8c" "f\x8e\xa6\x94\xc2", "board", "12/19",
                         "\x8f\xee\x95\xf1", "news", "\x81\x40", "read", "[more]"};
  std::string line;
  while (written < target) {
    line.clear();
    seed = seed * 1103515245u + 12345u;
    int n = 2 + (seed >> 16) % 14;
    for (int i = 0; i < n; ++i) {
      seed = seed * 1103515245u + 12345u;
      line += words[(seed >> 16) % 10];
      line += ' ';
    }
    line += "\r\n";
    written += static_cast<long long>(std::fwrite(line.data(), 1, line.size(), out));
  }
  return std::fclose(out) == 0 ? 0 : 1;
}

// The DOS file steps, run in DOSBox: the state file's rewrite, its recovery
// at start-up and the menu file's .BAT name. Prints one line per case and
// exits with the number of failed cases.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/dos/dos_files.h"
#include "platform/file_replace.h"

namespace {

int g_failed = 0;

void check(bool ok, const char* what) {
  std::string line = std::string(ok ? "PASS: " : "FAIL: ") + what + "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
  if (!ok) ++g_failed;
}

void write_file(const char* path, const std::string& content) {
  std::FILE* f = std::fopen(path, "wb");
  std::fwrite(content.data(), 1, content.size(), f);
  std::fclose(f);
}

std::string read_file(const char* path) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return "(missing)";
  std::string s;
  char buf[512];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  std::fclose(f);
  return s;
}

bool exists(const char* path) { return platform::dos_file_exists(path); }

bool no_leftovers() { return !exists("ST.$$$") && !exists("ST.NEW") && !exists("ST.OLD"); }

// A disk that fills up after a few bytes: DOS writes what fits, then nothing.
int g_room = 0;
long short_write(int, const void*, size_t size) {
  long n = static_cast<long>(size) < g_room ? static_cast<long>(size) : g_room;
  g_room -= static_cast<int>(n);
  return n;
}
long failing_write(int, const void*, size_t) { return -1; }

}  // namespace

int main(int, char**) {
  using platform::ReplaceResult;
  write_file("ST.TXT", "ID=1\r\nold\r\n");
  check(platform::replace_file_contents("ST.TXT", "ID=1\r\nnew content\r\n") == ReplaceResult::kReplaced &&
            read_file("ST.TXT") == "ID=1\r\nnew content\r\n" && no_leftovers(),
        "the state file is replaced, no other name is left");

  write_file("ST.TXT", "old\r\n");
  g_room = 5;
  check(platform::replace_file_contents("ST.TXT", std::string(100, 'x'), short_write) == ReplaceResult::kFailed &&
            read_file("ST.TXT") == "old\r\n" && no_leftovers(),
        "a disk that fills up leaves the old content and no temporary file");
  check(platform::replace_file_contents("ST.TXT", "new", failing_write) == ReplaceResult::kFailed &&
            read_file("ST.TXT") == "old\r\n" && no_leftovers(),
        "a failed write leaves the old content");

  check(platform::replace_file_contents("NONE.TXT", "x") == ReplaceResult::kMissing && !exists("NONE.TXT") &&
            !exists("NONE.$$$"),
        "a missing state file is never created");

  write_file("ST.NEW", "x");
  check(platform::replace_file_contents("ST.NEW", "y") == ReplaceResult::kFailed && read_file("ST.NEW") == "x",
        "a state file named like a step of the rewrite is not rewritten");
  platform::dos_delete("ST.NEW");

  // A reset at each moment of the switch, and the next start.
  write_file("ST.TXT", "current\r\n");
  write_file("ST.$$$", "half");
  platform::recover_state_file("ST.TXT");
  check(read_file("ST.TXT") == "current\r\n" && no_leftovers(), "a leftover temporary file is deleted");

  platform::dos_delete("ST.TXT");
  write_file("ST.NEW", "complete\r\n");
  write_file("ST.OLD", "previous\r\n");
  platform::recover_state_file("ST.TXT");
  check(read_file("ST.TXT") == "complete\r\n" && no_leftovers(),
        "the name missing: the complete new content takes it");

  platform::dos_delete("ST.TXT");
  write_file("ST.OLD", "previous\r\n");
  platform::recover_state_file("ST.TXT");
  check(read_file("ST.TXT") == "previous\r\n" && no_leftovers(), "the name missing, no new content: the old one");

  write_file("ST.TXT", "current\r\n");
  write_file("ST.NEW", "complete\r\n");
  platform::recover_state_file("ST.TXT");
  check(read_file("ST.TXT") == "current\r\n", "the name present: it stays as it is");
  platform::dos_delete("ST.NEW");

  write_file("MENU.BAT", ":KARVEL_INI\r\n");
  check(platform::menu_file_name("MENU") == "MENU.BAT", "a menu file name without extension gets .BAT");
  check(platform::menu_file_name("MENU.INI") == "MENU.INI", "a name with an extension stays");
  write_file("MENU", "x");
  check(platform::menu_file_name("MENU") == "MENU", "an existing file without extension stays");
  check(platform::menu_file_name("NOSUCH") == "NOSUCH", "no .BAT file either: the name stays");
  return g_failed;
}

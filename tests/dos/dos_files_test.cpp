// The DOS file steps, run in DOSBox: the state file's rewrite, its recovery
// at start-up and the menu file's .BAT name; and the runtime's numbers and
// heap beneath them. Prints one line per case and exits with the number of
// failed cases.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/dos/dos_files.h"
#include "platform/file_replace.h"

namespace {

int g_failed = 0;

// The text goes out through fwrite and never through a format, so the percent signs in a case's
// name print as they are.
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

// A file that cannot be opened reads as "(missing)", which equals no content the cases expect, so
// their comparison fails instead of the run.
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

// Covers only the names beside ST.TXT; a case on another file has to test its own.
bool no_leftovers() { return !exists("ST.$$$") && !exists("ST.NEW") && !exists("ST.OLD"); }

// A disk that fills up after a few bytes: DOS writes what fits, then nothing.
int g_room = 0;
// Nothing reaches the file; only the count is reported. With g_room at 5, a request for 100 bytes
// returns 5 and the next one returns 0.
long short_write(int, const void*, size_t size) {
  long n = static_cast<long>(size) < g_room ? static_cast<long>(size) : g_room;
  g_room -= static_cast<int>(n);
  return n;
}
long failing_write(int, const void*, size_t) { return -1; }

}  // namespace

// Runs before the file cases, which use the same heap for their strings.
void runtime_cases() {
  char b[32];
  struct Case {
    const char* format;
    int value;
    const char* expected;
  };
  // The width is a minimum and counts the sign: 123 in "%2d" keeps its three digits, and -7 in
  // "%02d" already fills two places, so no zero is added.
  const Case cases[] = {{"%d", -42, "-42"}, {"%d", 0, "0"}, {"%2d", 5, " 5"}, {"%2d", 123, "123"},
                        {"%02d", 7, "07"}, {"%02d", -7, "-7"}, {"%02x", 0xab, "ab"}, {"%02x", 5, "05"},
                        {"[%d]", 2147483647, "[2147483647]"}, {"%d%%", 50, "50%"}};
  bool all = true;
  for (const Case& c : cases) {
    std::snprintf(b, sizeof b, c.format, c.value);
    if (std::strcmp(b, c.expected) != 0) all = false;
  }
  check(all, "snprintf: %d %2d %02d %02x");
  // The whole text "12:05" has 5 characters; a buffer of 4 holds "12:" and the closing zero, yet
  // the result is still 5.
  int n = std::snprintf(b, 4, "%d:%02d", 12, 5);
  check(n == 5 && std::strcmp(b, "12:") == 0, "snprintf cut at the buffer's end returns the whole length");

  char* p = static_cast<char*>(std::malloc(100));
  std::memcpy(p, "kept", 5);
  p = static_cast<char*>(std::realloc(p, 50000));
  bool kept = p && std::strcmp(p, "kept") == 0;
  // A second block taken after p may lie right behind it, so the next realloc may have to move the
  // content instead of growing in place.
  char* q = static_cast<char*>(std::malloc(10));
  p = static_cast<char*>(std::realloc(p, 200000));
  kept = kept && p && std::strcmp(p, "kept") == 0;
  std::free(q);
  std::free(p);
  char* r = static_cast<char*>(std::malloc(150000));
  check(kept && r != nullptr, "realloc keeps the content; freed memory is given out again");
  std::free(r);
  // Conventional memory ends at 640 KB, 655360 bytes, so neither request can fit. realloc of a
  // null pointer acts as malloc.
  check(std::malloc(800000) == nullptr && std::realloc(nullptr, 2000000) == nullptr,
        "an allocation larger than conventional memory fails instead of ending the run");
}

// The cases share ST.TXT and run in order: several start from the content or the clean folder the
// one before left.
int main(int, char**) {
  using platform::ReplaceResult;
  runtime_cases();
  write_file("ST.TXT", "ID=1\r\nold\r\n");
  check(platform::replace_file_contents("ST.TXT", "ID=1\r\nnew content\r\n") == ReplaceResult::kReplaced &&
            read_file("ST.TXT") == "ID=1\r\nnew content\r\n" && no_leftovers(),
        "the state file is replaced, no other name is left");

  write_file("ST.TXT", "old\r\n");
  // short_write uses this up, so it has to be set again before each case that needs room.
  g_room = 5;
  check(platform::replace_file_contents("ST.TXT", std::string(100, 'x'), short_write) == ReplaceResult::kFailed &&
            read_file("ST.TXT") == "old\r\n" && no_leftovers(),
        "a disk that fills up leaves the old content and no temporary file");
  // ST.TXT still holds "old" from the case before, which also proves that the failed rewrite there
  // did no harm.
  check(platform::replace_file_contents("ST.TXT", "new", failing_write) == ReplaceResult::kFailed &&
            read_file("ST.TXT") == "old\r\n" && no_leftovers(),
        "a failed write leaves the old content");

  check(platform::replace_file_contents("NONE.TXT", "x") == ReplaceResult::kMissing && !exists("NONE.TXT") &&
            !exists("NONE.$$$"),
        "a missing state file is never created");

  write_file("ST.NEW", "x");
  check(platform::replace_file_contents("ST.NEW", "y") == ReplaceResult::kFailed && read_file("ST.NEW") == "x",
        "a state file named like a step of the rewrite is not rewritten");
  // Left in place, this file would make each later no_leftovers() false.
  platform::dos_delete("ST.NEW");

  // A reset at each moment of the switch, and the next start.
  write_file("ST.TXT", "current\r\n");
  write_file("ST.$$$", "half");
  platform::recover_state_file("ST.TXT");
  check(read_file("ST.TXT") == "current\r\n" && no_leftovers(), "a leftover temporary file is deleted");

  // The state between the two renames: the old content is already moved away and the new one has
  // not taken the name yet. With both present, ST.NEW wins and ST.OLD goes.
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
  // The check above does not ask whether ST.NEW is gone, so it is cleared here for the later
  // cases.
  platform::dos_delete("ST.NEW");

  // The file as it was read: a save by someone else since is never overwritten.
  write_file("ST.TXT", "as read\r\n");
  std::FILE* f = std::fopen("ST.TXT", "rb");
  platform::FileIdentity read_as = platform::identify_open_file(f);
  char first[4];
  std::fread(first, 1, 3, f);
  // Taken with the stream 3 bytes in, after "as "; the digest must still match the one from the
  // start, and the next byte read must be the 'r' of "read".
  platform::FileIdentity again = platform::identify_open_file(f);
  char next = 0;
  std::fread(&next, 1, 1, f);
  std::fclose(f);
  check(read_as.known && again.digest == read_as.digest && next == 'r',
        "a file's identity is read without moving the stream");
  // A null writer selects the normal one, so that the identity can be passed after it.
  check(platform::replace_file_contents("ST.TXT", "as read\r\n", nullptr, &read_as) == ReplaceResult::kUnchanged,
        "the same content is not written again");
  write_file("ST.TXT", "saved by someone else\r\n");
  check(platform::replace_file_contents("ST.TXT", "mine\r\n", nullptr, &read_as) == ReplaceResult::kChanged &&
            read_file("ST.TXT") == "saved by someone else\r\n" && no_leftovers(),
        "a file changed since it was read is left as it is");
  // The same bytes written back make the file match read_as again, although it was rewritten twice
  // since.
  write_file("ST.TXT", "as read\r\n");
  check(platform::replace_file_contents("ST.TXT", "mine\r\n", nullptr, &read_as) == ReplaceResult::kReplaced &&
            read_file("ST.TXT") == "mine\r\n",
        "a file as it was read is replaced");
  write_file("OTHER.TXT", "as read\r\n");
  // DOS names ignore case, and ".\" is the current folder. A name without a file is the same as no
  // other.
  check(platform::same_file("ST.TXT", ".\\st.txt") && !platform::same_file("ST.TXT", "OTHER.TXT") &&
            !platform::same_file("ST.TXT", "NOSUCH.TXT"),
        "two spellings of one name are the same file");

  write_file("MENU.BAT", ":KARVEL_INI\r\n");
  check(platform::menu_file_name("MENU") == "MENU.BAT", "a menu file name without extension gets .BAT");
  check(platform::menu_file_name("MENU.INI") == "MENU.INI", "a name with an extension stays");
  // Created only now, because a plain MENU would have kept its name in the first menu case.
  // MENU.BAT still exists, so this shows that the exact name goes first.
  write_file("MENU", "x");
  check(platform::menu_file_name("MENU") == "MENU", "an existing file without extension stays");
  check(platform::menu_file_name("NOSUCH") == "NOSUCH", "no .BAT file either: the name stays");
  return g_failed;
}

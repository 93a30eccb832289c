// Replacing the timer state file under faults made here: a file size limit,
// a full filesystem, failing writes, kills, and two writers at once.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <grp.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "launcher/core/file_lines.h"
#include "launcher/core/menu_file.h"
#include "launcher/core/run.h"
#include "launcher/timers/write_back.h"
#include "platform/file_replace.h"
#include "platform/memory/memory_platform.h"
#include "tests/sjis_helper.h"

namespace fs = std::filesystem;
using platform::ReplaceResult;

namespace {

// A folder of this process's own, empty: other runs of the same test (the
// sanitizer build, another checkout) never share it.
std::string fresh_dir(const std::string& under = "") {
  std::string dir = (under.empty() ? temp_dir() : under) + "p" + std::to_string(::getpid()) + "/";
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

void put_file(const std::string& path, std::string_view bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Lines of the given length in all, each ending with its number, so that a
// cut or a shifted block shows.
std::string numbered_text(size_t length, char fill) {
  std::string s;
  for (int line = 0; s.size() < length; ++line) s += std::string(40, fill) + std::to_string(line) + "\n";
  s.resize(length);
  return s;
}

std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> names;
  for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// How the file is named: one name, two hard links, or one name whose
// temporary file cannot be made (a folder stands in its way).
enum class Naming { kOneName, kHardLinks, kNoTemporary };
const char* to_text(Naming n) {
  return n == Naming::kOneName ? "one name" : n == Naming::kHardLinks ? "hard links" : "no temporary file";
}

// The state file and, for hard links, its second name.
struct StateFile {
  std::string dir, path, other;
  StateFile(const std::string& folder, Naming naming, std::string_view content)
      : dir(folder), path(folder + "state.txt") {
    fs::create_directories(dir);
    put_file(path, content);
    if (naming == Naming::kHardLinks) {
      other = dir + "other.txt";
      fs::create_hard_link(path, other);
    }
    if (naming == Naming::kNoTemporary) fs::create_directory(dir + ".state.txt.karvel-tmp");
  }
  // Every name holds content, and nothing but the names made above is left.
  void expect_holds(std::string_view content, const std::string& what) const {
    EXPECT_EQ(read_file_bytes(path), content) << what;
    if (!other.empty()) {
      EXPECT_EQ(read_file_bytes(other), content) << what << ": the second name";
    }
    for (const auto& name : names_in(dir))
      EXPECT_TRUE(name == "state.txt" || name == "other.txt" || name == ".state.txt.karvel-tmp")
          << what << ": left behind: " << name;
  }
};

// Runs the replacement in a child under a file size limit: how the child
// ended, and the result.
struct ChildEnd {
  bool exited;
  int result_or_signal;
};
ChildEnd replace_under_size_limit(const std::string& path, std::string_view content, rlim_t limit) {
  pid_t pid = ::fork();
  if (pid == 0) {
    struct rlimit r {limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &r);
    ::_exit(static_cast<int>(platform::replace_file_contents(path, content)));
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status)) return {true, WEXITSTATUS(status)};
  return {false, WTERMSIG(status)};
}

// Writes to path until the filesystem refuses another byte.
void fill_up(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::string block(4096, 'f');
  for (size_t size = block.size(); size > 0; size /= 2)
    while (::write(fd, block.data(), size) == static_cast<long>(size)) {
    }
  ::close(fd);
}

}  // namespace

// ---- A write refused by the file size limit

TEST(FileReplaceLimits, ASizeLimitFailsTheWriteAndLosesNothing) {
  constexpr rlim_t kLimit = 8192;
  struct Case {
    const char* what;
    size_t old_length, new_length;
  } cases[] = {
      {"both beyond the limit, growing", 14610, 18988},
      {"the old within, the new beyond", 6000, 12000},
      {"both beyond the limit, shrinking", 20000, 15000},
  };
  for (const auto& c : cases) {
    for (Naming naming : {Naming::kOneName, Naming::kHardLinks, Naming::kNoTemporary}) {
      std::string what = std::string(c.what) + ", " + to_text(naming);
      std::string old_text = numbered_text(c.old_length, 'o'), new_text = numbered_text(c.new_length, 'n');
      StateFile f(fresh_dir(), naming, old_text);
      ChildEnd end = replace_under_size_limit(f.path, new_text, kLimit);
      ASSERT_TRUE(end.exited) << what << ": ended by signal " << end.result_or_signal;
      EXPECT_EQ(end.result_or_signal, static_cast<int>(ReplaceResult::kFailed)) << what;
      f.expect_holds(old_text, what);
    }
  }
}

TEST(FileReplaceLimits, WithinTheLimitTheFileIsReplacedAsEver) {
  for (Naming naming : {Naming::kOneName, Naming::kHardLinks, Naming::kNoTemporary}) {
    std::string new_text = numbered_text(7000, 'n');
    StateFile f(fresh_dir(), naming, numbered_text(5000, 'o'));
    ChildEnd end = replace_under_size_limit(f.path, new_text, 8192);
    ASSERT_TRUE(end.exited) << to_text(naming);
    EXPECT_NE(end.result_or_signal, static_cast<int>(ReplaceResult::kFailed)) << to_text(naming);
    f.expect_holds(new_text, to_text(naming));
  }
}

// ---- Writes that fail part way

namespace {

// Refuses once, with ENOSPC, to write byte g_fail_at of all bytes written
// since the last reset; every later write succeeds, so the putting back of
// the old bytes can be seen.
size_t g_written = 0, g_fail_at = 0;
bool g_failed = false;
long fail_once_at(int fd, const void* data, size_t size) {
  if (!g_failed && g_written + size > g_fail_at) {
    size_t part = g_fail_at - g_written;
    if (part == 0) {
      g_failed = true;
      errno = ENOSPC;
      return -1;
    }
    size = part;  // a short write up to the byte, the refusal on the next call
  }
  long n = ::write(fd, data, size);
  if (n > 0) g_written += static_cast<size_t>(n);
  return n;
}
void fail_at(size_t byte) {
  g_written = 0;
  g_fail_at = byte;
  g_failed = false;
}

}  // namespace

TEST(FileReplaceFaults, AFailedWriteInPlaceLeavesEveryNameAsItWas) {
  struct Case {
    const char* what;
    size_t old_length, new_length, fail_at;
  } cases[] = {
      {"growing, the first byte refused", 3000, 5000, 0},
      {"growing, refused in the part past the old end", 3000, 5000, 1500},
      {"growing, refused in the old part", 3000, 5000, 2000 + 1000},
      {"shrinking, refused part way", 5000, 3000, 1200},
      {"same length, refused at the last byte", 4000, 4000, 3999},
  };
  for (const auto& c : cases) {
    for (Naming naming : {Naming::kHardLinks, Naming::kNoTemporary}) {
      std::string what = std::string(c.what) + ", " + to_text(naming);
      std::string old_text = numbered_text(c.old_length, 'o');
      StateFile f(fresh_dir(), naming, old_text);
      fail_at(c.fail_at);
      EXPECT_EQ(platform::replace_file_contents(f.path, numbered_text(c.new_length, 'n'), fail_once_at),
                ReplaceResult::kFailed)
          << what;
      f.expect_holds(old_text, what);
    }
  }
}

TEST(FileReplaceFaults, AFullFilesystemLosesNothing) {
  // A filesystem of 256 KiB of its own, in a mount namespace of its own, so
  // that nothing stays mounted whatever happens to the test.
  std::string base = fresh_dir();
  pid_t pid = ::fork();
  if (pid == 0) {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", base.c_str(), "tmpfs", 0, "size=256k") != 0)
      ::_exit(77);
    std::string old_text = numbered_text(14610, 'o');
    StateFile linked(base + "h/", Naming::kHardLinks, old_text), single(base + "s/", Naming::kOneName, old_text);
    fill_up(base + "fill");
    // Each case as bits: 1 reported written, 2 the file changed, 4 its second
    // name changed, 8 a temporary file left.
    int bad = 0;
    for (const StateFile* f : {&linked, &single}) {
      ReplaceResult r = platform::replace_file_contents(f->path, numbered_text(18988, 'n'));
      bad = bad * 16 + (r != ReplaceResult::kFailed) + 2 * (read_file_bytes(f->path) != old_text) +
            4 * (!f->other.empty() && read_file_bytes(f->other) != old_text) +
            8 * fs::exists(f->dir + ".state.txt.karvel-tmp");
    }
    if (bad) std::fprintf(stderr, "full filesystem, hard links and one name: %02x\n", bad);
    ::_exit(bad == 0 ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no tmpfs can be mounted here (needs root outside a container)";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "a full filesystem cut the file, or the result said it was written";
}

// ---- What stands at the temporary file's name

TEST(FileReplaceLeftovers, ALeftoverIsReusedAndNothingElseIsWrittenThrough) {
  struct Case {
    const char* what;
    void (*make)(const std::string& temp, const std::string& victim);
  } cases[] = {
      {"a leftover of an interrupted run", [](const std::string& t, const std::string&) { put_file(t, "half"); }},
      {"a symbolic link", [](const std::string& t, const std::string& v) { fs::create_symlink(v, t); }},
      {"a hard link to another file", [](const std::string& t, const std::string& v) { fs::create_hard_link(v, t); }},
      {"a named pipe", [](const std::string& t, const std::string&) { ::mkfifo(t.c_str(), 0600); }},
  };
  for (const auto& c : cases) {
    std::string dir = fresh_dir();
    std::string path = dir + "state.txt", victim = dir + "victim.txt", temp = dir + ".state.txt.karvel-tmp";
    put_file(path, "old\n");
    put_file(victim, "keep\n");
    c.make(temp, victim);
    EXPECT_NE(platform::replace_file_contents(path, "new\n"), ReplaceResult::kFailed) << c.what;
    EXPECT_EQ(read_file_bytes(path), "new\n") << c.what;
    EXPECT_EQ(read_file_bytes(victim), "keep\n") << c.what;
  }
}

TEST(FileReplaceLeftovers, ModeAndOwnerAreKept) {
  std::string dir = fresh_dir();
  std::string path = dir + "state.txt";
  put_file(path, "old\n");
  ::chmod(path.c_str(), 0604);
  bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(path.c_str(), 1234, 5678), 0);
  }
  EXPECT_EQ(platform::replace_file_contents(path, "new\n"), ReplaceResult::kReplaced);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0604u);
  if (root) {
    EXPECT_EQ(st.st_uid, 1234u);
    EXPECT_EQ(st.st_gid, 5678u);
  }
}

// ---- Kills and two writers at once

TEST(FileReplaceKills, KilledWritesLeaveOneWholeFileAndAtMostOneTemporary) {
  constexpr int kKills = 200;
  std::string dir = fresh_dir();
  std::string path = dir + "state.txt";
  const std::string texts[2] = {numbered_text(14610, 'a'), numbered_text(18988, 'b')};
  put_file(path, texts[0]);
  std::mt19937 random(12345);
  int torn = 0, most_left = 0, with_temporary = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
      ::close(ready[0]);
      (void)!::write(ready[1], "r", 1);
      for (int i = 0;; ++i) platform::replace_file_contents(path, texts[i % 2]);
    }
    ::close(ready[1]);
    char c;
    (void)!::read(ready[0], &c, 1);  // the child is writing from now on
    ::close(ready[0]);
    // The kill lands anywhere in a write-back: mostly a few hundred µs each.
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    std::string now = read_file_bytes(path);
    torn += now != texts[0] && now != texts[1];
    int left = static_cast<int>(names_in(dir).size()) - 1;
    most_left = std::max(most_left, left);
    with_temporary += left > 0;
  }
  EXPECT_EQ(torn, 0);
  EXPECT_LE(most_left, 1);
  EXPECT_EQ(platform::replace_file_contents(path, "last\n"), ReplaceResult::kReplaced);
  EXPECT_EQ(names_in(dir), std::vector<std::string>{"state.txt"}) << "the next run takes up what was left";
  std::printf("%d kills during the write-back: %d torn files, at most %d temporary file left (%d kills left one)\n",
              kKills, torn, most_left, with_temporary);
}

namespace {

const std::string kMenu = crlf_lines({":KARVEL_INI", "{ 0}", "[a]", "ID=3", "[b]", "ID=4", ":END_KARVEL_INI"});

// The state file of many groups that compacts to a longer file.
std::string many_groups() {
  std::vector<std::string> lines;
  for (int g = 0; g < 60; ++g) {
    int id = 3 + g % 2;
    lines.push_back("ID=" + std::to_string(id));
    lines.push_back("CHECK=on");
    lines.push_back("AFTER=" + std::to_string(g + 1));
    lines.push_back("ACCEL=F" + std::to_string(1 + g % 9));
    lines.push_back("STARTTIMES=" + std::to_string(g % 24) + ":00");
  }
  lines.push_back("shadow=on");
  lines.push_back("change");
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

}  // namespace

TEST(FileReplaceKills, TwoLaunchersAtOnceLeaveOneWholeCompaction) {
  std::string dir = fresh_dir();
  std::string menu = dir + "menu.bat", path = dir + "state.txt";
  put_file(menu, kMenu);
  std::string expected;
  {
    put_file(path, many_groups());
    platform::MemoryPlatform p;
    karvel::Launcher k(p);
    karvel::read_menu_file(k, menu, karvel::kMenuDefinition);
    karvel::read_menu_file(k, path, karvel::kTimerState);
    expected = karvel::state_file_content(k.store);
  }
  for (int round = 0; round < 20; ++round) {
    put_file(path, many_groups());
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    pid_t pids[2];
    for (pid_t& pid : pids) {
      pid = ::fork();
      if (pid == 0) {
        ::close(go[1]);
        platform::MemoryPlatform p;
        karvel::Launcher k(p);
        karvel::read_menu_file(k, menu, karvel::kMenuDefinition);
        karvel::read_menu_file(k, path, karvel::kTimerState);
        char c;
        (void)!::read(go[0], &c, 1);  // both have read the file: now both write
        ::_exit(karvel::write_back_state_file(k, path) ? 0 : 1);
      }
    }
    ::close(go[0]);
    ::close(go[1]);  // end of file starts both at once
    for (pid_t pid : pids) {
      int status = 0;
      ::waitpid(pid, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
    }
    ASSERT_EQ(read_file_bytes(path), expected) << "round " << round;
    ASSERT_EQ(names_in(dir), (std::vector<std::string>{"menu.bat", "state.txt"})) << "round " << round;
  }
}

// ---- A newer edit, another owner, extended attributes

namespace {

// The state file read into a launcher, as a run reads it before its rewrite.
struct ReadRun {
  platform::MemoryPlatform p;
  karvel::Launcher k{p};
  ReadRun(const std::string& menu, const std::string& path) {
    karvel::read_menu_file(k, menu, karvel::kMenuDefinition);
    karvel::read_menu_file(k, path, karvel::kTimerState);
  }
};

const std::string kStateRead = crlf_lines({"ID=3", "STARTTIME=10:00", "ID=3", "STARTTIME=11:00", "change"});

}  // namespace

TEST(FileReplaceNewerEdit, AnEditSavedAfterTheReadIsNeverOverwritten) {
  struct Case {
    const char* what;
    void (*edit)(const std::string& path);
  } cases[] = {
      {"saved as a new file renamed over it",
       [](const std::string& path) {
         put_file(path + ".new", "ID=3\r\nSTARTTIME=12:00\r\nchange\r\n");
         fs::rename(path + ".new", path);
       }},
      {"written in place", [](const std::string& path) { put_file(path, "ID=3\r\nSTARTTIME=12:00\r\nchange\r\n"); }},
      {"in place, one byte, the same length",
       [](const std::string& path) {
         std::string s = read_file_bytes(path);
         s[s.find("11:00")] = '2';
         put_file(path, s);
       }},
  };
  for (const auto& c : cases) {
    std::string dir = fresh_dir();
    std::string menu = dir + "menu.bat", path = dir + "state.txt";
    put_file(menu, kMenu);
    put_file(path, kStateRead);
    ReadRun run(menu, path);
    c.edit(path);
    const std::string edited = read_file_bytes(path);
    EXPECT_FALSE(karvel::write_back_state_file(run.k, path)) << c.what;
    EXPECT_EQ(read_file_bytes(path), edited) << c.what;
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"menu.bat", "state.txt"})) << c.what;
  }
  // Unedited, the same run compacts it.
  std::string dir = fresh_dir();
  std::string menu = dir + "menu.bat", path = dir + "state.txt";
  put_file(menu, kMenu);
  put_file(path, kStateRead);
  ReadRun run(menu, path);
  EXPECT_TRUE(karvel::write_back_state_file(run.k, path));
  EXPECT_EQ(read_file_bytes(path), crlf_lines({"ID=3", "STARTTIME=11:00"}));
}

// The digest of what was read is taken as the lines are read, chunk by
// chunk: an edit of any chunk of a file of many, or a line added at its end,
// still shows.
TEST(FileReplaceNewerEdit, AnEditInAnyChunkOfALongFileShows) {
  std::string state;
  for (int i = 0; i < 20000; ++i) state += "ID=3\r\nSTARTTIME=1" + std::to_string(i % 10) + ":00\r\n";
  state += "change\r\n";
  ASSERT_GT(state.size(), size_t{4} * karvel::FileLines::kChunk);
  struct Case {
    const char* what;
    size_t at;  // the byte changed, in place
  } cases[] = {
      {"the first chunk", state.find("11:00")},
      {"a middle chunk", state.find("15:00", 2 * karvel::FileLines::kChunk)},
      {"the last chunk", state.rfind("19:00")},
  };
  for (const auto& c : cases) {
    std::string dir = fresh_dir();
    std::string menu = dir + "menu.bat", path = dir + "state.txt";
    put_file(menu, kMenu);
    put_file(path, state);
    ReadRun run(menu, path);
    std::string edited = state;
    edited[c.at] = '0';
    put_file(path, edited);
    EXPECT_EQ(karvel::write_back_state_file(run.k, path), 0) << c.what;
    EXPECT_EQ(read_file_bytes(path), edited) << c.what;
  }
  std::string dir = fresh_dir();
  std::string menu = dir + "menu.bat", path = dir + "state.txt";
  put_file(menu, kMenu);
  put_file(path, state);
  {
    ReadRun run(menu, path);
    put_file(path, state + "ID=3\r\n");
    EXPECT_EQ(karvel::write_back_state_file(run.k, path), 0) << "a line added";
  }
  put_file(path, state);
  ReadRun run(menu, path);
  EXPECT_EQ(karvel::write_back_state_file(run.k, path), 1);
  EXPECT_EQ(read_file_bytes(path), crlf_lines({"ID=3", "STARTTIME=19:00"}));
}

// The identity kept from the reading is the one a reading of its own would
// give, whatever the lines hold.
TEST(FileReplaceNewerEdit, TheReadingKnowsTheFileAsAReadOfItsOwnWould) {
  const std::string kLong(3 * karvel::FileLines::kMaxPiece + 5, 'x');
  const std::string cases[] = {
      "",
      kStateRead,
      "\xEF\xBB\xBFID=3\r\nSTARTTIME=10:00\r\n",
      std::string("ID=3\r\nSTARTTIME=10:00\0tail\r\nkept\0line\n", 38),
      "ID=3\nSTARTTIME=10:00\n" + kLong + "\nCHECK=on",
      "ID=3\rSTARTTIME=10:00\r\r\n\x82\xA0\r\n",
  };
  for (const std::string& state : cases) {
    std::string dir = fresh_dir();
    std::string menu = dir + "menu.bat", path = dir + "state.txt";
    put_file(menu, kMenu);
    put_file(path, state);
    ReadRun run(menu, path);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    const platform::FileIdentity own = platform::identify_open_file(f);
    std::fclose(f);
    const platform::FileIdentity& read_as = run.k.store.read_as;
    EXPECT_TRUE(read_as.known && own.known) << state.size();
    EXPECT_EQ(read_as.device, own.device) << state.size();
    EXPECT_EQ(read_as.index, own.index) << state.size();
    EXPECT_EQ(read_as.size, state.size());
    EXPECT_EQ(read_as.digest, own.digest) << state.size();
  }
}

TEST(FileReplaceOwner, AnotherUserNeverTakesTheFileOrWidensIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to make files of another owner";
  struct Case {
    const char* what;
    mode_t mode;
    bool may_write;
  } cases[] = {
      {"a file everyone may write", 0666, true},
      {"a file its group may write", 0664, true},
      {"a read-only file", 0444, false},
  };
  constexpr uid_t kOwner = 1234, kUser = 65534;
  constexpr gid_t kGroup = 5678;
  // The user must pass every folder above the file, and the suite's folders
  // take the umask's modes (0700 under 077): the file lives in folders of
  // this test's own, their modes set outright, right under the temporary
  // folder, which is left as it is.
  const std::string top = ::testing::TempDir();
  std::string base = top + "karvel_owner_XXXXXX";
  ASSERT_NE(::mkdtemp(base.data()), nullptr) << base;
  struct Remove {
    std::string path;
    ~Remove() {
      std::error_code ignored;
      fs::remove_all(path, ignored);
    }
  } remove_base{base};
  ASSERT_EQ(::chmod(base.c_str(), 0711), 0);  // passable, not readable
  for (const auto& c : cases) {
    std::string dir = fresh_dir(base + "/");
    ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);  // a folder the user may write
    std::string path = dir + "state.txt";
    put_file(path, "old\n");
    ASSERT_EQ(::chown(path.c_str(), kOwner, kGroup), 0);
    ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
      // The user: in the file's group, not its owner.
      gid_t groups[] = {kGroup};
      if (::setgroups(1, groups) != 0 || ::setgid(kUser) != 0 || ::setuid(kUser) != 0) ::_exit(99);
      if (::access(top.c_str(), X_OK) != 0) ::_exit(98);
      ::_exit(static_cast<int>(platform::replace_file_contents(path, "new\n")));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 98)
      GTEST_SKIP() << "other users may not pass the temporary folder " << top;
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 99) << c.what;
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kOwner) << c.what;
    EXPECT_EQ(st.st_gid, kGroup) << c.what;
    EXPECT_EQ(st.st_mode & 07777, c.mode) << c.what;
    EXPECT_EQ(read_file_bytes(path), c.may_write ? "new\n" : "old\n") << c.what;
    EXPECT_EQ(static_cast<ReplaceResult>(WEXITSTATUS(status)),
              c.may_write ? ReplaceResult::kRewritten : ReplaceResult::kFailed)
        << c.what;
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"state.txt"})) << c.what;
  }
}

TEST(FileReplaceAttributes, ExtendedAttributesAreKept) {
  std::string dir = fresh_dir();
  std::string path = dir + "state.txt";
  put_file(path, "old\n");
  if (::setxattr(path.c_str(), "user.karvel.test", "kept", 4, 0) != 0)
    GTEST_SKIP() << "no user extended attributes on this filesystem";
  EXPECT_EQ(platform::replace_file_contents(path, "new\n"), ReplaceResult::kReplaced);
  EXPECT_EQ(read_file_bytes(path), "new\n");
  char value[16] = {};
  EXPECT_EQ(::getxattr(path.c_str(), "user.karvel.test", value, sizeof value), 4);
  EXPECT_STREQ(value, "kept");
}

// ---- A symbolic link planted in a shared folder

// As the kernel's protected_symlinks: in a sticky folder that everyone may
// write, a link counts only when it is the user's own or the folder owner's.
TEST(FileReplacePlantedLink, ALinkOfAnotherUserInASharedFolderIsNotFollowed) {
  const std::string dir = fresh_dir();
  const std::string shared = dir + "shared", target = dir + "target.txt";
  fs::create_directories(shared);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  put_file(target, "ID=3\nSTARTTIME=10:00\nSTARTTIME=11:00\nchange\n");
  const std::string link = shared + "/state.txt";
  fs::create_symlink(target, link);
  EXPECT_FALSE(platform::through_planted_link(link)) << "the user's own link";
  EXPECT_FALSE(platform::through_planted_link(target)) << "no link at all";
  const std::string plain = dir + "plain";
  fs::create_directories(plain);
  fs::create_symlink(target, plain + "/state.txt");
  if (::geteuid() != 0) GTEST_SKIP() << "another user's link needs root to make";
  ASSERT_EQ(::lchown(link.c_str(), 65534, 65534), 0);
  ASSERT_EQ(::lchown((plain + "/state.txt").c_str(), 65534, 65534), 0);
  EXPECT_TRUE(platform::through_planted_link(link)) << "another user's link in the shared folder";
  EXPECT_TRUE(platform::through_planted_link(shared + "/../shared/./state.txt")) << "however the path is written";
  EXPECT_FALSE(platform::through_planted_link(plain + "/state.txt")) << "a folder not shared";
  // Through a link of the user's own that leads to the planted one.
  fs::create_symlink(link, dir + "mine.txt");
  EXPECT_TRUE(platform::through_planted_link(dir + "mine.txt"));
  // The folder's owner's link counts as the user's.
  ASSERT_EQ(::chown(shared.c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  EXPECT_FALSE(platform::through_planted_link(link)) << "the folder owner's link";

  // A run that names it: one line, and the target as it was.
  ASSERT_EQ(::chown(shared.c_str(), 0, 0), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  const std::string menu = dir + "menu.bat";
  put_file(menu, kMenu);
  platform::MemoryPlatform p;
  p.type_later("\x1b");
  const char* argv[] = {"karvel", menu.c_str(), link.c_str()};
  karvel::run_karvel(3, argv, p, nullptr, karvel::UserEnvironment{});
  EXPECT_EQ(p.out.bytes, sjis("タイマー状態ファイルは他のユーザーのシンボリックリンクなので、書き換えません。\n"));
  EXPECT_EQ(read_file_bytes(target), "ID=3\nSTARTTIME=10:00\nSTARTTIME=11:00\nchange\n");
}

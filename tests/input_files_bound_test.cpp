// Input files that are no files on a disk, or that never end a line: the
// launcher reads what it can within a bound on its memory and never waits.
// POSIX cases (FIFOs, devices, sparse files), left out of the Windows build.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "launcher/core/menu_file.h"
#include "launcher/screen/info_box.h"
#include "launcher/screen/menu_window.h"
#include "platform/input_file.h"
#include "tests/launcher_fixture.h"
#include "tests/sjis_helper.h"

using namespace karvel;

namespace {

constexpr size_t kMiB = size_t{1} << 20;

// head, then size bytes of a hole (NULs that take no disk), then tail.
std::string sparse_file(const std::string& name, const std::string& head, size_t size, const std::string& tail) {
  const std::string path = temp_dir() + name;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(::write(fd, head.data(), head.size()), static_cast<ssize_t>(head.size()));
  EXPECT_GE(::lseek(fd, static_cast<off_t>(size), SEEK_CUR), 0);
  if (tail.empty()) {
    EXPECT_EQ(::ftruncate(fd, static_cast<off_t>(head.size() + size)), 0);
  } else {
    EXPECT_EQ(::write(fd, tail.data(), tail.size()), static_cast<ssize_t>(tail.size()));
  }
  ::close(fd);
  return path;
}

std::string fifo(const std::string& name) {
  const std::string path = temp_dir() + name;
  ::unlink(path.c_str());
  EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
  return path;
}

// The far end of a terminal that nobody writes to: a read of it waits for
// ever, as one of /proc/kmsg does.
class SilentTerminal {
 public:
  SilentTerminal() : master_(::posix_openpt(O_RDWR | O_NOCTTY)) {
    if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0) path_ = ::ptsname(master_);
  }
  ~SilentTerminal() {
    if (master_ >= 0) ::close(master_);
  }
  const std::string& path() const { return path_; }

 private:
  int master_;
  std::string path_;
};

std::string folder(const std::string& name) {
  const std::string path = temp_dir() + name;
  ::mkdir(path.c_str(), 0700);
  return path;
}

long status_kib(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word)
    if (word == key) {
      long kib = 0;
      status >> kib;
      return kib;
    }
  return -1;
}

// The resident memory that work adds at its peak, in KiB, measured in a child
// process (whose peak starts at what it holds when it begins).
long peak_growth_kib(const std::function<void()>& work) {
  int report[2];
  if (::pipe(report) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    const long before = status_kib("VmRSS:");
    work();
    const long growth = status_kib("VmHWM:") - before;
    ssize_t ignored = ::write(report[1], &growth, sizeof growth);
    (void)ignored;
    ::_exit(0);
  }
  ::close(report[1]);
  long growth = -1;
  if (::read(report[0], &growth, sizeof growth) != sizeof growth) growth = -1;
  ::close(report[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? growth : -1;
}

void one_item_menu(Launcher& k) {
  MenuItem& it = k.table.items[static_cast<size_t>(k.table.item_count++)];
  it = MenuItem{};
  it.caption = "a";
  it.id = 1;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMeasured = false;  // the sanitizer's shadow and quarantine are memory of its own
#else
constexpr bool kMeasured = true;
#endif

}  // namespace

TEST(InputFileKinds, AnInformationFileThatIsNoDiskFileGivesNoBoxAndNoWait) {
  SilentTerminal terminal;
  ASSERT_FALSE(terminal.path().empty());
  for (const std::string& path : {fifo("info.fifo"), folder("info.dir"), std::string("/dev/zero"),
                                  std::string("/dev/null"), terminal.path()}) {
    LauncherAt at;
    one_item_menu(at.k);
    ASSERT_TRUE(draw_menu_window(at.k, 0, 0, 0));
    load_info_text(at.k, path);
    EXPECT_TRUE(at.k.screen.info_lines.empty()) << path;
  }
}

TEST(InputFileKinds, ADeviceOrAFolderIsAMissingStateFileAndAMenuFileThatCannotBeOpened) {
  SilentTerminal terminal;
  ASSERT_FALSE(terminal.path().empty());
  for (const std::string& path : {folder("state.dir"), std::string("/dev/zero"), terminal.path()}) {
    LauncherAt at;
    EXPECT_EQ(read_menu_file(at.k, path, kTimerState), kReadOk) << path;
    EXPECT_EQ(read_menu_file(at.k, path, kMenuDefinition), kCannotOpen) << path;
    EXPECT_EQ(at.p.out.bytes, sjis("ファイルが開けません\n")) << path;
  }
}

// A file of the kernel's may wait in read() for what it holds (/proc/kmsg,
// a trace pipe), and honours O_NONBLOCK where a disk file ignores it: each
// input file is read without blocking, so that such a file ends at once.
TEST(InputFileKinds, ARegularFileIsReadWithoutWaiting) {
  const std::string path = write_temp_file("plain.txt", "shadow=on\n");
  for (auto accepted : {platform::InputFiles::regular, platform::InputFiles::regular_or_pipe}) {
    std::FILE* file = platform::open_input_file(path, accepted);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(::fcntl(::fileno(file), F_GETFL) & O_NONBLOCK);
    char buf[16];
    EXPECT_EQ(std::fread(buf, 1, sizeof buf, file), 10u) << "and read whole";
    std::fclose(file);
  }
}

TEST(InputFileKinds, LinesAroundARunOfNulsWithoutALineEndStillTakeEffect) {
  LauncherAt at;
  const std::string menu = crlf_lines({":KARVEL_INI", "{ 0}", "[a]", "ID=3", ":END_KARVEL_INI"});
  ASSERT_EQ(read_menu_file(at.k, write_temp_file("m.bat", menu), kMenuDefinition), kReadOk);
  const std::string state = sparse_file("nuls.state", "shadow=on\r\n", 64 * kMiB + 3, "\r\nID=3\r\nCHECK=on\r\n");
  EXPECT_EQ(read_menu_file(at.k, state, kTimerState), kReadOk);
  EXPECT_TRUE(at.k.settings.shadow);
  EXPECT_EQ(at.k.table.items[0].check_mode, 1);
  const std::string long_menu = sparse_file("nuls.bat", ":KARVEL_INI\r\n{ 0}\r\n[b]\r\n", 64 * kMiB + 3,
                                            "\r\nID=4\r\n:END_KARVEL_INI\r\n");
  LauncherAt again;
  EXPECT_EQ(read_menu_file(again.k, long_menu, kMenuDefinition), kReadOk);
  EXPECT_EQ(again.k.table.items[0].id, 4);
}

// A line that never ends, in either file, and a UTF-8 state file far larger
// than the part of it whose form is looked at: the memory taken stays far
// below 32 MiB.
TEST(InputFileKinds, ALineThatNeverEndsOrAHugeFileTakesBoundedMemory) {
  const std::string menu = write_temp_file("small.bat", ":KARVEL_INI\n{ 0}\n[a]\nID=3\n:END_KARVEL_INI\n");
  std::string comments;
  while (comments.size() < 40 * kMiB) comments += "; \xe3\x81\x82\xe3\x81\x84 comment line\n";
  comments += "shadow=on\n";
  struct Case {
    const char* what;
    std::string path;
    int mode;
    int16_t result;
  } cases[] = {
      {"a sparse state file", sparse_file("huge.state", "", 512 * kMiB, ""), kTimerState, kReadOk},
      {"a sparse menu file", sparse_file("huge.bat", ":KARVEL_INI\n", 512 * kMiB, ""), kMenuDefinition, kNoEndMarker},
      {"a UTF-8 state file of 40 MiB", write_temp_file("utf8.state", comments), kTimerState, kReadOk},
  };
  for (const auto& c : cases) {
    const long growth = peak_growth_kib([&] {
      LauncherAt at;
      read_menu_file(at.k, menu, kMenuDefinition);
      const int16_t result = read_menu_file(at.k, c.path, c.mode);
      if (result != c.result) ::_exit(1);
    });
    ASSERT_GE(growth, 0) << c.what << ": the reading did not end with its result";
    if (kMeasured) {
      EXPECT_LT(growth, 32 * 1024) << c.what;
    }
  }
  LauncherAt at;
  read_menu_file(at.k, menu, kMenuDefinition);
  ASSERT_EQ(read_menu_file(at.k, cases[2].path, kTimerState), kReadOk);
  EXPECT_TRUE(at.k.settings.shadow) << "the lines after the first 4 MiB take effect";
}

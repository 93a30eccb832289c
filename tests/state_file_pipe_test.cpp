// A state file given as a named pipe: a POSIX case, left out of the Windows build.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <thread>

#include "launcher/core/file_lines.h"
#include "launcher/core/menu_file.h"
#include "tests/launcher_fixture.h"
#include "tests/sjis_helper.h"

using namespace karvel;

TEST(StateFileForm, APipeIsReadOnceAndWhole) {
  LauncherAt at(8, 0);
  read_menu_file(at.k, write_temp_file("m.bat", crlf_lines({":KARVEL_INI", "{ 0}", "[a]", "ID=3", ":END_KARVEL_INI"})),
                 kMenuDefinition);
  std::string fifo = temp_dir() + "state.fifo";
  ::unlink(fifo.c_str());
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::thread writer([&] {
    std::FILE* f = std::fopen(fifo.c_str(), "wb");
    std::fputs("shadow=on\r\nID=3\r\nCHECK=on\r\n", f);
    std::fclose(f);
  });
  EXPECT_EQ(read_menu_file(at.k, fifo, kTimerState), kReadOk);
  writer.join();
  EXPECT_EQ(at.k.settings.shadow, 1) << "looking for the line end must not eat the first line";
  EXPECT_EQ(at.k.table.items[0].check_mode, 1);
}

// A pipe of 64 MiB of NULs without a line end: read to its end with the
// buffer it began with, each piece an empty line.
TEST(FileLines, AnEndlessLineOfNulsFromAPipeKeepsTheBufferItBeganWith) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  constexpr size_t kTotal = size_t{64} << 20;
  std::thread writer([fd = fds[1]] {
    const std::string zeros(1 << 16, '\0');
    for (size_t sent = 0; sent < kTotal;) {
      ssize_t n = write(fd, zeros.data(), zeros.size());
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
    }
    close(fd);
  });
  std::FILE* f = fdopen(fds[0], "rb");
  ASSERT_NE(f, nullptr);
  karvel::FileLines lines(f);
  const size_t capacity = lines.capacity();
  size_t count = 0;
  for (std::string_view line; lines.next(line);) {
    EXPECT_TRUE(line.empty());
    EXPECT_EQ(lines.raw().size(), karvel::FileLines::kMaxPiece);
    ++count;
  }
  std::fclose(f);
  writer.join();
  EXPECT_EQ(count, kTotal / karvel::FileLines::kMaxPiece);
  EXPECT_EQ(lines.capacity(), capacity);
  EXPECT_LT(capacity, size_t{1} << 20);
}

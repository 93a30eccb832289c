// A state file given as a named pipe: a POSIX case, left out of the Windows build.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <thread>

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

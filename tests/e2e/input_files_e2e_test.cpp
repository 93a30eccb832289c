// The real karvel in a pseudo-terminal with a menu file written in UTF-8 and
// a timer state file with CR LF lines, as a Linux user writes the one and a
// Windows editor the other.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "tests/e2e/pty_session.h"
#include "tests/sjis_helper.h"

namespace {

const std::string kKarvel = KARVEL_E2E_BINARY;

}  // namespace

TEST(KarvelInputFiles, AUtf8MenuShowsItsTextAndTheStateFileKeepsItsForm) {
  std::string menu = write_temp_file(
      "utf8.sh", ":KARVEL_INI\n{ 0}\n[&Mメール]\nID=3\n[終了]\nID=9\n:END_KARVEL_INI\n");
  // No start times: the wake alarm file is shared with the tests that wait for one.
  std::string state =
      write_temp_file("state.txt", "info=メモ.txt\r\nID=3\r\nCHECK=on\r\nID=3\r\nCHECK=on+1\r\nchange\r\n");
  PtySession s({kKarvel, menu, state});
  ASSERT_TRUE(s.wait_for_text(2, "メール")) << s.row_text(2);
  EXPECT_EQ(s.row_text(2), "│ Mメール ν │") << "with the check mark the state file gives it";
  EXPECT_EQ(s.row_text(3), "│ 終了      │");
  s.send("\033");
  EXPECT_EQ(s.wait_exit(), 0);
  EXPECT_EQ(read_file_bytes(state), "info=メモ.txt\r\nID=3\r\nCHECK=on+1\r\n")
      << "the kept lines in their own bytes and line ends";
}

// An information file whose read would wait (a terminal nobody types on, as
// /proc/kmsg for root): no box, and the keys work at once.
TEST(KarvelInputFiles, AnInformationFileThatWouldWaitGivesNoBoxAndTheKeysWork) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const std::string silent = ::ptsname(master);
  std::string menu = write_temp_file("waits.bat", ":KARVEL_INI\r\ninfo=" + silent +
                                                      "\r\n{ 0}\r\n[&Edit]\r\nID=5\r\n[E&xit]\r\nID=9\r\n:END_KARVEL_INI\r\n");
  PtySession s({kKarvel, menu});
  ASSERT_TRUE(s.wait_for_text(2, "Edit")) << s.row_text(2);
  s.send("x");
  EXPECT_EQ(s.wait_exit(), 9);
  ::close(master);
}

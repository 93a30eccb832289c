// The real karvel in a pseudo-terminal with a menu file written in UTF-8 and
// a timer state file with CR LF lines, as a Linux user writes the one and a
// Windows editor the other.
#include <gtest/gtest.h>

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

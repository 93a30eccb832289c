#include <gtest/gtest.h>

#include <random>

#include "tests/launcher_fixture.h"
#include "tests/sjis_helper.h"
#include "tests/store_walk_oracle.h"

using namespace karvel;

namespace {

// Items whose ids repeat, open submenus (negative ids) and are 0.
std::string menu_of_shared_ids() {
  return crlf_lines({":KARVEL_INI", "change", "{ 0}", "[a]", "ID=3", "[b]", "ID=3", "[c]", "SUB=1", "[---]", "{ 1}",
                     "[d]", "ID=4", "[e]", "ID=-7", "[f]", ":END_KARVEL_INI"});
}

// One line of a state file drawn from what such files hold, in any letter
// case, with values readable or not, and now and then a line that is no key.
std::string random_line(std::mt19937& rng) {
  static const char* const kLines[] = {
      "ID=3", "ID=4", "ID=-1", "ID=-7", "ID=0", "ID=99", "id=003", "ID=x", "STARTTIME=10:00", "STARTTIME=23:59",
      "STARTTIME=9", "STARTTIMES=9:00-17:00/60", "STARTTIMES=22:00-2:00/45", "AFTER=30", "AFTER=-5", "ACCEL=F1",
      "ACCEL=3b", "ACCEL=FF", "CHECK=on", "CHECK=on+1", "CHECK=off", "leftspace=on", "shadow=on", "Shadow=off",
      "locate=3,4", "max=60,20", "info=a b", "wallpaper=\"ab\"", "wallpaper=ls", "attr_cursor=1f", "ATTR_WALL=0x70",
      "exitprompt=on", "escape2top=on", "currenttimedisp=on", "timeroff", "TimerOff", "change", "Change",
      "  CHECK=on", "\tleftspace=off", "LOCATE=1,1", "Info=x", "junk", "", "{ 1}", "xxxRTTIME=1:00", "ID=3 ",
  };
  std::string line = kLines[rng() % std::size(kLines)];
  for (char& c : line)
    if (rng() % 4 == 0 && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return line;
}

std::string random_state_file(std::mt19937& rng, int lines) {
  std::string s;
  for (int i = 0; i < lines; ++i) s += random_line(rng) + (rng() % 8 ? "\r\n" : "\n");
  return s;
}

void expect_index_matches_walk(const std::string& menu, const std::string& state, const std::string& what) {
  std::string menu_path = write_temp_file("menu.bat", menu);
  std::string state_path = write_temp_file("state.txt", state);
  EXPECT_EQ(karvel_oracle::read_outcome(menu_path, state_path, 12, 0, nullptr),
            karvel_oracle::read_outcome(menu_path, state_path, 12, 0, karvel_oracle::walk_and_mark))
      << what;
}

}  // namespace

TEST(OverrideStoreIndex, MarksWhatTheWalkOverTheWholeStoreMarks) {
  expect_index_matches_walk(menu_of_shared_ids(),
                            crlf_lines({"ID=3", "STARTTIME=10:00", "ID=3", "starttime=11:00", "ID=-7", "CHECK=on",
                                        "ID=-7", "check=off", "shadow=on", "ID=4", "SHADOW=off", "change", "change"}),
                            "ids shared by two items, a negative id, a setting between groups");
  std::mt19937 rng(20261220);
  for (int file = 0; file < 300; ++file) {
    std::string state = random_state_file(rng, 1 + static_cast<int>(rng() % 400));
    expect_index_matches_walk(menu_of_shared_ids(), state, "random state file #" + std::to_string(file));
    if (HasFailure()) break;
  }
}

#include <gtest/gtest.h>

#include <random>

#include "launcher/core/menu_file.h"
#include "launcher/state/keyword_compare.h"
#include "launcher/timers/write_back.h"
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
      // Lines the reader does not take, which the rewrite keeps.
      "# a comment", "rem ID=3", "  ", "\t# indented", "xxx", "ID=12345", "  id=77", "STARTTIMEX=1:00", "[x]",
      "ACCEL=", "max=70,30", "AFTER=120", "STARTTIME=0:00",
      // Values that cannot be read whole leave the earlier line in force.
      "locate=zz", "locate=7", "locate=8,x", "attr_cursor=zz", "ATTR_WALL=", "max=x",
  };
  // Bytes after a NUL: the parsers never see them, the rewrite keeps them.
  static const char* const kNulLines[][2] = {{"info=a", "b.txt"}, {"CHECK=on", "x"}, {"junk", "y"}, {"", "z"},
                                             {"ID=4", "q"}, {"change", "!"}};
  if (rng() % 40 == 0) {
    const auto& nul = kNulLines[rng() % std::size(kNulLines)];
    return std::string(nul[0]) + '\0' + nul[1];
  }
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

namespace {

// The file up to and with its last "change" line: nothing after it.
std::string up_to_last_change(const std::string& state) {
  size_t cut = std::string::npos;
  for (size_t at = 0; at < state.size();) {
    size_t end = state.find('\n', at);
    end = end == std::string::npos ? state.size() : end + 1;
    std::string_view line(state.data() + at, end - at);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    line = line.substr(0, line.find('\0'));  // what the reader sees of it
    if (same_any_case(line, "change")) cut = end;
    at = end;
  }
  return cut == std::string::npos ? state : state.substr(0, cut);
}

// A run on the file the rewrite wrote takes from it what the run before
// took from the original: settings, the next start time and the items'
// keys; and a second rewrite writes the same file again.
void expect_rewrite_changes_no_effect(const std::string& menu, const std::string& state, int hour, int minute,
                                      const std::string& what) {
  const std::string menu_path = write_temp_file("menu.bat", menu);
  const std::string state_path = write_temp_file("state.txt", state);
  const std::string before = karvel_oracle::run_outcome(menu_path, state_path, hour, minute);
  if (before.find("state=0") == std::string::npos) return;  // a reading error ends the run before any rewrite
  const std::string once = karvel_oracle::rewritten(menu_path, state_path, hour, minute);
  const std::string again_path = write_temp_file("state-rewritten.txt", once);
  EXPECT_EQ(karvel_oracle::run_outcome(menu_path, again_path, hour, minute), before)
      << what << "\n--- original:\n" << state << "\n--- rewritten:\n" << once;
  EXPECT_EQ(karvel_oracle::rewritten(menu_path, again_path, hour, minute), once) << what << ": a second rewrite";
}

}  // namespace

TEST(OverrideStoreRewrite, ARunOnTheRewrittenFileTakesWhatTheRunBeforeTook) {
  expect_rewrite_changes_no_effect(
      menu_of_shared_ids(),
      crlf_lines({"# kept", "STARTTIME=1:00", "ID=3", "STARTTIME=6:00", "note", "ID=99", "STARTTIME=5:30", "ID=3",
                  "STARTTIME=6:05", "max=60,20", "max=70,10", "change"}),
      5, 0, "the examples");
  std::mt19937 rng(20261221);
  for (int file = 0; file < 400; ++file) {
    std::string state = random_state_file(rng, 1 + static_cast<int>(rng() % 120));
    const int hour = static_cast<int>(rng() % 24), minute = static_cast<int>(rng() % 60);
    // The menu asks for the rewrite in every run; a file with change lines
    // is cut after its last one, as the rewrite then leaves nothing behind it.
    expect_rewrite_changes_no_effect(menu_of_shared_ids(), up_to_last_change(state), hour, minute,
                                     "random state file #" + std::to_string(file));
    if (HasFailure()) break;
  }
}

// A state file whose lines keep superseding one another: the store holds its
// live entries, whatever the file's length, and the rewrite is the one a
// store that kept every entry to the end gives.
TEST(OverrideStoreCompaction, LinesThatSupersedeOneAnotherKeepTheStoreSmall) {
  const std::string end = crlf_lines({"ID=4", "STARTTIME=12:01", "change"});
  const struct {
    const char* what;
    std::string state;
    std::string written;  // empty: only the same as without compaction
    bool kept_lines;      // lines the rewrite keeps, which the store holds however many
  } cases[] = {
      {"an item key over and over", repeat(crlf_lines({"ID=3", "ACCEL=F5"}), 20000) + end,
       crlf_lines({"ID=3", "ACCEL=F5", "ID=4", "STARTTIME=12:01"}), false},
      {"and a setting in Shift-JIS", repeat(crlf_lines({"ID=3", "ACCEL=F5", "info=情報.TXT"}), 7000) + end,
       crlf_lines({"ID=3", "ACCEL=F5", "info=情報.TXT", "ID=4", "STARTTIME=12:01"}), false},
      {"lines with bytes after a NUL",
       repeat(std::string("info=a\0b.txt\r\nID=3\r\nCHECK=on\0x\r\n", 32), 5000) + end, "", false},
      {"settings between groups of two items",
       repeat(crlf_lines({"ID=3", "ACCEL=F5", "shadow=on", "ID=4", "AFTER=30", "leftspace=on"}), 5000) + end, "",
       false},
      {"an item key under no item between, kept",
       repeat(crlf_lines({"ID=3", "ACCEL=F5", "ID=99", "AFTER=1", "# note"}), 300) + end, "", true},
  };
  const std::string menu_path = write_temp_file("menu.bat", menu_of_shared_ids());
  for (const auto& c : cases) {
    const std::string state_path = write_temp_file("state.txt", c.state);
    LauncherAt at(8, 0);
    at.k.store.compact_from = 0;  // as on DOS
    ASSERT_EQ(read_menu_file(at.k, menu_path, kMenuDefinition), 0) << c.what;
    ASSERT_EQ(read_menu_file(at.k, state_path, kTimerState), 0) << c.what;
    if (!c.kept_lines) {
      EXPECT_LE(at.k.store.store_capacity, 2048u) << c.what << ": " << c.state.size() << " bytes of file";
    }
    const std::string written = state_file_content(at.k.store);
    if (!c.written.empty()) {
      EXPECT_EQ(utf8(written), utf8(c.written)) << c.what;
    }
    EXPECT_EQ(karvel_oracle::kept_outcome(menu_path, state_path, 8, 0, true),
              karvel_oracle::kept_outcome(menu_path, state_path, 8, 0, false))
        << c.what;
  }
}

// Files long enough for the store to fill many times over, from what state
// files hold: compacting as it fills changes nothing a run takes or writes.
TEST(OverrideStoreCompaction, TheRunAndItsRewriteAreThoseOfAStoreThatKeptEveryEntry) {
  const std::string menu_path = write_temp_file("menu.bat", menu_of_shared_ids());
  std::mt19937 rng(20270104);
  for (int file = 0; file < 150; ++file) {
    const std::string state_path =
        write_temp_file("state.txt", random_state_file(rng, 200 + static_cast<int>(rng() % 3000)));
    const int hour = static_cast<int>(rng() % 24), minute = static_cast<int>(rng() % 60);
    EXPECT_EQ(karvel_oracle::kept_outcome(menu_path, state_path, hour, minute, true),
              karvel_oracle::kept_outcome(menu_path, state_path, hour, minute, false))
        << "random state file #" << file;
    if (HasFailure()) break;
  }
}

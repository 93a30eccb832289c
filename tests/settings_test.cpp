/*
 * Feeds setting lines to the parser one at a time and checks the launcher state and the returned
 * code. The last argument of parse_setting_line tells where a line comes from: 0 is the menu
 * definition file, 1 the timer state file, whose lines are also kept in the store. Several lines
 * applied to one launcher build on each other, so a case can show what a later line leaves alone.
 */
#include <gtest/gtest.h>

#include "launcher/core/settings.h"
#include "tests/launcher_fixture.h"

using karvel::parse_setting_line;

namespace {

// Applies the lines in order to a fresh launcher on an 80 x 25 display.
karvel::Launcher& apply(LauncherAt& at, std::initializer_list<const char*> lines) {
  for (const char* l : lines) parse_setting_line(at.k, l, 0);
  return at.k;
}

}  // namespace

TEST(Settings, DefaultsWithoutAnySetting) {
  LauncherAt at;
  const karvel::Settings& s = at.k.settings;
  EXPECT_EQ(s.locate_col, 0);
  EXPECT_EQ(s.locate_row, 0);
  EXPECT_EQ(s.leftspace + s.currenttimedisp + s.shadow + s.exitprompt + s.escape2top, 0);
  EXPECT_EQ(s.info, "");
  EXPECT_EQ(s.wallpaper, "");
  EXPECT_EQ((std::vector<int>{s.attr_normal, s.attr_shadow, s.attr_cursor, s.attr_infotxt, s.attr_wall, s.attr_time}),
            (std::vector<int>{0x07, 0x70, 0x70, 0x06, 0x07, 0x07}));
}

TEST(Settings, Locate) {
  // A number that is missing keeps its old value: after 1,1 the line locate=10 changes the column
  // alone. In 10,,5 the second number is the empty one, so the row stays 1 and the 5 is ignored.
  // Capitals or a blank before the equals sign leave the position unchanged.
  struct Case {
    std::initializer_list<const char*> lines;
    int col, row;
  } cases[] = {
      {{"locate=10,5"}, 10, 5},  {{"locate=10x5"}, 10, 5},       {{"locate=10 5"}, 10, 5},
      {{"locate=1,1", "locate=10"}, 10, 1}, {{"locate=1,1", "locate=10,,5"}, 10, 1},
      {{"locate=-3,2"}, -3, 2},  {{"LOCATE=4,4"}, 0, 0},          {{"locate =4,4"}, 0, 0},
  };
  for (const auto& c : cases) {
    LauncherAt at;
    auto& k = apply(at, c.lines);
    EXPECT_EQ(k.settings.locate_col, c.col) << *c.lines.begin();
    EXPECT_EQ(k.settings.locate_row, c.row) << *c.lines.begin();
  }
}

TEST(Settings, MaxOnlyEverLowersTheScreen) {
  // Columns and rows are limited separately, and zero or less is ignored. After 60,20 the line
  // max=70,10 keeps 60, because 70 would raise it, and takes 10.
  struct Case {
    std::initializer_list<const char*> lines;
    int cols, rows;
  } cases[] = {
      {{"max=60,20"}, 60, 20}, {{"max=100,30"}, 80, 25}, {{"max=0,20"}, 80, 20},
      {{"max=60,20", "max=70,10"}, 60, 10}, {{"max=-5,-5"}, 80, 25}, {{"Max=60,20"}, 80, 25},
  };
  for (const auto& c : cases) {
    LauncherAt at;
    auto& k = apply(at, c.lines);
    EXPECT_EQ(k.screen.screen_cols, c.cols) << *c.lines.begin();
    EXPECT_EQ(k.screen.screen_rows, c.rows) << *c.lines.begin();
  }
}

TEST(Settings, OnOffFlags) {
  // Only the exact word on, in capitals or not, switches a flag on; other values, even on with a
  // blank after it, switch it off and still count as taken.
  struct Case {
    const char* line;
    bool shadow;
  } cases[] = {{"shadow=on", true}, {"Shadow=ON", true}, {"SHADOW=On", true}, {"shadow=off", false},
               {"shadow=1", false}, {"shadow=", false},  {"shadow=on ", false}};
  for (const auto& c : cases) {
    LauncherAt at;
    // Starts from the opposite value, so a line that changes nothing fails the test.
    at.k.settings.shadow = !c.shadow;
    EXPECT_EQ(parse_setting_line(at.k, c.line, 0), karvel::kSettingTaken) << c.line;
    EXPECT_EQ(at.k.settings.shadow, c.shadow) << c.line;
  }
  LauncherAt at;
  apply(at, {"leftspace=on", "currenttimedisp=on", "exitprompt=on", "escape2top=ON"});
  const auto& s = at.k.settings;
  EXPECT_EQ(s.leftspace + s.currenttimedisp + s.exitprompt + s.escape2top, 4);
  EXPECT_FALSE(karvel::parse_on_off("no equals sign"));
}

TEST(Settings, AttributesAndTexts) {
  LauncherAt at;
  // s refers to the launcher's own settings, so it also shows what the later lines change.
  auto& s = apply(at, {"attr_cursor=1f"}).settings;
  EXPECT_EQ(s.attr_cursor, 0x1f);
  // A value that is not hexadecimal keeps the old attribute.
  apply(at, {"attr_cursor=zz"});
  EXPECT_EQ(s.attr_cursor, 0x1f);
  apply(at, {"ATTR_CURSOR=0x1F", "attr_normal=1F0", "attr_shadow=2", "attr_infotxt=3", "attr_wall=4", "attr_time=5"});
  EXPECT_EQ((std::vector<int>{s.attr_cursor, s.attr_normal, s.attr_shadow, s.attr_infotxt, s.attr_wall, s.attr_time}),
            (std::vector<int>{0x1f, 0x1f0, 2, 3, 4, 5}));

  std::string long_path = "info=" + std::string(300, 'p');
  apply(at, {"info=menu.txt ", "wallpaper=\"ab\\ncd\""});
  // The trailing blank belongs to the value and is kept.
  EXPECT_EQ(s.info, "menu.txt ");
  EXPECT_EQ(s.wallpaper, "\"ab\\ncd\"");
  parse_setting_line(at.k, long_path, 0);
  EXPECT_EQ(s.info, std::string(300, 'p'));  // never cut: a cut path names another file
  apply(at, {"info="});
  EXPECT_EQ(s.info, "");
  EXPECT_EQ(parse_setting_line(at.k, "Info=x", 0), karvel::kNotASetting);
  EXPECT_EQ(parse_setting_line(at.k, "WALLPAPER=x", 0), karvel::kNotASetting);
}

TEST(Settings, KeywordsAndHeaderNumbers) {
  LauncherAt at;
  auto& k = at.k;
  k.schedule = {7, 30, 4};
  EXPECT_EQ(parse_setting_line(k, "TimerOff", 0), karvel::kSettingTaken);
  EXPECT_EQ(next_start(k.schedule), "none");
  // The time is cleared, but the item number stays behind.
  EXPECT_EQ(k.schedule.next_start_item, 4);
  EXPECT_EQ(parse_setting_line(k, "timeroff ", 0), karvel::kNotASetting);
  EXPECT_EQ(parse_setting_line(k, "CHANGE", 0), karvel::kSettingTaken);
  EXPECT_TRUE(k.store.change_flag);
  EXPECT_EQ(k.store.store_text, nullptr);  // the menu definition file stores nothing

  // The byte after the brace is skipped and the number is read from the one after that. So {12}
  // gives 2, {x-7} gives -7, and {3 gives -1 because nothing is left to read.
  struct Case {
    const char* line;
    int result;
  } headers[] = {{"{x3", 3}, {"{03", 3}, {"{12}", 2}, {"{ 0}", 0}, {"{3", -1}, {"{", -1}, {"{x", -1},
                 {"{x-7}", -7}, {"plain", -1}, {"", -1}};
  for (const auto& c : headers) EXPECT_EQ(parse_setting_line(k, c.line, 0), c.result) << c.line;
}

TEST(Settings, TimerStateFileLinesAreStored) {
  LauncherAt at;
  auto& k = at.k;
  EXPECT_EQ(parse_setting_line(k, "shadow=on", 1), karvel::kSettingTaken);
  EXPECT_EQ(parse_setting_line(k, "SHADOW=off", 1), karvel::kSettingTaken);
  EXPECT_EQ(parse_setting_line(k, "locate=zz", 1), karvel::kSettingTaken);
  EXPECT_FALSE(k.settings.shadow);
  // A later line for the same setting overwrites the first three bytes of the older entry with
  // xxx, and the match ignores capitals. The entry keeps its length and place. A locate line
  // without numbers is stored as well.
  EXPECT_EQ(store_entries(k.store), "xxxdow=on|SHADOW=off|locate=zz");
}

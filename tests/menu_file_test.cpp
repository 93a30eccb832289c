/*
 * Holds read_menu_file to what it takes from the two kinds of input file, a menu definition and a
 * timer state, told apart by its mode argument. read_lines writes a case's lines to a temporary
 * file and reads that into the case's launcher; items_of, next_start and store_entries then turn
 * what the launcher holds into one string to compare. A case whose state lines select items reads
 * a menu first on the same launcher, because a state line finds its item by the id the menu gave
 * it.
 */
#include <gtest/gtest.h>

#include "launcher/core/menu_file.h"
#include "tests/launcher_fixture.h"
#include "tests/sjis_helper.h"

using namespace karvel;

namespace {

// The menu definition's mode is 0, so the mode also picks the file name. A second call on the same
// launcher works on what the first one left there, which the state file cases rely on.
int16_t read_lines(LauncherAt& at, std::initializer_list<std::string_view> lines, int mode = kMenuDefinition) {
  return read_menu_file(at.k, write_temp_file(mode ? "state.txt" : "menu.bat", crlf_lines(lines)), mode);
}

// Writes each item as caption, hotkey, id and menu number, so that one comparison covers the order
// and the count of the items too. An item without a hotkey shows '-': "[Copy]" with ID=3 in menu 1
// gives "[Copy/- id3 m1]".
std::string items_of(const Launcher& k) {
  std::string s;
  for (int i = 0; i < k.table.item_count; ++i) {
    const MenuItem& it = k.table.items[static_cast<size_t>(i)];
    char b[160];
    std::snprintf(b, sizeof b, "%s[%s/%c id%d m%d]", s.empty() ? "" : " ", it.caption.c_str(),
                  it.hotkey ? it.hotkey : '-', it.id, it.menu_no);
    s += b;
  }
  return s;
}

}  // namespace

// Lines outside the markers look like batch commands and even like an item, "[After]", and none of
// them may reach the table. Inside, blanks and tabs before a key are skipped. SUB=1 is held as the
// id -1, the letter after '&' becomes the hotkey in upper case, and "[---]" becomes an item with
// an empty caption.
TEST(MenuFile, ReadsOnlyTheLinesBetweenTheMarkers) {
  LauncherAt at;
  EXPECT_EQ(read_lines(at, {"@echo off", ":top", "karvel %0", "if errorlevel 3 goto copy", "exit", ":karvel_ini",
                            "  locate=10,2", "\tshadow=on", "{ 0}", "[&File]", "SUB=1", "[E&xit]", "  ID=9", "{ 1}",
                            "[Copy]", "ID=3", "[---]", ":END_KARVEL_INI", "[After]", ":copy", "copy a b"}),
            kReadOk);
  EXPECT_EQ(items_of(at.k), "[File/F id-1 m0] [Exit/X id9 m0] [Copy/- id3 m1] [/- id0 m1]");
  EXPECT_EQ(at.k.settings.locate_col, 10);
  EXPECT_TRUE(at.k.settings.shadow);
}

// Start and end markers have to fill their line exactly, in any letter case, while a blank between
// "ID=" and its number is allowed: "ID= -32769" fails for its range, one below -32768, not for the
// blank.
TEST(MenuFile, ResultCodes) {
  struct Case {
    const char* what;
    std::initializer_list<std::string_view> lines;
    int16_t result;
  } cases[] = {
      {"no end marker", {":KARVEL_INI", "{ 0}", "[a]"}, kNoEndMarker},
      {"no start marker", {"{ 0}", ":END_KARVEL_INI"}, kNoEndMarker},
      {"a blank before the start marker", {" :KARVEL_INI", ":END_KARVEL_INI"}, kNoEndMarker},
      {"a blank after the start marker", {":KARVEL_INI ", ":END_KARVEL_INI"}, kNoEndMarker},
      {"an indented end marker is no end marker", {":KARVEL_INI", " :END_KARVEL_INI"}, kNoEndMarker},
      {"ID= before the first item", {":KARVEL_INI", "{ 0}", "ID=3", ":END_KARVEL_INI"}, kIdBeforeItem},
      {"ID= with a letter", {":KARVEL_INI", "{ 0}", "[a]", "ID=x", ":END_KARVEL_INI"}, kIdWithoutNumber},
      {"ID= past 16 bits", {":KARVEL_INI", "{ 0}", "[a]", "ID=40000", ":END_KARVEL_INI"}, kIdWithoutNumber},
      {"ID= far past 16 bits", {":KARVEL_INI", "{ 0}", "[a]", "ID=99999999999", ":END_KARVEL_INI"}, kIdWithoutNumber},
      {"ID= one past the largest", {":KARVEL_INI", "{ 0}", "[a]", "ID=32768", ":END_KARVEL_INI"}, kIdWithoutNumber},
      {"ID= one below the smallest", {":KARVEL_INI", "{ 0}", "[a]", "ID= -32769", ":END_KARVEL_INI"},
       kIdWithoutNumber},
      {"SUB= before the first item", {":KARVEL_INI", "SUB=1", ":END_KARVEL_INI"}, kSubBeforeItem},
      {"SUB= without a number", {":KARVEL_INI", "{ 0}", "[a]", "sub=", ":END_KARVEL_INI"}, kSubWithoutNumber},
      {"SUB= past 16 bits", {":KARVEL_INI", "{ 0}", "[a]", "SUB=70000", ":END_KARVEL_INI"}, kSubWithoutNumber},
  };
  for (const auto& c : cases) {
    LauncherAt at;
    EXPECT_EQ(read_lines(at, c.lines), c.result) << c.what;
  }
  LauncherAt at;
  // The start marker in small letters counts, and the last line needs no line end to be seen as
  // the end marker.
  EXPECT_EQ(read_menu_file(at.k, write_temp_file("last.bat", ":karvel_ini\n{ 0}\n[a]\n:END_KARVEL_INI"), 0), kReadOk)
      << "an end marker without a line end";
  EXPECT_EQ(read_menu_file(at.k, temp_dir() + "missing.bat", 0), kCannotOpen);
  // The text is compared whole, so it also shows that the successful read before it printed
  // nothing.
  EXPECT_EQ(at.p.out.bytes, sjis("ファイルが開けません\n"));
}

// The menu number is read from the third character of a header: "{12}" gives 2, "{01}" gives 1,
// and "{1}", which has no digit there, gives 0. A caption is the line without its first and last
// character, whatever the last one is, so "[---] " with a blank behind it is no separator but the
// caption "---]". "&&" stands for one '&', which is then the hotkey, and an '&' at the end is
// dropped without giving one.
TEST(MenuFile, HeadersItemsAndCaptions) {
  LauncherAt at;
  ASSERT_EQ(read_lines(at, {":KARVEL_INI", "{12}", "[a]", "{01}", "[b]", "{x0}", "[e&xit]", "{1}", "[Tail&]",
                            "[A&&B]", "[---] ", "[x]", "[", "{x-3}", "[lost]", ":END_KARVEL_INI"}),  // a negative header: lines after it are read as settings first
            kReadOk);
  EXPECT_EQ(items_of(at.k),
            "[a/- id0 m2] [b/- id0 m1] [exit/X id0 m0] [Tail/- id0 m0] [A&B/& id0 m0] [---]/- id0 m0] [x/- id0 m0] "
            "[/- id0 m0] [lost/- id0 m-1]");
}

// Only a header with a number from 0 up ends the settings: "{x-1}" does not, so shadow=on still
// counts, while locate=9,9 after "{ 0}" is ignored and the column stays 5.
TEST(MenuFile, SettingsStopAtTheFirstMenuHeader) {
  LauncherAt at;
  ASSERT_EQ(read_lines(at, {":KARVEL_INI", "locate=5,5", "{x-1}", "shadow=on", "{ 0}", "locate=9,9", "[a]",
                            ":END_KARVEL_INI"}),
            kReadOk);
  EXPECT_EQ(at.k.settings.locate_col, 5);
  EXPECT_TRUE(at.k.settings.shadow) << "a negative header keeps the settings phase going";
}

// The range is judged by the value and not by the count of digits, so seventeen digits that are
// mostly leading zeros still give 12. Reading stops at the first character that is no digit:
// "007x" gives 7.
TEST(MenuFile, ItemNumbersThatFitSixteenBitsKeepTheirMeaning) {
  struct Case {
    const char* line;
    int16_t id;
  } cases[] = {{"ID=32767", 32767}, {"ID=-32768", -32768}, {"ID=-3", -3}, {"id= +255", 255}, {"ID=007x", 7},
               {"ID=00000000000000012", 12}};
  for (const auto& c : cases) {
    LauncherAt at;
    ASSERT_EQ(read_lines(at, {":KARVEL_INI", "{ 0}", "[a]", c.line, ":END_KARVEL_INI"}), kReadOk) << c.line;
    EXPECT_EQ(at.k.table.items[0].id, c.id) << c.line;
  }
}

TEST(MenuFile, LongLinesAreReadWholeAndCaptionsCutOnACharacter) {
  LauncherAt at;
  std::string caption = "a" + sjis("あいうえおかきくけこさしすせそたちつてとなにぬねの");
  // With its key the line is 2005 bytes long, and the size check below fails if the reader cuts or
  // splits it.
  std::string long_info = "info=" + std::string(2000, 'i');
  std::string file = ":KARVEL_INI\r\n" + long_info + "\r\n{ 0}\r\n[" + caption + "]\r\nID=1\r\n:END_KARVEL_INI\r\n";
  ASSERT_EQ(read_menu_file(at.k, write_temp_file("long.bat", file), 0), kReadOk);
  EXPECT_EQ(at.k.settings.info.size(), 2000u);
  EXPECT_EQ(at.k.table.items[0].caption, caption.substr(0, 79)) << "79 bytes end on a character";
  LauncherAt odd;
  caption = "ab" + caption.substr(1);
  file = ":KARVEL_INI\r\n{ 0}\r\n[" + caption + "]\r\n:END_KARVEL_INI\r\n";
  ASSERT_EQ(read_menu_file(odd.k, write_temp_file("odd.bat", file), 0), kReadOk);
  EXPECT_EQ(odd.k.table.items[0].caption, caption.substr(0, 78)) << "a cut through a character moves left";
}

// Separators take a place in the table like other items: 128 captions and 128 separators fill it,
// and one more "[---]" is refused with a message.
TEST(MenuFile, AtMost256Items) {
  std::string body = ":KARVEL_INI\n{ 0}\n";
  for (int i = 0; i < 256; ++i) body += i % 2 ? "[---]\n" : "[item]\n";
  LauncherAt full;
  EXPECT_EQ(read_menu_file(full.k, write_temp_file("256.bat", body + ":END_KARVEL_INI\n"), 0), kReadOk);
  EXPECT_EQ(full.k.table.item_count, 256);
  LauncherAt over;
  EXPECT_EQ(read_menu_file(over.k, write_temp_file("257.bat", body + "[---]\n:END_KARVEL_INI\n"), 0), kTooManyItems);
  EXPECT_EQ(over.p.out.bytes, sjis("アイテム数が多すぎます。\n"));
}

TEST(MenuFile, NulEndsTheTextOfItsLine) {
  LauncherAt at;
  // The NUL is added as a string of its own, since one inside a literal would end the text there.
  // What follows it on the line is ignored, so "ID=4", NUL, "9" gives 4 and not 49.
  std::string nul(1, '\0');
  std::string file = ":KARVEL_INI\n{ 0}\n[ab]" + nul + "junk\nID=4" + nul + "9\n:END_KARVEL_INI\n";
  ASSERT_EQ(read_menu_file(at.k, write_temp_file("nul-byte.bat", file), 0), kReadOk);
  EXPECT_EQ(items_of(at.k), "[ab/- id4 m0]");
}

// The clock stands at 8:00, so the 9:00 under the unknown id 77 would come before 10:00 if it were
// taken.
TEST(TimerStateFile, SelectsItemsByIdAndStoresWhatTakesEffect) {
  LauncherAt at(8, 0);
  ASSERT_EQ(read_lines(at, {":KARVEL_INI", "{ 0}", "[a]", "ID=12", "[b]", "ID=12", "[c]", "ID=4", ":END_KARVEL_INI"}),
            kReadOk);
  EXPECT_EQ(read_lines(at, {"STARTTIME=6:00", "  ID=12", "STARTTIME=10:00", "CHECK=on", "id=77", "STARTTIME=9:00",
                            "ACCEL=F2", "shadow=on", "ID=4", "bogus line", "locate=3,3"},
                       kTimerState),
            kReadOk);
  EXPECT_EQ(next_start(at.k.schedule), "10:00 #12");
  EXPECT_EQ(at.k.table.items[0].check_mode, 1) << "the first item with that id";
  EXPECT_EQ(at.k.table.items[1].check_mode, 0);
  EXPECT_EQ(at.k.table.items[0].accel_key, 0) << "keys under an unknown id are skipped";
  EXPECT_TRUE(at.k.settings.shadow);
  // Lines that take no effect are kept, marked, for the rewrite: those under
  // no item as they stand, one under item 4 after a group line of its own.
  EXPECT_EQ(store_entries(at.k.store),
            "\x03STARTTIME=6:00|ID=12|STARTTIME=10:00|ID=12|CHECK=on|\x03id=77|\x03STARTTIME=9:00|\x03"
            "ACCEL=F2|shadow=on|ID=4|\x01"
            "bogus line|locate=3,3");

  LauncherAt bad;
  EXPECT_EQ(read_lines(bad, {"ID="}, kTimerState), kIdWithoutNumber);
  LauncherAt past;
  // Kept to its low 16 bits, 70000 would be 4464, an id that another item might have.
  EXPECT_EQ(read_lines(past, {"ID=70000", "CHECK=on"}, kTimerState), kIdWithoutNumber)
      << "past 16 bits is no number, as in the menu file, not another item's";
  // A state file that is missing is an ordinary case, unlike a missing menu file: the result is
  // kReadOk and nothing is printed.
  EXPECT_EQ(read_menu_file(bad.k, temp_dir() + "no-such-state", kTimerState), kReadOk);
  EXPECT_EQ(bad.p.out.bytes, "");
}

// The 8:30 comes from the menu file, and timeroff in the state file drops it too. Of the times
// from 9:00 to 17:00 every 60 minutes, the first is then next.
TEST(TimerStateFile, TimeroffFirstLeavesOnlyLaterStartTimes) {
  LauncherAt at(8, 0);
  ASSERT_EQ(read_lines(at, {":KARVEL_INI", "{ 0}", "[a]", "ID=3", "STARTTIME=8:30", ":END_KARVEL_INI"}), kReadOk);
  EXPECT_EQ(next_start(at.k.schedule), "8:30 #3");
  ASSERT_EQ(read_lines(at, {"timeroff", "ID=3", "STARTTIMES=9:00-17:00/60"}, kTimerState), kReadOk);
  EXPECT_EQ(next_start(at.k.schedule), "9:00 #3");
}

// A line is superseded by a later one with the same item and key, as far as the last change line;
// lines behind that are added without replacing anything. At 9:00, 10:00 before the change line
// and 11:00 after it leave 10:00 next, but a second change line at the end makes 11:00 replace it.
// With AFTER=60 at 5:00 the start is 6:00, ahead of the 6:05 under the other key. Among equal
// times the first line still in force wins: item 2's first 6:00 is superseded by its third line,
// so item 1 comes first.
TEST(TimerStateFile, ALineSupersededBeforeTheChangeLineOffersNoTime) {
  struct Case {
    const char* what;
    int hour, minute;
    std::initializer_list<std::string_view> lines;
    const char* next;
  } cases[] = {
      {"the later line of the same item and key counts", 5, 0,
       {"ID=1", "STARTTIME=6:00", "ID=1", "STARTTIME=6:05", "change"}, "6:05 #1"},
      {"also when it cannot be read", 5, 0, {"ID=1", "STARTTIME=6:00", "ID=1", "STARTTIME=6", "change"}, "none"},
      {"without a change line over the whole file", 5, 0, {"ID=1", "STARTTIME=6:00", "ID=1", "STARTTIME=6"}, "none"},
      {"another key does not supersede", 5, 0, {"ID=1", "STARTTIME=6:05", "ID=1", "AFTER=60"}, "6:00 #1"},
      {"nor the same key of another item", 5, 0, {"ID=1", "STARTTIME=6:05", "ID=2", "STARTTIME=6:00"}, "6:00 #2"},
      {"lines after the change line count for this run", 9, 0,
       {"ID=3", "STARTTIME=10:00", "change", "ID=3", "STARTTIME=11:00"}, "10:00 #3"},
      {"and offer their times too", 10, 30,
       {"ID=3", "STARTTIME=10:00", "change", "ID=3", "STARTTIME=11:00"}, "11:00 #3"},
      {"before the last change line they supersede", 9, 0,
       {"ID=3", "STARTTIME=10:00", "change", "ID=3", "STARTTIME=11:00", "change"}, "11:00 #3"},
      {"timeroff in file order", 5, 0, {"ID=1", "STARTTIME=6:00", "timeroff", "ID=2", "STARTTIME=7:00"}, "7:00 #2"},
      {"timeroff after the change line too", 5, 0,
       {"ID=1", "STARTTIME=6:00", "change", "timeroff", "ID=2", "STARTTIME=8:00"}, "8:00 #2"},
      {"equal times: the line read first", 5, 0,
       {"ID=2", "STARTTIME=6:00", "ID=1", "STARTTIME=6:00", "ID=2", "STARTTIME=6:00"}, "6:00 #1"},
      {"another key is another line", 5, 0,
       {"ID=2", "STARTTIME=6:00", "ID=1", "STARTTIME=6:00", "ID=2", "STARTTIMES=6:00-7:00/30"}, "6:00 #2"},
  };
  for (const auto& c : cases) {
    LauncherAt at(c.hour, c.minute);
    // The ids 1 to 3 have to exist, or the state lines under them would be skipped as belonging to
    // an unknown item.
    ASSERT_EQ(read_lines(at, {":KARVEL_INI", "{ 0}", "[a]", "ID=1", "[b]", "ID=2", "[c]", "ID=3", ":END_KARVEL_INI"}),
              kReadOk);
    ASSERT_EQ(read_lines(at, c.lines, kTimerState), kReadOk) << c.what;
    EXPECT_EQ(next_start(at.k.schedule), c.next) << c.what;
  }
}

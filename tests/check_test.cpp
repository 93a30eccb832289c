// karvel --check: the findings a menu's author reads, and their agreement
// with what a run makes of the same files.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "launcher/core/menu_file.h"
#include "launcher/core/run.h"
#include "launcher/core/user_environment.h"
#include "platform/grapheme.h"
#include "platform/memory/memory_platform.h"
#include "tests/sjis_helper.h"

namespace {

// What one check gave: the exit code and the bytes of standard output, where the findings go.
struct Checked {
  int code;
  std::string out;
};

// Goes through run_karvel with a memory platform, so the handling of the arguments is tested as
// well. files holds the menu file and, if wanted, the state file after it. The expectations inside
// hold for every caller: standard error stays empty, no alarm is armed and no command is run. A
// test that expects text on standard error has to call run_karvel itself.
Checked check(std::vector<std::string> files, bool japanese = false) {
  platform::MemoryPlatform p;
  std::vector<const char*> argv{"karvel", "--check"};
  // The pointers lead into files, which is this function's own copy and is not changed again
  // before the call is over.
  for (auto& f : files) argv.push_back(f.c_str());
  karvel::UserEnvironment env;
  env.japanese = japanese;
  const int code = karvel::run_karvel(static_cast<int>(argv.size()), argv.data(), p, nullptr, env);
  EXPECT_TRUE(p.err.bytes.empty());
  EXPECT_TRUE(p.alarms.empty());
  EXPECT_TRUE(p.commands.empty());
  return {code, p.out.bytes};
}

// Each "@" of the expected lines stands for the file's path.
std::string at(const std::string& path, std::string lines) {
  std::string out;
  for (char c : lines)
    if (c == '@') out.append(path);
    else out.push_back(c);
  return out;
}

std::string menu(std::string_view body) { return ":KARVEL_INI\n" + std::string(body) + ":END_KARVEL_INI\n"; }

// What a run's reader makes of the files: 0 when both are read.
int16_t run_reads(const std::string& menu_path, const std::string& state_path) {
  platform::MemoryPlatform p;
  karvel::Launcher k(p);
  int16_t result = karvel::read_menu_file(k, menu_path, karvel::kMenuDefinition);
  // The state goes into the same Launcher, since its ID= lines select items that the menu defined.
  // It is read only after the menu succeeded, so the result is that of the first file that fails.
  if (result == 0 && !state_path.empty()) result = karvel::read_menu_file(k, state_path, karvel::kTimerState);
  return result;
}

struct Case {
  const char* name;
  // The whole file with its markers. The two cases about markers write it out themselves, the
  // others use menu().
  std::string menu;
  std::string expected;  // "@" for the path
  // 1 as soon as one finding is an error, 0 when there are only warnings and notes.
  int code;
};

// The expected text is the whole output, so a menu here must give no finding beyond those listed.
// The column points at the part at fault: a misspelt setting is told at column 1, a bad value
// where the value begins ('shadow=yes' gives 8, after the seven characters of 'shadow='), and a
// trailing blank at the blank itself ('shadow=on ' gives 10).
std::vector<Case> faulty_menus() {
  std::string many = "{ 0}\n";
  for (int i = 1; i <= 258; ++i) many += "[---]\n";
  // The cases with an error come first, then those that only warn or note. Two of the results are
  // worked out from the input: ID 300 leaves 300 - 256 = 44 in the low 8 bits, and 'ACCEL=3c'
  // clashes with 'ACCEL=F2' because both name the same key.
  return {
      {"no start marker", "echo\n :KARVEL_INI\n", "@:1:1: error: no line ':KARVEL_INI' begins the menu (it must stand alone from the first column)\n", 1},
      {"no end marker", ":KARVEL_INI\n{ 0}\n[a]\nID=1\n",
       "@:4:1: error: the file ends before the line ':END_KARVEL_INI'\n", 1},
      {"ID= before an item", menu("{ 0}\n  id=1\n[a]\nID=1\n"), "@:3:3: error: 'id=' before the first item line '[...]'\n", 1},
      {"SUB= before an item", menu("{ 0}\nSUB=1\n[a]\nID=1\n"), "@:3:1: error: 'SUB=' before the first item line '[...]'\n", 1},
      {"ID= without a number", menu("{ 0}\n[---]\nID=x\n"),
       "@:4:4: error: 'ID=' without a number it can read (a decimal from -32768 to 32767)\n", 1},
      {"SUB= without a number", menu("{ 0}\n[---]\nSub=\n"),
       "@:4:5: error: 'Sub=' without a number it can read (a decimal from -32768 to 32767)\n", 1},
      {"257 items, told once", menu(many),
       "@:2:1: note: menu 0 has 256 lines: taller than 21, it scrolls on a 25-row screen\n"
       "@:259:1: error: a 257th item: a menu file holds at most 256 items and separators\n", 1},
      {"misspelt setting", menu("wallpaer=x\n{ 0}\n[a]\nID=1\n"),
       "@:2:1: warning: 'wallpaer=' is no keyword: the line has no effect; did you mean 'wallpaper='?\n", 0},
      {"wrong letter case", menu("WALLPAPER=x\n{ 0}\n[a]\nID=1\n"),
       "@:2:1: warning: 'WALLPAPER=' is no keyword: the line has no effect; did you mean 'wallpaper='?\n", 0},
      {"misspelt item key", menu("{ 0}\n[a]\nID=1\nSTRATTIME=7:30\n"),
       "@:5:1: warning: 'STRATTIME=' is no keyword: the line has no effect; did you mean 'STARTTIME='?\n", 0},
      {"nothing close", menu("{ 0}\n[a]\nID=1\nrem hello\n"),
       "@:5:1: warning: 'rem' is no keyword: the line has no effect\n", 0},
      {"setting after the header", menu("{ 0}\nshadow=on\n[a]\nID=1\n"),
       "@:3:1: warning: 'shadow=' after the first menu header has no effect: settings come before '{ 0}'\n", 0},
      {"on/off value", menu("shadow=yes\n{ 0}\n[a]\nID=1\n"),
       "@:2:8: warning: 'shadow=' takes on or off: 'yes' switches it off\n", 0},
      {"trailing blank after a value", menu("shadow=on \n{ 0}\n[a]\nID=1\n"),
       "@:2:10: warning: trailing blank after the value of 'shadow=': the value is then not 'on', so it is off\n", 0},
      {"trailing blank after a keyword", menu("timeroff \n{ 0}\n[a]\nID=1\n"),
       "@:2:9: warning: trailing blank after 'timeroff': the line is then no keyword and has no effect\n", 0},
      {"half a position", menu("locate=10\n{ 0}\n[a]\nID=1\n"),
       "@:2:8: warning: 'locate=' needs a column and a row ('locate=10,2'): what cannot be read stays as it was\n", 0},
      {"unreadable attribute", menu("attr_cursor=zz\n{ 0}\n[a]\nID=1\n"),
       "@:2:13: warning: 'attr_cursor=' needs a hexadecimal attribute ('attr_cursor=1f'): the attribute stays as it was\n", 0},
      {"countdown out of range", menu("countdown=0\n{ 0}\n[a]\nID=1\n"),
       "@:2:11: warning: 'countdown=' takes 1 to 3600 seconds: it stays as it was\n", 0},
      {"hour 25", menu("{ 0}\n[a]\nID=1\nSTARTTIME=25:00\n"),
       "@:5:11: warning: 'STARTTIME=' names no time of day (hours 0-23, minutes 0-59): it never fires\n", 0},
      {"empty window", menu("{ 0}\n[a]\nID=1\nSTARTTIMES=7:00,7:00,10\n"),
       "@:5:12: warning: 'STARTTIMES=' has an empty window (its first and last time are the same): it never fires\n", 0},
      {"no interval", menu("{ 0}\n[a]\nID=1\nSTARTTIMES=7:00,9:00,0\n"),
       "@:5:12: warning: 'STARTTIMES=' needs an interval above 0 minutes: it never fires\n", 0},
      {"item key before any item", menu("CHECK=on\n{ 0}\n[a]\nID=1\n"),
       "@:2:1: warning: 'CHECK=' before the first item line belongs to no item: it has no effect\n", 0},
      {"duplicate hotkey", menu("{ 0}\n[&File]\nID=1\n[&Find]\nID=2\n"),
       "@:5:3: warning: hotkey 'F' is already item 'File' on line 3 of this menu: this item cannot be chosen by its key\n", 0},
      {"duplicate accelerator", menu("{ 0}\n[a]\nID=1\nACCEL=F2\n[b]\nID=2\nACCEL=3c\n"),
       "@:8:1: warning: accelerator 'F2' is already item 'a' on line 3: this item cannot be chosen by it\n", 0},
      {"duplicate ID", menu("{ 0}\n[a]\nID=1\n[b]\nID=1\n"), "@:6:4: warning: duplicate ID 1: item 'a' on line 3 has it too\n", 0},
      {"SUB= to no header", menu("{ 0}\n[a]\nSUB=4\n"), "@:4:5: warning: 'SUB=4' opens menu 4, which no header line '{ 4}' defines\n", 0},
      {"menu nothing opens", menu("{ 0}\n[a]\nID=1\n{ 1}\n[b]\nID=2\n"),
       "@:5:1: warning: menu 1 is opened by no 'SUB=1': its items cannot be reached\n", 0},
      {"menu without items", menu("{ 0}\n[a]\nSUB=1\n{ 1}\n"), "@:5:1: warning: menu 1 has no items\n", 0},
      {"ID above 255", menu("{ 0}\n[a]\nID=300\n"),
       "@:4:4: warning: ID 300 is above 255: a POSIX or DOS exit code carries only its low 8 bits (44); KARVEL_RESULT_FD carries the whole number\n", 0},
      {"caption with ID=0", menu("{ 0}\n[Lost]\n"),
       "@:3:1: warning: item 'Lost' has no ID= or SUB= (or ID=0): it is drawn as a separator and its caption is lost\n", 0},
      {"trailing blank after ]", menu("{ 0}\n[a] \nID=1\n"),
       "@:3:4: warning: trailing blank after ']': the run drops the blank instead and shows the ']'\n", 0},
      {"tab in a caption", menu("{ 0}\n[a\tb]\nID=1\n"), "@:3:3: warning: tab in a caption: write blanks\n", 0},
      {"header without a number", menu("{ 0}\n[a]\nID=1\n{1}\n"),
       "@:5:1: warning: '{1}' reads no menu number (it starts at the third character, as in '{ 1}'): the menu stays as it was\n", 0},
      {"tall menu", menu("{ 0}\n" + [] {
         std::string s;
         // 22 items are one more than the 21 lines that fit. Each has a number of its own, since a
         // repeated ID would add a duplicate warning to the output.
         for (int i = 1; i <= 22; ++i) s += "[i" + std::to_string(i) + "]\nID=" + std::to_string(i) + "\n";
         return s;
       }()),
       "@:2:1: note: menu 0 has 22 lines: taller than 21, it scrolls on a 25-row screen\n", 0},
  };
}

}  // namespace

TEST(Check, NamesEachFaultWithItsLineAndColumn) {
  for (const Case& c : faulty_menus()) {
    // Puts the case's name into a failure message, which would otherwise show the same source line
    // for each menu.
    SCOPED_TRACE(c.name);
    const std::string path = write_temp_file("check.bat", c.menu);
    const Checked r = check({path});
    // Compared whole, so a finding too many fails the test just as a missing one does.
    EXPECT_EQ(r.out, at(path, c.expected));
    EXPECT_EQ(r.code, c.code);
  }
}

// The findings become known at different moments: 'Gone' has lost its caption only once the next
// item line shows that no ID= follows, and menu 3 is unreachable only if no SUB= in the whole file
// names it. They still have to come out by line number.
TEST(Check, TenFaultsAtOnceInFileOrder) {
  const std::string path = write_temp_file("ten.bat",
                                           "@echo off\n"
                                           ":KARVEL_INI\n"        // 2
                                           "wallpaer=x\n"         // 3: misspelt
                                           "shadow=on \n"         // 4: trailing blank
                                           "{ 0}\n"               // 5
                                           "[&Mail]\n"            // 6
                                           "ID=1\n"               // 7
                                           "[&Map]\n"             // 8: hotkey twice
                                           "ID=1\n"               // 9: ID twice
                                           "STARTTIME=7:75\n"     // 10: never fires
                                           "[Gone]\n"             // 11: drawn as a separator
                                           "[Sub]\n"              // 12
                                           "SUB=\n"               // 13: an error
                                           "ID=999\n"             // 14: above 255
                                           "{ 3}\n"               // 15: opened by nothing
                                           "[x]\n"                // 16
                                           "ID=5\n"               // 17
                                           ":END_KARVEL_INI\n");
  const Checked r = check({path});
  EXPECT_EQ(r.out, at(path,
                      "@:3:1: warning: 'wallpaer=' is no keyword: the line has no effect; did you mean 'wallpaper='?\n"
                      "@:4:10: warning: trailing blank after the value of 'shadow=': the value is then not 'on', so it is off\n"
                      "@:8:3: warning: hotkey 'M' is already item 'Mail' on line 6 of this menu: this item cannot be chosen by its key\n"
                      "@:9:4: warning: duplicate ID 1: item 'Mail' on line 6 has it too\n"
                      "@:10:11: warning: 'STARTTIME=' names no time of day (hours 0-23, minutes 0-59): it never fires\n"
                      "@:11:1: warning: item 'Gone' has no ID= or SUB= (or ID=0): it is drawn as a separator and its caption is lost\n"
                      "@:13:5: error: 'SUB=' without a number it can read (a decimal from -32768 to 32767)\n"
                      "@:14:4: warning: ID 999 is above 255: a POSIX or DOS exit code carries only its low 8 bits (231); KARVEL_RESULT_FD carries the whole number\n"
                      "@:15:1: warning: menu 3 is opened by no 'SUB=3': its items cannot be reached\n"));
  EXPECT_EQ(r.code, 1);
}

TEST(Check, StateFileFindings) {
  // This menu gives no finding, so the whole output is about the state file. Its 7:00 is the one
  // start time in force, and the one the late 'timeroff' stops, because the 8:00 of the state file
  // stands under an ID that selects nothing.
  const std::string m = write_temp_file("state-menu.bat", menu("{ 0}\n[a]\nID=1\nSTARTTIME=7:00\n"));
  const std::string s = write_temp_file("state.txt",
                                        "CHECK=on\n"        // 1: before any ID=
                                        "ID=9\n"            // 2: no such item
                                        "STARTTIME=8:00\n"  // 3: skipped, told at line 2
                                        "ID=1\n"
                                        "shaddow=on\n"      // 5
                                        "timeroff\n"        // 6: after every start time
                                        "ID=\n");           // 7: an error
  const Checked r = check({m, s});
  EXPECT_EQ(r.out, at(s,
                      "@:1:1: warning: 'CHECK=' before any 'ID=' line belongs to no item: it is skipped\n"
                      "@:2:4: warning: 'ID=9' selects no item: no item of the menu file has ID 9, so the lines under it are skipped\n"
                      "@:5:1: warning: 'shaddow=' is no keyword: the line has no effect; did you mean 'shadow='?\n"
                      "@:6:1: warning: 'timeroff' comes after every start time: none of them fires\n"
                      "@:7:4: error: 'ID=' without a number it can read (a decimal from -32768 to 32767)\n"));
  EXPECT_EQ(r.code, 1);
  // A state file that does not exist is none: a note, no error.
  const std::string missing = temp_dir() + "no-such-state.txt";
  EXPECT_EQ(check({m, missing}).out,
            missing + ":1:1: note: no such file: a run goes on without it, and does not create it\n");
}

TEST(Check, UsageAndFilesThatCannotBeOpened) {
  // Called without check(), which would fail on the usage line on standard error.
  platform::MemoryPlatform p;
  const char* argv[] = {"karvel", "--check"};
  // A call without a menu file gives 2 and writes only to standard error. A menu file that cannot
  // be opened is a finding like others: it goes to standard output, placed at 1:1, and gives 1.
  EXPECT_EQ(karvel::run_karvel(2, argv, p), 2);
  EXPECT_EQ(p.err.bytes, "usage: karvel --check MENUFILE [STATEFILE]\n");
  EXPECT_EQ(p.out.bytes, "");
  const std::string missing = temp_dir() + "no-such-menu.bat";
  const Checked r = check({missing});
  EXPECT_EQ(r.out, missing + ":1:1: error: cannot open the file\n");
  EXPECT_EQ(r.code, 1);
  // Only as the first argument: after a file name it is a file name.
  platform::MemoryPlatform q;
  const char* later[] = {"karvel", missing.c_str(), "--check"};
  // A check of the same missing file gave 1 above, so 255 shows that this call was taken as a run.
  EXPECT_EQ(karvel::run_karvel(3, later, q), 255);
}

// Columns count characters in a UTF-8 file and bytes in a Shift-JIS one;
// a caption is quoted in Shift-JIS, as the launcher's texts are.
TEST(Check, ColumnsAndJapaneseTexts) {
  // The hotkeys differ in case and still clash. In '[英&A]' the 'A' is the 4th character but the
  // 5th byte, as 英 takes two bytes in Shift-JIS; hence column 4 for the UTF-8 file and 5 for the
  // other. The item is quoted without its '&'.
  const std::string body = "{ 0}\n[日本&a]\nID=1\n[英&A]\nID=2\n";
  const std::string u = write_temp_file("utf8.bat", menu(body));
  EXPECT_EQ(check({u}).out, u + ":5:4: warning: hotkey 'A' is already item '" + sjis("日本a") +
                                "' on line 3 of this menu: this item cannot be chosen by its key\n");
  const std::string s = write_temp_file("sjis.bat", sjis(menu(body)));
  EXPECT_EQ(check({s}).out, s + ":5:5: warning: hotkey 'A' is already item '" + sjis("日本a") +
                                "' on line 3 of this menu: this item cannot be chosen by its key\n");
  // Only the message itself is translated. Path, position and the word 'warning' stay as they are,
  // so a tool can read the lines in either language.
  EXPECT_EQ(check({s}, true).out, s + ":5:5: warning: " + sjis("ホットキー 'A' はこのメニューの 3 行目の項目 '日本a' が使っています：この項目はキーで選べません\n"));
}

TEST(Check, AUtf8FileWithOneLineThatIsNot) {
  // E9 opens a three-byte sequence in UTF-8, and the ']' after it cannot continue one. The two
  // other lines counted are those with 日本 and 語; the lines of plain ASCII are not counted, as they
  // read the same either way.
  const std::string path = write_temp_file("mixed.bat", menu("{ 0}\n[日本]\nID=1\n[caf\xe9]\nID=2\n[語]\nID=3\n"));
  EXPECT_EQ(check({path}).out,
            path + ":5:1: warning: this line is not UTF-8 while 2 other lines are: the run reads the whole file as Shift-JIS\n");
}

// Characters that Shift-JIS has no form for get codes of the run's own: a
// hotkey on one is ambiguous, and past the codes they show as "?".
TEST(Check, CharactersWithoutAShiftJisForm) {
  if (!platform::unicode_version()) GTEST_SKIP() << "this build has no grapheme segmentation";
  // Ü and Ä have no Shift-JIS form, while 'E' is an ordinary hotkey beside them.
  const std::string hot = write_temp_file("hot.bat", menu("{ 0}\n[&Über]\nID=1\n[&Ärger]\nID=2\n[&Exit]\nID=9\n"));
  Checked r = check({hot});
  EXPECT_EQ(r.code, 0);
  // Both items are warned about, the first one too, although typing such a hotkey would choose it.
  // The search stops after the '&', so the test does not depend on how the character is printed.
  for (const char* place : {":3:3: warning: the hotkey '&", ":5:3: warning: the hotkey '&"})
    EXPECT_NE(r.out.find(hot + place), std::string::npos) << place << "\n" << r.out;
  EXPECT_NE(r.out.find("is a character Shift-JIS has no form for: typing it chooses the first item whose hotkey "
                       "begins with the same byte\n"),
            std::string::npos)
      << r.out;
  // The full-width カナ is in Shift-JIS and the hotkey after it is plain ASCII, so nothing is
  // reported.
  EXPECT_EQ(check({write_temp_file("plain.bat", menu("{ 0}\n[&Mail]\nID=1\n[カナ(&K)]\nID=2\n"))}).out, "")
      << "a hotkey of Shift-JIS's own characters is one byte of its own";
  std::string body = "{ 0}\n";
  char32_t next = 0x20000;  // CJK Extension B, none of it in JIS
  // 125 captions of 16 characters make 2,000 different ones, U+20000 to U+207CF. That is more than
  // the run has codes for, and each is new, so each needs a code of its own.
  for (int item = 0; item < 125; ++item) {
    body += "[";
    for (int c = 0; c < 16; ++c, ++next) {
      // The four-byte UTF-8 form, built by hand: U+20000 gives F0 A0 80 80.
      const char32_t cp = next;
      body += {static_cast<char>(0xf0 | (cp >> 18)), static_cast<char>(0x80 | ((cp >> 12) & 0x3f)),
               static_cast<char>(0x80 | ((cp >> 6) & 0x3f)), static_cast<char>(0x80 | (cp & 0x3f))};
    }
    // The repeated ID brings duplicate warnings into the output, so the expectations below search
    // for their lines and do not compare the whole text.
    body += "]\nID=1\n";
  }
  const std::string many = write_temp_file("many.bat", menu(body));
  r = check({many});
  // Running out of codes is a warning too: the file can still be run, with '?' in place of the
  // rest.
  EXPECT_EQ(r.code, 0);
  // The 1,881st character stands in the 118th caption, on line 3 + 2 * 117.
  EXPECT_NE(r.out.find(at(many, "@:237:1: warning: '")), std::string::npos) << r.out.substr(0, 400);
  EXPECT_NE(r.out.find("and the characters after it that Shift-JIS has no form for show as '?'"), std::string::npos);
}

// A check keeps at most 500 findings, as a compiler stops after so many, but
// always the first error: its memory stays bounded and its exit code true.
TEST(Check, AtMost500FindingsAndTheFirstErrorAlways) {
  std::string state;
  // Each pass adds one finding, for the 'ID=9' that selects no item. The 'CHECK=on' under it is
  // skipped in silence, so 1,200 lines give 600 warnings.
  for (int i = 0; i < 600; ++i) state += "ID=9\nCHECK=on\n";
  state += "ID=x\n";
  const std::string menu_path = write_temp_file("few.bat", menu("{ 0}\n[&Mail]\nID=1\n"));
  const std::string state_path = write_temp_file("many.txt", state);
  Checked r = check({menu_path, state_path});
  EXPECT_EQ(r.code, 1);
  // One line break for each line of output. Of the 601 findings 500 warnings and the error are
  // printed, which leaves the 100 that the closing note counts.
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 502) << "500, the error, the note";
  EXPECT_NE(r.out.find(state_path + ":1201:4: error: "), std::string::npos);
  // The note names the menu file, though the findings left out are in the state file: it speaks
  // for the whole check.
  EXPECT_TRUE(r.out.ends_with(menu_path + ":1:1: note: 100 more findings are not shown: at most 500 are\n"))
      << r.out.substr(r.out.size() - 200);
}

// Empty output means no notes either, so an example that grows past 21 lines in one menu fails
// here. The one state file has to fit all three menus, as an ID that a menu lacks would be
// reported.
TEST(Check, ShippedExamplesCheckClean) {
  // KARVEL_SOURCE_DIR is a string literal that the build has to define.
  const std::string dir = std::string(KARVEL_SOURCE_DIR) + "/examples/";
  for (const char* name : {"KDEMO.BAT", "karvel-demo.bat", "karvel-demo.sh"}) {
    SCOPED_TRACE(name);
    const Checked r = check({dir + name, dir + "karvel-state.txt"});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.code, 0);
  }
}

// A file a run reads has no error; one with an error fails to run.
TEST(Check, AgreesWithARun) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const Case& c : faulty_menus()) files.push_back({write_temp_file("agree.bat", c.menu), ""});
  const std::string dir = std::string(KARVEL_SOURCE_DIR) + "/examples/";
  files.push_back({dir + "KDEMO.BAT", dir + "karvel-state.txt"});
  const std::string m = write_temp_file("agree-menu.bat", menu("{ 0}\n[a]\nID=1\n"));
  // The empty 'ID=' is an error in the state file, behind a menu that is good: the failure has to
  // be seen in the second file as well.
  files.push_back({m, write_temp_file("agree-state.txt", "ID=1\nID=\n")});
  // An ID that no item has is only a warning, so here both sides have to accept the file.
  files.push_back({m, write_temp_file("agree-state2.txt", "ID=7\nSTARTTIME=1:00\n")});
  // A UTF-8 byte order mark stands before the start marker, which must begin in the first column.
  // Whichever way the reader takes it, the check has to take it the same way.
  files.push_back({write_temp_file("agree-bom.bat", "\xEF\xBB\xBF:KARVEL_INI\n{ 0}\n[a]\nID=1\n:END_KARVEL_INI\n"), ""});
  for (auto& [menu_path, state_path] : files) {
    SCOPED_TRACE(menu_path);
    // Each file anew: the temporary names are reused.
    const bool runs = run_reads(menu_path, state_path) == 0;
    std::vector<std::string> args{menu_path};
    // An empty path stands for no state file. Passed on, it would be one more argument on the
    // command line.
    if (!state_path.empty()) args.push_back(state_path);
    // Only success or failure is compared, since the reader's codes and the exit code of a check
    // are numbers of different kinds.
    EXPECT_EQ(check(args).code == 0, runs);
  }
}

// A failed run keeps its lines on standard output and says where on
// standard error; a run that reads its files adds nothing there.
TEST(Check, AFailedRunSaysWhere) {
  // The text on standard error has the same form as a finding of --check, so both can be compared
  // with the same wording. Standard output carries the short Shift-JIS line after the path,
  // whatever the error was.
  struct Run {
    std::string menu;
    std::string out_tail;  // after the path, if anything comes before
    // Begins with the colon after the path, which differs from machine to machine and is put in
    // front in the loop.
    std::string err;
  } runs[] = {
      {menu("{ 0}\n[a]\nID=\n"), "", ":4:4: error: 'ID=' without a number it can read (a decimal from -32768 to 32767)\n"},
      {":KARVEL_INI\n{ 0}\n", "", ":2:1: error: the file ends before the line ':END_KARVEL_INI'\n"},
  };
  for (const Run& run : runs) {
    const std::string path = write_temp_file("fail.bat", run.menu);
    platform::MemoryPlatform p;
    const char* argv[] = {"karvel", path.c_str()};
    EXPECT_EQ(karvel::run_karvel(2, argv, p), 255);
    EXPECT_EQ(p.out.bytes, path + sjis("ファイルの記述エラーだよん。\n"));
    EXPECT_EQ(p.err.bytes, path + run.err);
  }
  std::string many = "{ 0}\n";
  for (int i = 0; i < 257; ++i) many += "[x]\n";
  const std::string path = write_temp_file("fail-many.bat", menu(many));
  platform::MemoryPlatform p;
  const char* argv[] = {"karvel", path.c_str()};
  EXPECT_EQ(karvel::run_karvel(2, argv, p), 255);
  // Too many items give a line of their own on standard output, ahead of the general one with the
  // path.
  EXPECT_EQ(p.out.bytes, sjis("アイテム数が多すぎます。\n") + path + sjis("ファイルの記述エラーだよん。\n"));
  EXPECT_EQ(p.err.bytes, path + ":259:1: error: a 257th item: a menu file holds at most 256 items and separators\n");
  // Japanese where the locale asks for it.
  karvel::UserEnvironment env;
  // Changes the language of the text on standard error only; '259:1: error:' stays English, as in
  // a check.
  env.japanese = true;
  platform::MemoryPlatform j;
  EXPECT_EQ(karvel::run_karvel(2, argv, j, nullptr, env), 255);
  EXPECT_EQ(j.err.bytes, path + ":259:1: error: " + sjis("257 個目の項目です：項目と区切り線は合わせて 256 個までです\n"));
  // A run that reads its files: nothing on standard error.
  const std::string good = write_temp_file("good-run.bat", menu("{ 0}\n[a]\nID=1\n"));
  platform::MemoryPlatform g;
  // A menu that can be read is put up and waits for keys, so the run needs an Esc to end on, and
  // it then returns 0.
  g.type_later("\x1b");
  const char* good_argv[] = {"karvel", good.c_str()};
  EXPECT_EQ(karvel::run_karvel(2, good_argv, g), 0);
  EXPECT_EQ(g.err.bytes, "");
}

// The first variable that is set and not empty decides, in the order LC_ALL, LC_MESSAGES, LANG.
// 'C' in LC_ALL therefore hides a Japanese LANG, while an empty LC_ALL lets LC_MESSAGES speak. The
// encoding after the dot plays no part, and with none of them set the language is not Japanese.
TEST(Check, LocaleLanguage) {
  struct Case {
    const char* lc_all;
    const char* lc_messages;
    const char* lang;
    bool japanese;
  } cases[] = {
      {nullptr, nullptr, "ja_JP.UTF-8", true},
      {"C", nullptr, "ja_JP.UTF-8", false},
      {"", "ja_JP.eucJP", "en_US.UTF-8", true},
      {nullptr, nullptr, nullptr, false},
  };
  for (const Case& c : cases) {
    // A static can be used in the lambda without being captured, and a lambda without captures
    // also converts to a plain function pointer. It is set anew for each case, before the lambda
    // is called.
    static const Case* current;
    current = &c;
    const karvel::UserEnvironment env = karvel::read_user_environment([](const char* name) -> std::optional<std::string> {
      const char* v = std::string_view(name) == "LC_ALL"        ? current->lc_all
                      : std::string_view(name) == "LC_MESSAGES" ? current->lc_messages
                      : std::string_view(name) == "LANG"        ? current->lang
                                                                : nullptr;
      // Keeps a variable that is set but empty apart from one that is not set, so the third case
      // does hand over an empty LC_ALL.
      return v ? std::optional<std::string>(v) : std::nullopt;
    });
    EXPECT_EQ(env.japanese, c.japanese);
  }
}

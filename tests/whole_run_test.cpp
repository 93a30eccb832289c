/*
 * Runs the launcher from its arguments to its exit code on an in-memory platform, with scripted
 * keys and a simulated clock, and checks the code, the screen, the alarms and the state file's
 * bytes. Tests build a menu as text, and Session writes it to a temporary file, queues the keys
 * and passes the paths as the command line. The platform belongs to the Session, so a test can set
 * the clock or type early keys before the run and read the screen after it. The write-back tests
 * add a state file and compare it after the run; some of them read the menu definition, then the
 * state file, into a Launcher and call the rewrite directly.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "launcher/core/file_lines.h"
#include "launcher/core/menu_file.h"
#include "launcher/core/run.h"
#include "launcher/timers/write_back.h"
#include "platform/memory/memory_platform.h"
#include "tests/sjis_helper.h"

namespace {

// Key bytes as the console delivers them.
const std::string kDown("\0P", 2), kUp("\0H", 2), kLeft("\0K", 2), kRight("\0M", 2);
const std::string kF2("\0<", 2), kF5("\0?", 2), kF9("\0C", 2), kF11("\0\x85", 2);
const std::string kEsc = "\x1b", kEnter = "\r", kCtrlC = "\x03";

// Returns the text of the menu, not a path. File opens menu 1, whose More opens menu 2. Zero has
// no ID, so its accelerator F9 ends with 0; the arrows do not stop on it, which is why Up from
// nothing lands on Exit.
std::string menu_file(std::initializer_list<std::string_view> settings) {
  std::string s = ":KARVEL_INI\r\n";
  for (auto l : settings) s += std::string(l) + "\r\n";
  return s + crlf_lines({"{ 0}", "[&File]", "SUB=1", "[&Edit]", "ID=5", "ACCEL=F2", "[Chec&k]", "ID=7",
                         "CHECK=on+1", "[---]", "[E&xit]", "ID=300", "[&Zero]", "ACCEL=F9", "{ 1}", "[&Copy]", "ID=3", "[&More]", "SUB=2",
                         "{ 2}", "[&Deep]", "ID=42", "ACCEL=F5", "[&Twelve]", "ID=12", "ACCEL=F11", ":END_KARVEL_INI"});
}

struct Session {
  platform::MemoryPlatform p{80, 25};
  // No test expects -1, so a run that never set the code cannot pass for a good one.
  int code = -1;
  Session() {
    // A fixed start, 9 March at 10:00, lets the timer tests count in exact minutes and days.
    p.clock.month = 3;
    p.clock.day = 9;
    p.clock.hour = 10;
  }
  // Runs karvel on the menu; keys arrive once the menu is shown.
  Session& run(const std::string& menu, const std::string& keys, const std::string& state_path = "") {
    std::string path = write_temp_file("menu.bat", menu);
    p.type_later(keys);
    std::vector<const char*> argv{"karvel", path.c_str()};
    // Without a state path the launcher gets the menu file alone, so nothing can be written back.
    if (!state_path.empty()) argv.push_back(state_path.c_str());
    code = karvel::run_karvel(static_cast<int>(argv.size()), argv.data(), p);
    // Returning the session lets a caller read the code or the screen straight from the call.
    return *this;
  }
};

int exit_code(std::initializer_list<std::string_view> settings, const std::string& keys) {
  Session s;
  return s.run(menu_file(settings), keys).code;
}

}  // namespace

TEST(WholeRun, ChoosingAnItem) {
  struct Case {
    const char* what;
    std::string keys;
    int code;
  } cases[] = {
      {"Down, Down, Enter", kDown + kDown + kEnter, 5},
      {"hotkey in lower case", "e", 5},
      {"hotkey in upper case", "E", 5},
      {"accelerator F2", kF2, 5},
      {"check mode 2 adds one", "k", 8},
      {"an item numbered 300", "x", 300},
      {"hotkeys through a submenu", "fc", 3},
      {"two levels deep", "fmd", 42},
      {"an accelerator deep in a submenu", kF5, 42},
      {"F11 reaches its item", kF11, 12},
      {"Right opens the highlighted submenu", kDown + kRight + kDown + kEnter, 3},
      {"Left closes it and the opener is highlighted again", kDown + kRight + kLeft + kDown + kEnter, 5},
      {"Right on an item with a number does nothing", kDown + kDown + kRight + kEnter, 5},
      {"Enter with nothing highlighted does nothing", kEnter + kRight + "x", 300},
      {"Down passes over one separator", kDown + kDown + kDown + kDown + kEnter, 300},
      {"Up from nothing highlights the last line", kUp + kEnter, 300},
      {"Up passes over the separator", kUp + kUp + kEnter, 8},
      {"Down wraps from the last line to the first", kUp + kDown + kDown + kEnter, 5},
      {"a hotkey of another menu does nothing", "cx", 300},
      {"Escape in the top menu quits", kEsc, 0},
      {"Ctrl-C in a submenu quits", "f" + kCtrlC, 0},
      {"Escape closes one level", "fm" + kEsc + "c", 3},
      {"Left in the top menu does nothing", kLeft + "x", 300},
  };
  // Every case starts a new session, so its keys count from a menu with nothing highlighted. In
  // "fmd", f opens menu 1, m opens menu 2 and d ends with 42; for "k" the code is 7 + 1 = 8.
  for (const auto& c : cases) EXPECT_EQ(exit_code({}, c.keys), c.code) << c.what;
  // A POSIX caller gets only the low byte of an exit status, and 300 is 256 + 44.
  EXPECT_EQ(300 & 0xff, 44) << "what the caller sees of item 300";
}

TEST(WholeRun, EscapeToTopAndExchangedArrows) {
  // The c tells the two behaviours apart: the top menu ignores it and x gives 300, whereas after
  // closing a single level it would choose Copy and give 3.
  EXPECT_EQ(exit_code({"escape2top=on"}, "fm" + kEsc + "cx"), 300) << "Escape goes back to the top menu";
  EXPECT_EQ(exit_code({"escape2top=on"}, "fm" + kLeft + "c"), 3) << "Left closes one level only";
  // Column 60 of 80 lies in the right half, where Left and Right exchange their roles.
  EXPECT_EQ(exit_code({"locate=60,5"}, kDown + kLeft + kDown + kEnter), 3) << "Left opens in the right half";
  // Down highlights File, Left opens menu 1 and Right closes it with File highlighted again, so
  // the next Down reaches Edit, 5.
  EXPECT_EQ(exit_code({"locate=60,5"}, kDown + kLeft + kRight + kDown + kEnter), 5) << "Right closes";
  EXPECT_EQ(exit_code({"locate=60,5"}, kRight + "x"), 300) << "Right does nothing in the top menu";
}

TEST(WholeRun, ClosingRedrawsTheOpenMenusAndHighlightsTheOpener) {
  Session off;
  // Ctrl-C ends the run right after the redraw, so the rows still show what closing menu 2 left
  // behind.
  off.run(menu_file({}), "fm" + kEsc + kCtrlC);
  // Menu 1 stands at column 10 (File's pos_x), More is its line 1 on row 4.
  EXPECT_EQ(utf8(off.p.row_text(4).substr(10, 10)), "│More》│");
  // Each cell gives two hex digits. The caption starts two columns inside the box at column 10,
  // and 70 is the highlight against the plain 07 checked further down.
  EXPECT_EQ(off.p.attr_row(4, 12, 4), "70707070");
  EXPECT_EQ(utf8(off.p.row_text(5).substr(10, 10)), "└───┘");
  // The top menu is 12 columns wide, so any text from column 12 on would be a remnant of a
  // submenu.
  EXPECT_EQ(off.p.row_text(6).substr(12), "") << "menu 2 is gone";

  Session top;
  top.run(menu_file({"escape2top=on"}), "fm" + kEsc + kCtrlC);
  // The line takes 12 columns, 2 + 6 + 2 + 2. Asking for 14 also shows that nothing stands just to
  // the right of the menu.
  EXPECT_EQ(utf8(top.p.row_text(2).substr(0, 14)), "│File  》│");
  EXPECT_EQ(top.p.row_text(3).substr(12), "") << "only the top menu is drawn again";
  EXPECT_EQ(top.p.attr_row(2, 2, 6), "070707070707") << "nothing is highlighted";
}

TEST(WholeRun, ExitPrompt) {
  struct Case {
    const char* what;
    std::string keys;
    int code;
  } cases[] = {
      {"y confirms", kEsc + "y", 0},
      {"Y confirms", kCtrlC + "Y", 0},
      {"n goes back to the top menu", kEsc + "nx", 300},
      {"an arrow answers no and leaves nothing behind", kEsc + kUp + "x", 300},
      {"from a submenu, no returns to the top menu", "f" + kCtrlC + "nx", 300},
      {"an accelerator's 0 ends at once", kF9, 0},
  };
  // The arrow sends two bytes, and both must be used up by the prompt for the x after it to choose
  // Exit. F9 gives 0 without a y, so no prompt stands in its way.
  for (const auto& c : cases) EXPECT_EQ(exit_code({"exitprompt=on"}, c.keys), c.code) << c.what;

  Session s;
  s.run(menu_file({"exitprompt=on"}), kEsc + "y");
  // The box is 28 columns wide: 22 for the question, 2 blanks and 2 for each border. The slice
  // counts bytes, which match columns because the row is Shift-JIS.
  EXPECT_EQ(utf8(s.p.row_text(13).substr(29, 28)), "│終了しますか(Yes/No)？  │");
  EXPECT_EQ(utf8(s.p.row_text(12).substr(29, 2)), "┌");
}

TEST(WholeRun, ExitPromptWhenSubmenusOpenLeftAndUp) {
  Session s;
  s.run(menu_file({"exitprompt=on", "locate=60,20"}), kEsc + "y");
  EXPECT_EQ(utf8(s.p.row_text(10).substr(26, 28)), "┌────────────┐");
  // When submenus open to the left, the two blank columns stand before the question instead of
  // after it.
  EXPECT_EQ(utf8(s.p.row_text(11).substr(26, 28)), "│  終了しますか(Yes/No)？│");
}

// The start key belongs to item a, so a timer that fires ends the run with 4. The dashes of the
// wallpaper show exactly which columns the timer text covers.
std::string timed_menu(const char* start_key) {
  return crlf_lines({":KARVEL_INI", "wallpaper=\"-\"", "{ 0}", "[a]", "ID=4", start_key, "[b]", "ID=6",
                     ":END_KARVEL_INI"});
}

TEST(WholeRun, AStartTimeThatComesWhileWaiting) {
  Session s;  // 9 March, 10:00:00
  s.run(timed_menu("AFTER=1"), "");
  EXPECT_EQ(s.code, 4);
  EXPECT_EQ(s.p.clock.hour * 60 + s.p.clock.minute, 10 * 60 + 1);
  EXPECT_EQ(s.p.idle_seconds, 60) << "one wait a second, due in the first second of its minute";
  // Stops the test here if the count is wrong, since the lines below index the first alarm.
  ASSERT_EQ(s.p.alarms.size(), 1u);
  // The alarm's fields are binary-coded decimal: hour 10 is 0x10, not 0x0a.
  EXPECT_EQ(s.p.alarms[0].hour_bcd, 0x10);
  EXPECT_EQ(s.p.alarms[0].minute_bcd, 0x01);
  EXPECT_EQ(s.p.alarms[0].second_bcd, 0x00);
  EXPECT_EQ(s.p.row_text(0).substr(44, 18), "-Next Timer 10:01-");
}

TEST(WholeRun, WithoutAWallpaperNextTimerShowsFromTheStart) {
  Session s;  // 9 March, 10:00:00
  s.run(crlf_lines({":KARVEL_INI", "{ 0}", "[a]", "ID=4", "AFTER=1", ":END_KARVEL_INI"}), "");
  EXPECT_EQ(s.code, 4);
  // With no wallpaper the row ends after the time, so the whole rest from column 44 can be
  // compared.
  EXPECT_EQ(s.p.row_text(0).substr(44), " Next Timer 10:01") << "as a repaint shows it";
}

TEST(WholeRun, AStartTimeInTheStartMinuteDoesNotFireThen) {
  Session s;
  // The run starts at 10:00:30, inside the minute named by the start time, so the simulated clock
  // has to go nearly a full day before the item is due.
  s.p.clock.second = 30;
  s.run(timed_menu("STARTTIME=10:00"), "");
  EXPECT_EQ(s.code, 4);
  EXPECT_EQ(s.p.clock.day, 10) << "it fires the next day";
  EXPECT_EQ(s.p.clock.hour * 60 + s.p.clock.minute, 10 * 60);
}

TEST(WholeRun, WideDisplayIsCappedAt127ColumnsThenLoweredByMax) {
  struct Case {
    const char* max;
    // The wallpaper fills a row to one column short of the width: 127 - 1 = 126, and 100 - 1 = 99.
    // A max of 200 cannot raise the cap.
    size_t row0;
    int rows;
  } cases[] = {{"max=200,50", 126, 30}, {"max=100,20", 99, 20}};
  for (const auto& c : cases) {
    Session s;
    s.p = platform::MemoryPlatform(132, 30);
    // Replacing the platform throws away the clock that the Session constructor set, so the hour
    // is set again.
    s.p.clock.hour = 10;
    s.run(menu_file({c.max, "wallpaper=\"x\""}), "x");
    EXPECT_EQ(s.p.row_text(0).size(), c.row0) << c.max;
    EXPECT_EQ(s.p.row_text(c.rows - 1).size(), c.row0) << c.max;
    // Only a lowered height leaves a row below the used area to look at.
    if (c.rows < 30) {
      EXPECT_EQ(s.p.row_text(c.rows), "") << c.max;
    }
    EXPECT_EQ(s.p.cursor_row, c.rows - 2) << c.max;
  }
}

TEST(WholeRun, NoStartTimeNoAlarm) {
  Session s;
  s.run(menu_file({}), "x");
  EXPECT_TRUE(s.p.alarms.empty());
  // Column and row are folded into one number: column 0, row 23 gives 23, while column 1 would
  // give 123.
  EXPECT_EQ(s.p.cursor_col * 100 + s.p.cursor_row, 23) << "cursor parked at column 0, row rows - 2";
}

TEST(WholeRun, KeysTypedBeforeTheMenuAppearsAreDropped) {
  Session s;
  // Either early key would choose an item, 300 or 5, if it were kept; code 0 shows that the Escape
  // was the first key read.
  s.p.type("x" + kF2);
  s.run(menu_file({}), kEsc);
  EXPECT_EQ(s.code, 0);
}

TEST(WholeRun, TooManyLinesOnAScreenOfFourRowsEndsWith255) {
  // The limit of four rows is set in the menu itself, and 30 lines in menu 1 cannot fit in it.
  std::string menu = ":KARVEL_INI\r\nmax=80,4\r\n{ 0}\r\n[&Big]\r\nSUB=1\r\n{ 1}\r\n";
  for (int i = 0; i < 30; ++i) menu += "[x]\r\nID=1\r\n";
  menu += ":END_KARVEL_INI\r\n";
  Session s;
  // The key is typed ahead because this menu never appears, and keys queued for later arrive only
  // once one does.
  s.p.type("q");  // the message waits for one key
  s.run(menu, "");
  EXPECT_EQ(s.code, 255);
  EXPECT_EQ(s.p.out.bytes, sjis("行数が多すぎます。\n"));
}

// --- Write-back ---------------------------------------------------------

namespace {

std::string menu_with_item_3() {
  return crlf_lines({":KARVEL_INI", "{ 0}", "[a]", "ID=3", "[b]", "ID=4", ":END_KARVEL_INI"});
}

// The file's lines keep the line end it was read with.
std::string crlf(std::string lf_text) {
  // The step of 2 passes the inserted CR and its LF; a smaller one would find the same LF again.
  // In "a\nb" the LF is found at 1, and the search goes on at 3, on the b.
  for (size_t at = 0; (at = lf_text.find('\n', at)) != std::string::npos; at += 2) lf_text.insert(at, "\r");
  return lf_text;
}

// The menu has no change line unless the caller passes one that does, so by default the state file
// alone decides whether it is rewritten. Escape ends the run without choosing an item.
std::string state_after(const std::string& state, const std::string& menu = menu_with_item_3()) {
  std::string path = write_temp_file("state.txt", state);
  Session s;
  s.run(menu, kEsc, path);
  return read_file_bytes(path);
}

}  // namespace

// Lines behind the change line still take effect and supersede earlier ones, but they are not
// written. A STARTTIME before it and another after it therefore leave an empty file.
TEST(WriteBack, RewritesTheFileOnceWithoutItsSupersededLines) {
  struct Case {
    const char* what;
    std::initializer_list<std::string_view> lines;
    // Expected text is written with bare LF and turned into CRLF for the comparison, as the input
    // lines end in CRLF.
    std::string after;
  } cases[] = {
      {"each key line gets its own group", {"ID=3", "STARTTIME=10:00", "CHECK=on", "change"},
       "ID=3\nSTARTTIME=10:00\nID=3\nCHECK=on\n"},
      {"a superseded line takes its group with it", {"ID=3", "STARTTIME=10:00", "ID=3", "STARTTIME=11:30", "change"},
       "ID=3\nSTARTTIME=11:30\n"},
      {"lines after change count once and are dropped",
       {"ID=3", "STARTTIME=10:00", "change", "ID=3", "STARTTIME=11:00"}, ""},
      {"change as the first line", {"change", "ID=3", "CHECK=on"}, ""},
      {"group lines are written as ID=%d", {"id=003", "check=ON", "change"}, "ID=3\ncheck=ON\n"},
      {"settings stay in their places", {"shadow=on", "leftspace=on", "ID=3", "CHECK=on", "SHADOW=off", "change"},
       "leftspace=on\nID=3\nCHECK=on\nSHADOW=off\n"},
      {"ID= lines without keys disappear; an unknown id stays with its keys",
       {"ID=3", "ID=99", "CHECK=on", "ID=4", "ACCEL=F3", "change"}, "ID=99\nCHECK=on\nID=4\nACCEL=F3\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(state_after(crlf_lines(c.lines)), crlf(c.after)) << c.what;
}

TEST(WriteBack, KeepsEveryLineItDoesNotTakeInItsPlace) {
  using namespace std::literals;
  struct Case {
    const char* what;
    // The views carry their own length, so the cases with a NUL inside keep the bytes behind it; a
    // plain literal would be cut there.
    std::initializer_list<std::string_view> lines;
    std::string after;
  } cases[] = {
      {"comments and blank lines, byte for byte", {"# timers", "", "  ", "ID=3", "STARTTIME=10:00", "change"},
       "# timers\n\n  \nID=3\nSTARTTIME=10:00\n"},
      {"a key line before any ID= line", {"CHECK=on", "ID=3", "CHECK=on", "change"}, "CHECK=on\nID=3\nCHECK=on\n"},
      {"unknown text under an item stays with that item", {"ID=3", "note", "STARTTIME=10:00", "change"},
       "ID=3\nnote\nID=3\nSTARTTIME=10:00\n"},
      {"and keeps its group when the key beside it is superseded",
       {"ID=3", "STARTTIME=10:00", "note", "ID=3", "STARTTIME=11:00", "change"},
       "ID=3\nnote\nID=3\nSTARTTIME=11:00\n"},
      {"an ID= line of no item, with its keys, as it stands", {"  id=77", "\tSTARTTIME=9:00", "ACCEL=F2", "change"},
       "  id=77\n\tSTARTTIME=9:00\nACCEL=F2\n"},
      {"a key line the reader refuses is dropped", {"ID=3", "ACCEL=FF", "change"}, ""},
      {"lines beginning xxx are no superseded lines", {"xxxRTTIME=1:00", "ID=3", "xxx", "change"},
       "xxxRTTIME=1:00\nID=3\nxxx\n"},
      {"the bytes after a NUL", {"info=a\0b.txt"sv, "ID=3", "CHECK=on\0x"sv, "junk\0y"sv, "change"},
       "info=a\0b.txt\nID=3\nCHECK=on\0x\njunk\0y\n"s},
      {"a superseded line goes with the bytes after its NUL", {"info=a\0old"sv, "info=b", "change"}, "info=b\n"},
      {"nothing from the change line on", {"# a", "change", "# b", "ID=3", "note"}, "# a\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(state_after(crlf_lines(c.lines)), crlf(c.after)) << c.what;
  // What is kept takes effect as before: the check mark of the NUL case.
  platform::MemoryPlatform p;
  karvel::Launcher k(p);
  // The definition is read first so that item 3 exists when the state file's ID=3 line refers to
  // it.
  karvel::read_menu_file(k, write_temp_file("m.bat", menu_with_item_3()), karvel::kMenuDefinition);
  karvel::read_menu_file(k, write_temp_file("s.txt", "ID=3\nCHECK=on\0x\ninfo=a\0b.txt\n"s), karvel::kTimerState);
  EXPECT_EQ(k.table.items[0].check_mode, 1);
  EXPECT_EQ(k.settings.info, "a");
}

// The reader takes a long line in pieces; what the rewrite keeps goes back
// whole, whatever its length.
TEST(WriteBack, KeptLinesOfAnyLengthGoBackWhole) {
  // The lengths are taken from the reader's own limit, so the cases stay on its boundary if that
  // limit changes.
  const size_t piece = karvel::FileLines::kMaxPiece;
  std::string shift_jis;
  while (shift_jis.size() < 200000) shift_jis += sjis("予定表");
  // The NUL stands at offset piece + 3, inside the second piece, and the text runs on into a
  // third: 2 * piece + 4 bytes in all.
  const std::string with_nul = std::string(piece + 3, 'n') + std::string(1, '\0') + std::string(piece, 'z');
  struct Case {
    const char* what;
    std::string line;
  } cases[] = {
      {"a comment of 70,004 bytes", "#" + std::string(70003, 'c')},
      {"a line of exactly one piece", std::string(piece, 'p')},
      {"one byte past a piece", std::string(piece + 1, 'q')},
      {"a line of 1 MB", std::string(1 << 20, 'm')},
      {"200 KB of Shift-JIS, cut inside its characters", shift_jis},
      {"a NUL in its second piece", with_nul},
  };
  // Compared whole, shown by their sizes: a failure of a megabyte's text is no help.
  auto same = [](const std::string& got, const std::string& want) {
    // An AssertionResult carries its own message, so EXPECT_TRUE can report the two sizes in place
    // of the texts.
    return ::testing::AssertionResult(got == want) << got.size() << " bytes for " << want.size();
  };
  for (const auto& c : cases) {
    // The superseded STARTTIME shows that the file really was rewritten and not just left alone.
    // These texts use bare LF, so the result is compared without crlf().
    const std::string state = c.line + "\nID=3\nSTARTTIME=10:00\nSTARTTIME=11:00\nchange\n";
    EXPECT_TRUE(same(state_after(state), c.line + "\nID=3\nSTARTTIME=11:00\n")) << c.what;
    // The long line belongs to item 3 here, which keeps the ID=3 line although no key follows it.
    const std::string under_item = "ID=3\n" + c.line + "\nchange\n";
    EXPECT_TRUE(same(state_after(under_item), "ID=3\n" + c.line + "\n")) << c.what << ", under an item";
  }
  // The menu file's own change line asks for the whole file.
  const std::string asks = crlf_lines({":KARVEL_INI", "change", "{ 0}", "[a]", "ID=3", ":END_KARVEL_INI"});
  // Three full pieces and 7 bytes with no line end; the rewrite is expected to add one.
  const std::string last = std::string(3 * piece + 7, 'e');
  EXPECT_TRUE(same(state_after("ID=3\nSTARTTIME=10:00\nSTARTTIME=11:00\n" + last, asks), "ID=3\nSTARTTIME=11:00\n" + last + "\n"))
      << "the last line of a file without a line end";
}

TEST(WriteBack, AMenuDefinitionFileIsNeverRewrittenAsTheStateFile) {
  const std::string menu = crlf_lines({"@echo off", ":KARVEL_INI", "{ 0}", "[a]", "ID=3", ":END_KARVEL_INI", "rem x"});
  const std::string dir = temp_dir();
  struct Case {
    const char* what;
    std::string menu_bytes, state_bytes;  // state_bytes empty: the menu file itself
    // A hard link gives the same file a second path, so comparing the two names would not reveal
    // it.
    bool hard_link = false;
  } cases[] = {
      {"the same path", menu + "change\r\n", ""},
      {"a second name of the same file", menu + "change\r\n", "", true},
      {"a state file that holds the start marker", crlf_lines({":KARVEL_INI", "change", "{ 0}", "[a]", "ID=3", ":END_KARVEL_INI"}),
       crlf_lines({"ID=3", "CHECK=on", ":karvel_ini", "change"})},
  };
  for (const auto& c : cases) {
    const std::string menu_path = write_temp_file("self.bat", c.menu_bytes);
    std::string state_path = menu_path;
    if (c.hard_link) {
      state_path = dir + "self-link.bat";
      // A link left by an earlier run must go first, because create_hard_link throws if the name
      // exists.
      std::filesystem::remove(state_path);
      std::filesystem::create_hard_link(menu_path, state_path);
    } else if (!c.state_bytes.empty()) {
      state_path = write_temp_file("marker-state.txt", c.state_bytes);
    }
    const std::string before = read_file_bytes(state_path);
    platform::MemoryPlatform p{80, 25};
    p.type_later(kEsc);
    const char* argv[] = {"karvel", menu_path.c_str(), state_path.c_str()};
    EXPECT_EQ(karvel::run_karvel(3, argv, p), 0) << c.what << ": the menu goes on";
    EXPECT_EQ(read_file_bytes(state_path), before) << c.what;
    // The whole output is compared, so the refusal has to be printed exactly once and with nothing
    // else.
    EXPECT_EQ(p.out.bytes, sjis("タイマー状態ファイルがメニュー定義ファイルなので、書き換えません。\n")) << c.what;
  }
}

TEST(WriteBack, WithoutChangeTheFileStaysByteForByte) {
  std::string state = crlf_lines({"ID=3", "STARTTIME=10:00", "ID=3", "STARTTIME=11:00", "shadow=on"});
  // Even the superseded 10:00 line stays, since dropping it is part of the rewrite.
  EXPECT_EQ(state_after(state), state);
  // A change line in the menu definition rewrites the state file in every run.
  std::string menu = crlf_lines({":KARVEL_INI", "change", "{ 0}", "[a]", "ID=3", ":END_KARVEL_INI"});
  EXPECT_EQ(state_after(state, menu), crlf("ID=3\nSTARTTIME=11:00\nshadow=on\n"));
}

TEST(WriteBack, AMissingStateFileIsNeverCreated) {
  std::string path = temp_dir() + "absent.txt";
  Session s;
  s.run(crlf_lines({":KARVEL_INI", "change", "{ 0}", "[a]", "ID=3", ":END_KARVEL_INI"}), kEsc, path);
  EXPECT_EQ(s.code, 0);
  EXPECT_FALSE(std::filesystem::exists(path));
}

namespace {

// Takes 4 bytes of a larger request and fails once 4 or fewer are left. A caller that carries on
// after short writes with 23 bytes gets 20 of them out before the failure, so the error comes with
// the new file partly written.
long failing_write(int, const void*, size_t size) { return size > 4 ? 4 : -1; }

// Reads both files into a fresh launcher and writes back with the writer.
bool write_back_with(const std::string& state_path, platform::WriteFunction writer) {
  platform::MemoryPlatform p;
  karvel::Launcher k(p);
  karvel::read_menu_file(k, write_temp_file("m.bat", menu_with_item_3()), karvel::kMenuDefinition);
  karvel::read_menu_file(k, state_path, karvel::kTimerState);
  // A null writer selects the normal write; the tests that expect success pass it.
  k.state_file_write = writer;
  return karvel::write_back_state_file(k, state_path);
}

size_t files_in(const std::string& dir) {
  size_t n = 0;
  for (auto& e : std::filesystem::directory_iterator(dir)) n += e.is_regular_file() ? 1 : 0;
  return n;
}

}  // namespace

TEST(WriteBack, AFailedWriteLeavesTheOriginalIntact) {
  std::string state = crlf_lines({"ID=3", "STARTTIME=10:00", "ID=3", "STARTTIME=11:00", "change"});
  std::string dir = temp_dir();
  std::string path = write_temp_file("state.txt", state);
  // Written before the count because write_back_with creates this file too; otherwise it would
  // look like a leftover temporary file.
  write_temp_file("m.bat", menu_with_item_3());
  size_t before = files_in(dir);
  EXPECT_FALSE(write_back_with(path, failing_write));
  EXPECT_EQ(read_file_bytes(path), state);
  EXPECT_EQ(files_in(dir), before) << "the temporary file is removed";
  // The same file is then rewritten normally, so the failure has left it usable.
  EXPECT_TRUE(write_back_with(path, nullptr));
  EXPECT_EQ(read_file_bytes(path), crlf("ID=3\nSTARTTIME=11:00\n"));
}

TEST(WriteBack, KeepsModeLinksAndTargets) {
  std::string state = crlf_lines({"ID=3", "CHECK=on", "change"});
  std::string dir = temp_dir();
  std::string target = write_temp_file("real.txt", state);
  ::chmod(target.c_str(), 0640);
  std::string link = dir + "link.txt";
  std::filesystem::remove(link);
  std::filesystem::create_symlink(target, link);
  // The rewrite goes through the link: the link must remain one and the new text must land in its
  // target.
  EXPECT_TRUE(write_back_with(link, nullptr));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(read_file_bytes(target), crlf("ID=3\nCHECK=on\n"));
  struct stat st {};
  ::stat(target.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  std::string hard = dir + "hard.txt";
  std::filesystem::remove(hard);
  // The first rewrite removed the change line, so the original state is put back before the second
  // one.
  write_temp_file("real.txt", state);
  std::filesystem::create_hard_link(target, hard);
  EXPECT_TRUE(write_back_with(hard, nullptr));
  // Written through one name and read through the other: putting a new file in place of hard.txt
  // alone would leave the old text here.
  EXPECT_EQ(read_file_bytes(target), crlf("ID=3\nCHECK=on\n")) << "both names still share the file";
}

TEST(WriteBack, AStoreThatWouldPassItsBoundIsDroppedAndTheFileStays) {
  // Comments the rewrite would keep, past the store's 16 MiB, then lines that
  // take effect and ask for the rewrite.
  std::string state;
  // Each line is 1004 bytes, 2 + 1000 + 2. Comments are used because the rewrite keeps them all,
  // so the store has to grow with the file.
  const std::string comment = "# " + std::string(1000, 'c') + "\r\n";
  while (state.size() < (size_t{17} << 20)) state += comment;
  state += crlf_lines({"ID=3", "CHECK=on", "shadow=on", "change"});
  const std::string path = write_temp_file("huge-state.txt", state);
  platform::MemoryPlatform p;
  karvel::Launcher k(p);
  // Both reads must succeed first, since the checks below index the item table and depend on the
  // state file having been read.
  ASSERT_EQ(karvel::read_menu_file(k, write_temp_file("m.bat", menu_with_item_3()), karvel::kMenuDefinition), 0);
  ASSERT_EQ(karvel::read_menu_file(k, path, karvel::kTimerState), 0);
  EXPECT_EQ(k.table.items[0].check_mode, 1) << "the lines still take effect";
  EXPECT_EQ(k.settings.shadow, 1);
  EXPECT_EQ(k.store.store_text, nullptr) << "the store is dropped";
  // With the store gone the call still returns 1, as after a successful write, so the result alone
  // does not tell whether the file was rewritten.
  EXPECT_EQ(karvel::write_back_state_file(k, path), 1);
  EXPECT_EQ(read_file_bytes(path), state) << "the file is not rewritten";
}

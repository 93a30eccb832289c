// What users switch on from the environment or with new menu lines: the
// result line and the log, colours of one's own, the default item, the
// countdown. Whole runs on the in-memory platform.
#include <gtest/gtest.h>

#include "launcher/core/countdown.h"
#include "launcher/core/menu_file.h"
#include "launcher/core/run.h"
#include "launcher/core/settings.h"
#include "launcher/core/user_environment.h"
#include "launcher/timers/item_keys.h"
#include "launcher/timers/schedule.h"
#include "launcher/timers/write_back.h"
#include "tests/launcher_fixture.h"
#include "tests/sjis_helper.h"

namespace {

// Special keys arrive as a zero byte and a scan code. The length 2 has to be given, since a string
// built from the bare literal would end at the zero and be empty.
const std::string kDown("\0P", 2), kF2("\0<", 2), kEsc = "\x1b", kEnter = "\r";

// Builds a menu file with settings ahead of menu 0 and extra_items at the end of menu 0, right
// after Exit. An extra line without a caption of its own, such as DEFAULT=on, therefore belongs to
// Exit, and an extra "{ 1}" puts the items after it into the submenu.
std::string menu_file(std::initializer_list<std::string_view> settings,
                      std::initializer_list<std::string_view> extra_items = {}) {
  std::string s = ":KARVEL_INI\r\n";
  for (auto l : settings) s += std::string(l) + "\r\n";
  s += crlf_lines({"{ 0}", "[&File]", "SUB=1", "[&Edit]", "ID=5", "ACCEL=F2", "[---]", "[E&xit]", "ID=300"});
  for (auto l : extra_items) s += std::string(l) + "\r\n";
  return s + crlf_lines({"{ 1}", "[&Copy]", "ID=3", "[&Move]", "ID=4", ":END_KARVEL_INI"});
}

// One whole run of the launcher. Set env and the platform's fields first, then call go once, which
// queues the keys before the run starts and leaves the exit code in code. The clock starts at a
// fixed time so that log lines can be compared whole.
struct UserRun {
  platform::MemoryPlatform p{80, 25};
  karvel::UserEnvironment env;
  int code = -1;
  UserRun() {
    p.clock = {2026, 3, 9, 10, 0, 0, 0};
    // Indexing creates an empty entry, which makes descriptor 3 count as open; 9 has none and is
    // refused in a test below.
    p.descriptors[3];
  }
  UserRun& go(const std::string& menu, const std::string& keys, const std::string& state_path = "") {
    std::string path = write_temp_file("menu.bat", menu);
    p.type_later(keys);
    std::vector<const char*> argv{"karvel", path.c_str()};
    if (!state_path.empty()) argv.push_back(state_path.c_str());
    code = karvel::run_karvel(static_cast<int>(argv.size()), argv.data(), p, nullptr, env);
    return *this;
  }
};

}  // namespace

// --- The result line and the log ---

TEST(ResultBesideTheExitCode, OneLineOnAChoiceWithHowAndTheCaption) {
  // The line holds the ID, how the item was chosen and the caption without its & marker. The bar
  // stands on no item at first, so the first Down takes File and the second Edit; fm opens the
  // File submenu and picks from it.
  struct Case {
    const char* what;
    std::string keys;
    std::string line;  // on descriptor 3; empty for none
  } cases[] = {
      {"Enter", kDown + kDown + kEnter, "5 key Edit\n"},
      {"a hotkey, the ID whole", "x", "300 hotkey Exit\n"},
      {"an accelerator", kF2, "5 accelerator Edit\n"},
      {"through a submenu", "fm", "4 hotkey Move\n"},
      {"Escape quits: nothing", kEsc, ""},
  };
  for (const auto& c : cases) {
    UserRun r;
    r.env.result_fd = "3";
    r.go(menu_file({}), c.keys);
    EXPECT_EQ(r.p.descriptors[3], c.line) << c.what;
  }
}

TEST(ResultBesideTheExitCode, MouseAndTimer) {
  UserRun mouse;
  mouse.env.result_fd = "3";
  mouse.p.click_later(4, 3);  // the Edit line
  mouse.go(menu_file({}), "");
  EXPECT_EQ(mouse.p.descriptors[3], "5 mouse Edit\n");
  UserRun timer;
  timer.env.result_fd = "3";
  timer.go(menu_file({}, {"[&Backup]", "ID=7", "AFTER=1"}), "");
  EXPECT_EQ(timer.code, 7);
  EXPECT_EQ(timer.p.descriptors[3], "7 timer Backup\n");
}

// A start time whose minute the clock passed while nobody could look (a
// machine that woke late, a process stopped, a clock set forward) comes at
// the first look after, named timer-late; a clock set back passes over
// nothing and the start time comes in its own minute.
TEST(ResultBesideTheExitCode, AStartTimeThatThePassingClockSkippedComesLate) {
  // The jumps are seconds added to the clock. An hour from 10:00 lands at 11:00, past 10:05, so
  // the item is late. Two days bring the clock back to the same time of day, so comparing times of
  // day alone would miss the start. Minus 900 goes from 10:00 to 9:45, and 9:55 then comes in its
  // own minute and is not late.
  struct Case {
    const char* what;
    int hour, minute;        // when the run starts
    const char* start_time;  // the item's
    std::vector<int> jumps;  // the clock's, one at each idle wait
    bool plain;
    std::string line;        // the result and the log's tail
  } cases[] = {
      {"in its own minute", 10, 0, "STARTTIME=10:05", {}, false, "7 timer Backup\n"},
      {"a sleep of an hour over it", 10, 0, "STARTTIME=10:05", {3600}, false, "7 timer-late Backup\n"},
      {"stopped from 10:04:59 to 10:06", 10, 0, "STARTTIME=10:05", {298, 61}, false, "7 timer-late Backup\n"},
      {"a sleep past midnight", 23, 58, "STARTTIME=0:00", {600}, false, "7 timer-late Backup\n"},
      {"a sleep of two days", 10, 0, "STARTTIME=10:05", {2 * 86400}, false, "7 timer-late Backup\n"},
      {"the clock set back over it", 10, 0, "STARTTIME=9:55", {-900}, false, "7 timer Backup\n"},
      {"the plain mode, a sleep over it", 10, 0, "STARTTIME=10:05", {3600}, true, "7 timer-late Backup\n"},
  };
  for (const auto& c : cases) {
    UserRun r;
    r.p.clock.hour = c.hour;
    r.p.clock.minute = c.minute;
    r.p.clock_jumps.assign(c.jumps.begin(), c.jumps.end());
    r.p.input_stays_open = true;
    r.env.plain = c.plain;
    r.env.result_fd = "3";
    r.env.log_path = "karvel.log";
    r.go(menu_file({}, {"[&Backup]", "ID=7", c.start_time}), "");
    EXPECT_EQ(r.code, 7) << c.what;
    EXPECT_EQ(r.p.descriptors[3], c.line) << c.what;
    const std::string& log = r.p.files["karvel.log"];
    // The timestamp differs from case to case, so only the tail is compared; the space in front
    // makes sure that the whole ID is matched.
    EXPECT_TRUE(log.ends_with(" " + c.line)) << c.what << ": " << log;
  }
}

TEST(ResultBesideTheExitCode, CaptionInTheMenuFilesOwnEncoding) {
  UserRun r;
  r.env.result_fd = "3";
  // The caption comes out in the bytes of the menu file: UTF-8 here, CP932 for the converted copy
  // of the same menu below.
  r.go(":KARVEL_INI\n{ 0}\n[&Aバックアップ]\nID=2\n:END_KARVEL_INI\n", "a");  // a UTF-8 menu file
  EXPECT_EQ(r.p.descriptors[3], "2 hotkey Aバックアップ\n");
  UserRun s;
  s.env.result_fd = "3";
  s.go(sjis(":KARVEL_INI\n{ 0}\n[&Aバックアップ]\nID=2\n:END_KARVEL_INI\n"), "a");
  EXPECT_EQ(s.p.descriptors[3], sjis("2 hotkey Aバックアップ\n"));
}

TEST(ResultBesideTheExitCode, LogLinePerRunAndAFailedWriteChangesNothing) {
  struct Case {
    const char* what;
    std::string keys;
    std::string line;
  } cases[] = {
      {"a choice", "x", "2026-03-09 10:00:00 300 hotkey Exit\n"},
      {"a quit", kEsc, "2026-03-09 10:00:00 0 quit\n"},
  };
  for (const auto& c : cases) {
    UserRun r;
    r.env.log_path = "/var/log/karvel.log";
    r.go(menu_file({}), c.keys);
    EXPECT_EQ(r.p.files["/var/log/karvel.log"], c.line) << c.what;
  }
  UserRun failing;
  failing.env.log_path = "/full/karvel.log";
  failing.env.result_fd = "3";
  // Both the result line and the log fail here, yet the exit code must still be that of the chosen
  // item.
  failing.p.writes_fail = true;
  failing.go(menu_file({}), "x");
  EXPECT_EQ(failing.code, 300);
  UserRun error;
  error.env.log_path = "/l";
  error.go(":KARVEL_INI\n{ 0}\n", "");
  EXPECT_EQ(error.code, 255);
  EXPECT_EQ(error.p.files["/l"], "2026-03-09 10:00:00 255 error\n");
}

TEST(ResultBesideTheExitCode, MalformedOrClosedDescriptorIs255BeforeTheMenu) {
  // Two kinds of refusal with different messages: x3 and -1 are not descriptor numbers at all,
  // while 9 is well formed but not open. The x typed ahead would choose Exit with 300, so a 255
  // shows that the menu never ran.
  struct Case {
    const char* value;
    std::string message;
  } cases[] = {
      {"x3", "KARVEL_RESULT_FD=x3" + sjis(" の記述エラーだよん。\n")},
      {"-1", "KARVEL_RESULT_FD=-1" + sjis(" の記述エラーだよん。\n")},
      {"9", "KARVEL_RESULT_FD=9" + sjis(" の記述子が書き込み用に開いていません。\n")},
  };
  for (const auto& c : cases) {
    UserRun r;
    r.env.result_fd = c.value;
    r.go(menu_file({}), "x");
    EXPECT_EQ(r.code, 255) << c.value;
    EXPECT_EQ(r.p.out.bytes, c.message);
    EXPECT_EQ(r.p.row_text(1), "") << "nothing is drawn";
  }
}

// --- Colours of one's own ---

TEST(UserColors, OverrideBothFilesAndHighContrast) {
  // The three numbers are the attributes expected afterwards, where 0x70 and 0x07 are the defaults
  // for cursor and wall. A refused value changes nothing, not even by its good parts: "normal=1f,"
  // fails at the trailing comma and normal keeps 0x17. A colour is one or two hex digits, with or
  // without 0x.
  struct Case {
    const char* colors;
    bool ok;
    int16_t normal, cursor, wall;
  } cases[] = {
      {"normal=1f,cursor=4e", true, 0x1f, 0x4e, 0x07},
      {"wall=08", true, 0x17, 0x70, 0x08},
      {"attr_cursor=4E", true, 0x17, 0x4e, 0x07},
      {"high-contrast", true, 0x0f, 0x30, 0x07},
      {"normal=1ff", false, 0x17, 0x70, 0x07},
      {"colour=1f", false, 0x17, 0x70, 0x07},
      {"normal=1f,", false, 0x17, 0x70, 0x07},
      {"normal=", false, 0x17, 0x70, 0x07},
      {"normal=zz", false, 0x17, 0x70, 0x07},
      {"normal=0x1f,wall=0X8", true, 0x1f, 0x70, 0x08},  // as the attr_ settings take them
      {"normal=0x", false, 0x17, 0x70, 0x07},
      {"normal=0x1ff", false, 0x17, 0x70, 0x07},
  };
  for (const auto& c : cases) {
    karvel::Settings s;
    s.attr_normal = 0x17;
    EXPECT_EQ(karvel::parse_user_colors(c.colors, s), c.ok) << c.colors;
    EXPECT_EQ(s.attr_normal, c.normal) << c.colors;
    EXPECT_EQ(s.attr_cursor, c.cursor) << c.colors;
    EXPECT_EQ(s.attr_wall, c.wall) << c.colors;
  }
  UserRun r;
  r.env.colors = "normal=1f";
  // The menu file asks for 4e, so the colour of a drawn cell tells which source won.
  r.go(menu_file({"attr_normal=4e"}), kEsc);
  EXPECT_EQ(r.p.attr_row(1, 0, 1), "1f") << "over the menu file's setting";
  UserRun no_color;
  no_color.env.colors = "normal=1f";
  no_color.env.no_color = true;
  no_color.go(menu_file({"attr_normal=4e"}), kEsc);
  EXPECT_EQ(no_color.p.attr_row(1, 0, 1), "4e") << "NO_COLOR wins";
  UserRun bad;
  bad.env.colors = "normal=1g";
  bad.go(menu_file({}), kEsc);
  EXPECT_EQ(bad.code, 255);
  EXPECT_EQ(bad.p.out.bytes, "KARVEL_COLORS=normal=1g" + sjis(" の記述エラーだよん。\n"));
}

// --- The default item ---

TEST(DefaultItem, HighlightedWhenItsMenuOpensOnly) {
  // Enter with no item highlighted does nothing, so the cases ending in x reach Exit, 300, only if
  // no default took the Enter. After a close, Enter has to open File again for c to choose Copy,
  // 3; a bar back on the default would have ended the run with 8.
  struct Case {
    const char* what;
    std::string menu;
    std::string keys;
    int code;
  } cases[] = {
      {"Enter at once takes the default", menu_file({}, {"[&Last]", "ID=8", "DEFAULT=on"}), kEnter, 8},
      {"the last one set wins", menu_file({}, {"[&Nine]", "ID=9", "DEFAULT=on", "[&Last]", "ID=8", "DEFAULT=on"}),
       kEnter, 8},
      {"any other value clears it", menu_file({}, {"[&Nine]", "ID=9", "DEFAULT=on", "DEFAULT=off"}), kEnter + "x",
       300},
      {"never on an item with id 0", menu_file({}, {"[---]", "DEFAULT=on"}), kEnter + "x", 300},
      {"a submenu's, when it opens", menu_file({}, {"{ 1}", "[&Zeta]", "ID=11", "DEFAULT=on"}), "f" + kEnter, 11},
      {"after a close the bar is on the opener, not the default",
       menu_file({}, {"[&Last]", "ID=8", "DEFAULT=on"}), "f" + kEsc + kEnter + "c", 3},
      {"not after a declined exit prompt", menu_file({"exitprompt=on"}, {"[&Last]", "ID=8", "DEFAULT=on"}),
       kEsc + "n" + kEnter + "x", 300},
  };
  for (const auto& c : cases) {
    UserRun r;
    r.go(c.menu, c.keys);
    EXPECT_EQ(r.code, c.code) << c.what;
  }
}

TEST(DefaultItem, StateFileCancelsAndTheRewriteKeepsIt) {
  // The state file is read on top of the menu file, and its last DEFAULT=on decides what Enter
  // takes. The rewrite drops the change line but has to keep the DEFAULT lines, or the next run
  // would lose the choice.
  std::string state = write_temp_file("default.state", "ID=5\nDEFAULT=off\nID=300\nDEFAULT=on\nchange\n");
  UserRun r;
  r.go(menu_file({}, {"DEFAULT=on"}), kEnter, state);
  EXPECT_EQ(r.code, 300);
  EXPECT_EQ(read_file_bytes(state), "ID=5\nDEFAULT=off\nID=300\nDEFAULT=on\n");
}

// --- The countdown ---

TEST(Countdown, SettingReadsSecondsInRange) {
  // The setting starts at 20, so a refused value shows as 20. The range is 1 to 3600, and a
  // refused line still counts as a setting line that was taken.
  struct Case {
    const char* line;
    int16_t value;
  } cases[] = {{"countdown=30", 30}, {"Countdown=3600", 3600}, {"countdown=0", 20},
               {"countdown=3601", 20}, {"countdown=x", 20},  {"countdown= 5", 5}};
  for (const auto& c : cases) {
    LauncherAt at;
    at.k.settings.countdown = 20;
    EXPECT_EQ(karvel::parse_setting_line(at.k, c.line, 0), karvel::kSettingTaken) << c.line;
    EXPECT_EQ(at.k.settings.countdown, c.value) << c.line;
  }
}

TEST(Countdown, ShowsSecondsLeftAndAKeyGivesTheStartTimeUp) {
  LauncherAt at(9, 59);
  auto& k = at.k;
  k.settings.countdown = 30;
  // The clock reads 9:59, so 10:00 is next, 10:30 follows and 9:00 has passed for today. At
  // 9:59:20 the 40 seconds left exceed the countdown of 30; at 9:59:45 the 15 left are shown from
  // column 45 of the top row.
  karvel::offer_start_time(k, 10, 0, 4);
  karvel::offer_start_time(k, 10, 30, 6);
  karvel::offer_start_time(k, 9, 0, 8);  // tomorrow's
  at.p.clock.second = 20;
  karvel::show_countdown(k);
  EXPECT_EQ(at.p.row_text(0), "") << "40 seconds left: not yet";
  at.p.clock.second = 45;
  karvel::show_countdown(k);
  EXPECT_EQ(at.p.row_text(0).substr(45), "Next Timer 15s");
  karvel::cancel_countdown(k);
  EXPECT_EQ(next_start(k.schedule), "10:30 #6");
  EXPECT_EQ(at.p.row_text(0).substr(45), "Next Timer 10:30") << "the cells repainted, the new text written";
  ASSERT_EQ(at.p.alarms.size(), 1u);
  // Giving up 10:00 has to move the alarm as well, or it would still go off at the old time; the
  // minute is held as BCD, so 0x30 is minute 30.
  EXPECT_EQ(at.p.alarms[0].minute_bcd, 0x30);
  karvel::cancel_countdown(k);
  EXPECT_EQ(next_start(k.schedule), "10:30 #6") << "no countdown runs for 10:30 yet: nothing changes";
}

// The seconds left are those until the clock shows the start time, as it
// will show it: across a daylight-saving switch too.
TEST(Countdown, SecondsLeftAcrossADaylightSavingSwitch) {
  // switch_in is the number of seconds until the zone switches, switch_by how far the clock then
  // moves. From 2:59:40 with an hour back, 20 seconds lead to 2:00:00 and 600 more to 2:10, so
  // 620. For 3:00 the whole hour runs again, 20 + 3600 = 3620, which is over the countdown of
  // 3600, and nothing is shown.
  struct Case {
    const char* what;
    int hour, minute, second;
    int switch_in, switch_by;
    int start_hour, start_minute;
    std::string shown;
  } cases[] = {
      {"no switch", 1, 59, 40, 0, 0, 2, 0, "Next Timer 20s"},
      {"the clock jumps from 2:00 to 3:00", 1, 59, 40, 20, 3600, 3, 0, "Next Timer 20s"},
      {"a minute the jump skips comes as it jumps", 1, 59, 40, 20, 3600, 2, 30, "Next Timer 20s"},
      {"the clock goes back from 3:00 to 2:00", 2, 59, 40, 20, -3600, 2, 10, "Next Timer 620s"},
      {"after the hour that comes twice", 2, 59, 40, 20, -3600, 3, 0, ""},
  };
  for (const auto& c : cases) {
    LauncherAt at(c.hour, c.minute);
    at.p.clock.second = c.second;
    at.p.zone_switch_in = c.switch_in;
    at.p.zone_switch_by = c.switch_by;
    at.k.settings.countdown = 3600;
    karvel::offer_start_time(at.k, c.start_hour, c.start_minute, 4);
    karvel::show_countdown(at.k);
    const std::string top = at.p.row_text(0);
    // substr throws when its start lies past the end, and the row is shorter than 45 when no
    // countdown was written.
    EXPECT_EQ(top.size() > 45 ? top.substr(45) : "", c.shown) << c.what;
  }
}

TEST(Countdown, WhenNoneIsLeftTheTextGoes) {
  LauncherAt at(9, 59, 80, 25);
  auto& k = at.k;
  k.settings.countdown = 60;
  karvel::offer_start_time(k, 10, 0, 4);
  at.p.clock.second = 50;
  karvel::show_countdown(k);
  karvel::cancel_countdown(k);
  EXPECT_EQ(next_start(k.schedule), "none");
  EXPECT_EQ(at.p.row_text(0), "") << "repainted with the wallpaper's four spaces";
  EXPECT_TRUE(at.p.alarms.empty());
}

TEST(Countdown, TheCurrentMinuteIsNeverTheNextOne) {
  LauncherAt at(9, 59);
  auto& k = at.k;
  k.settings.countdown = 60;
  karvel::offer_start_time(k, 10, 0, 4);
  // 9:59 is already the current minute, so the schedule counts it for tomorrow. Moving to it when
  // 10:00 is given up would start item 6 at once, just after the user stopped a timer.
  karvel::offer_start_time(k, 9, 59, 6);  // tomorrow's, by the schedule's rule
  at.p.clock.second = 30;
  karvel::cancel_countdown(k);
  EXPECT_EQ(next_start(k.schedule), "none") << "9:59 would come due at once";
}

TEST(Countdown, TimeroffForgetsTheOfferedTimes) {
  LauncherAt at(9, 59);
  auto& k = at.k;
  k.settings.countdown = 60;
  karvel::offer_start_time(k, 10, 30, 6);
  // 10:30 was offered before timeroff and must not come back as the successor when 10:00 is given
  // up.
  EXPECT_EQ(karvel::parse_setting_line(k, "timeroff", 0), karvel::kSettingTaken);
  karvel::offer_start_time(k, 10, 0, 4);
  at.p.clock.second = 30;
  karvel::cancel_countdown(k);
  EXPECT_EQ(next_start(k.schedule), "none");
}

TEST(Countdown, GivenUpItFindsTheStateFilesStartTimesThatStand) {
  // 10:00 is superseded by 10:20 before the change line; 10:40 comes after it.
  LauncherAt at(9, 59);
  auto& k = at.k;
  const std::string menu = write_temp_file("countdown.menu", menu_file({"countdown=60"}));
  const std::string state = write_temp_file(
      "countdown.state", "ID=5\r\nSTARTTIME=10:00\r\nID=5\r\nSTARTTIME=10:20\r\nchange\r\nID=3\r\nSTARTTIME=10:40\r\n");
  ASSERT_EQ(karvel::read_menu_file(k, menu, karvel::kMenuDefinition), karvel::kReadOk);
  ASSERT_EQ(karvel::read_menu_file(k, state, karvel::kTimerState), karvel::kReadOk);
  EXPECT_EQ(next_start(k.schedule), "10:20 #5");
  // The clock moves on only after both files are read, when all their start times still lay ahead.
  // At 10:19:30, 10:20 is 30 seconds off, within the countdown of 60, so there is something to
  // give up.
  at.p.clock.hour = 10;
  at.p.clock.minute = 19;
  at.p.clock.second = 30;
  karvel::cancel_countdown(k);
  EXPECT_EQ(next_start(k.schedule), "10:40 #3") << "not the superseded 10:00, and the line after change counts";
}

// --- The variables as a program's entry reads them ----------------------

namespace {

// The variables of one case; a plain table, since the lookup is a function.
const std::vector<std::pair<std::string, std::string>>* g_variables = nullptr;

// An empty value is returned as set and only a missing name as nullopt, which the cases below tell
// apart. g_variables must point to a table before the call.
std::optional<std::string> variable_of_case(const char* name) {
  for (const auto& [n, v] : *g_variables)
    if (n == name) return v;
  return std::nullopt;
}

}  // namespace

TEST(UserEnvironment, EachVariableReadAsSetOrUnset) {
  // ACCESSIBLE and NO_COLOR count when they are not empty, KARVEL_PLAIN with 1 but not with yes.
  // For the other four, {} expects an unset variable and "" one that is set but empty, so that an
  // empty value is not mistaken for a missing one.
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> variables;
    bool plain, no_color;
    std::optional<std::string> result_fd, log_path, colors, cursor;
  } cases[] = {
      {"nothing set", {}, false, false, {}, {}, {}, {}},
      {"ACCESSIBLE set", {{"ACCESSIBLE", "1"}}, true, false, {}, {}, {}, {}},
      {"ACCESSIBLE empty", {{"ACCESSIBLE", ""}}, false, false, {}, {}, {}, {}},
      {"KARVEL_PLAIN=1", {{"KARVEL_PLAIN", "1"}}, true, false, {}, {}, {}, {}},
      {"KARVEL_PLAIN=yes", {{"KARVEL_PLAIN", "yes"}}, false, false, {}, {}, {}, {}},
      {"NO_COLOR empty", {{"NO_COLOR", ""}}, false, false, {}, {}, {}, {}},
      {"NO_COLOR set", {{"NO_COLOR", "x"}}, false, true, {}, {}, {}, {}},
      {"empty values kept as set",
       {{"KARVEL_RESULT_FD", ""}, {"KARVEL_LOG", ""}, {"KARVEL_COLORS", ""}, {"KARVEL_CURSOR", ""}},
       false, false, "", "", "", ""},
      {"values as given",
       {{"KARVEL_RESULT_FD", "3"}, {"KARVEL_LOG", "/tmp/k.log"}, {"KARVEL_COLORS", "high-contrast"},
        {"KARVEL_CURSOR", "bar"}},
       false, false, "3", "/tmp/k.log", "high-contrast", "bar"},
  };
  for (const auto& c : cases) {
    g_variables = &c.variables;
    const karvel::UserEnvironment env = karvel::read_user_environment(variable_of_case);
    EXPECT_EQ(env.plain, c.plain) << c.what;
    EXPECT_EQ(env.no_color, c.no_color) << c.what;
    EXPECT_EQ(env.result_fd, c.result_fd) << c.what;
    EXPECT_EQ(env.log_path, c.log_path) << c.what;
    EXPECT_EQ(env.colors, c.colors) << c.what;
    EXPECT_EQ(env.cursor, c.cursor) << c.what;
  }
  // The table belongs to cases, which ends with this test, so the pointer must not outlive it.
  g_variables = nullptr;
}

// The plain mode: the menu as numbered lines, answered by lines.
#include <gtest/gtest.h>

#include "launcher/core/run.h"
#include "platform/memory/memory_platform.h"
#include "tests/sjis_helper.h"

namespace {

std::string menu_file(std::initializer_list<std::string_view> settings) {
  std::string s = ":KARVEL_INI\r\n";
  for (auto l : settings) s += std::string(l) + "\r\n";
  return s + crlf_lines({"{ 0}", "[&File]", "SUB=1", "[&Edit]", "ID=5", "CHECK=on", "[---]", "[E&xit]", "ID=300",
                         "{ 1}", "[&Copy]", "ID=3", "[Move]", "ID=4", ":END_KARVEL_INI"});
}

// In a Japanese locale; PlainMode.InEveryOtherLocaleItSpeaksEnglish the rest.
struct PlainRun {
  platform::MemoryPlatform p{80, 25};
  int code = -1;
  bool japanese = true;
  PlainRun() { p.clock = {2026, 3, 9, 10, 0, 0, 0}; }
  // Queues the answers, writes the menu to a file and runs the launcher once from start to end.
  // Answers are appended to what p already holds, so each run takes a fresh PlainRun. Set japanese
  // before the call, since it is copied into env here. argv holds pointers into path and state,
  // which both outlive the run.
  PlainRun& go(const std::string& menu, std::initializer_list<std::string> answers, const std::string& state = "") {
    for (const auto& a : answers) p.input_lines.push_back(a);
    std::string path = write_temp_file("plain.bat", menu);
    std::vector<const char*> argv{"karvel", path.c_str()};
    if (!state.empty()) argv.push_back(state.c_str());
    karvel::UserEnvironment env;
    env.plain = true;
    env.japanese = japanese;
    env.result_fd = "3";
    // result_fd names descriptor 3, so it is touched here ahead of the run; the tests read the
    // result record from it.
    p.descriptors[3];
    code = karvel::run_karvel(static_cast<int>(argv.size()), argv.data(), p, nullptr, env);
    return *this;
  }
  std::string transcript() const { return utf8(p.out.bytes); }
};

const std::string kTop =
    "1. File (F)（サブメニュー）\n"
    "2. Edit (E)（チェック）\n"
    "----\n"
    "3. Exit (X)\n";
const std::string kPrompt = "番号かホットキーを入力してください（Enterだけで終了）：";

}  // namespace

TEST(PlainMode, TheMenuAsLinesAndTheAnswersThatDecide) {
  struct Case {
    const char* what;
    std::initializer_list<std::string> answers;
    int code;
  } cases[] = {
      {"a number is a line, separators not counted", {"3"}, 300},
      {"a hotkey, in either case", {"e"}, 5},
      {"a hotkey before a number", {"X"}, 300},
      {"a submenu, then its line", {"1", "2"}, 4},
      {"a submenu's hotkey", {"f", "c"}, 3},
      {"0 goes back", {"1", "0", "2"}, 5},
      {"blanks around the answer", {"  2 \t"}, 5},
      {"an unknown answer asks again", {"9", "zz", "2"}, 5},
      {"an empty answer quits", {""}, 0},
      {"Escape quits, also in a submenu", {"1", "\x1b"}, 0},
      {"input that ends without a choice", {"9"}, 255},
  };
  for (const auto& c : cases) {
    PlainRun r;
    r.go(menu_file({}), c.answers);
    EXPECT_EQ(r.code, c.code) << c.what;
    EXPECT_EQ(r.p.row_text(1), "") << "nothing drawn: " << c.what;
  }
}

TEST(PlainMode, Transcript) {
  PlainRun r;
  r.go(menu_file({}), {"1", "0", "x"});
  EXPECT_EQ(r.transcript(), kTop + kPrompt + "1\n== File ==\n1. Copy (C)\n2. Move\n0. 戻る\n" + kPrompt + "0\n" + kTop +
                                kPrompt + "x\n");
  // The record holds the ID, the way the item was chosen and the caption without its & mark.
  EXPECT_EQ(r.p.descriptors[3], "300 typed Exit\n");
  PlainRun ended;
  ended.go(menu_file({}), {});
  EXPECT_EQ(ended.code, 255);
  EXPECT_EQ(ended.transcript(), kTop + kPrompt + "\n入力が終わりました。項目は選ばれていません。\n");
  EXPECT_EQ(ended.p.descriptors[3], "");
}

TEST(PlainMode, InEveryOtherLocaleItSpeaksEnglish) {
  PlainRun r;
  r.japanese = false;
  // An unknown answer brings only the message and the prompt again, while 0 lists the top menu
  // anew.
  r.go(menu_file({}), {"1", "9", "0", ""});
  EXPECT_EQ(r.transcript(), "1. File (F) (submenu)\n2. Edit (E) (checked)\n----\n3. Exit (X)\n"
                            "Type a number or a hotkey (Enter alone quits): 1\n== File ==\n1. Copy (C)\n2. Move\n"
                            "0. Back\nType a number or a hotkey (Enter alone quits): 9\nNo such item.\n"
                            "Type a number or a hotkey (Enter alone quits): 0\n1. File (F) (submenu)\n2. Edit (E) (checked)\n"
                            "----\n3. Exit (X)\nType a number or a hotkey (Enter alone quits): \n");
  EXPECT_EQ(r.code, 0);
}

// A caption that names its hotkey itself gets it once.
TEST(PlainMode, AHotkeyTheCaptionShowsIsNotShownTwice) {
  PlainRun r;
  // The letter's case stays as the caption has it: (&n) shows as (n), while File gets a capital
  // (F) added.
  r.go(":KARVEL_INI\r\n" + crlf_lines({"{ 0}", "[メール(&M)]", "ID=1", "[ニュース(&n)]", "ID=2", "[&File]", "ID=3",
                                         ":END_KARVEL_INI"}),
       {"m"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.transcript().find("1. メール(M)\n2. ニュース(n)\n3. File (F)\n"), std::string::npos) << r.transcript();
}

TEST(PlainMode, TheInformationFilesLinesComeFirst) {
  std::string info = write_temp_file("plain.info", "Backup at 7:00\n\nお知らせ  \n");
  PlainRun r;
  r.go(menu_file({"info=" + info}), {"3"});
  // rfind from position 0 tests for a prefix. The empty line is kept, but blanks at a line's end
  // are dropped.
  EXPECT_EQ(r.transcript().rfind("Backup at 7:00\n\nお知らせ\n1. File (F)", 0), 0u) << r.transcript();
}

TEST(PlainMode, ExitPromptAsTheDesignRulesIt) {
  struct Case {
    std::initializer_list<std::string> answers;
    // In the last case the second empty answer does not confirm the exit, and the input then ends,
    // hence 255 rather than 0.
    int code;
  } cases[] = {{{"", "y"}, 0}, {{"", "Yes"}, 0}, {{"1", "", "n", "3"}, 300}, {{"", ""}, 255}};
  for (const auto& c : cases) {
    PlainRun r;
    r.go(menu_file({"exitprompt=on"}), c.answers);
    EXPECT_EQ(r.code, c.code);
  }
  PlainRun r;
  // The 2 tells the menus apart: Edit (5) in the top menu, Move (4) had the submenu stayed open.
  r.go(menu_file({"exitprompt=on"}), {"1", "", "n", "2"});
  EXPECT_EQ(r.code, 5) << "a declined prompt goes back to the top menu";
}

TEST(PlainMode, AStartTimeThatComesWhileWaiting) {
  PlainRun r;
  // Without this the empty queue would count as ended input and give 255. The clock starts at
  // 10:00 and AFTER=2 makes the item due at 10:02, well within the 600 seconds allowed.
  r.p.input_stays_open = true;
  r.p.idle_limit_seconds = 600;
  std::string menu = crlf_lines({":KARVEL_INI", "{ 0}", "[&Backup]", "ID=7", "AFTER=2", ":END_KARVEL_INI"});
  r.go(menu, {});
  EXPECT_EQ(r.code, 7);
  EXPECT_EQ(r.transcript(), "1. Backup (B)\nNext Timer 10:02\n" + kPrompt + "\nタイマーの時刻になりました：10:02 Backup\n");
  EXPECT_EQ(r.p.descriptors[3], "7 timer Backup\n");
  ASSERT_EQ(r.p.alarms.size(), 1u) << "the alarm as in the screen's run";
}

TEST(PlainMode, TheStateFileIsWrittenBackAsEver) {
  // Two records for ID 5 go in and one comes out, with the later CHECK value; the change line is
  // not written back.
  std::string state = write_temp_file("plain.state", "ID=5\nCHECK=off\nID=5\nCHECK=on\nchange\n");
  PlainRun r;
  r.go(menu_file({}), {"2"}, state);
  EXPECT_EQ(r.code, 5);
  EXPECT_EQ(read_file_bytes(state), "ID=5\nCHECK=on\n");
}

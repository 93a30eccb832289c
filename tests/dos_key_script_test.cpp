// The key script of the DOS screen tests: what its words mean, and the order
// in which the helper and the in-memory twin hand out keys, dumps and time.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "tests/dos/key_script.h"

namespace {

struct Parsed {
  ks_script s{};
  bool ok;
  explicit Parsed(const std::string& text) : ok(ks_parse(&s, text.data(), static_cast<long>(text.size())) != 0) {}
};

// The script's steps as text: each poll at the tick given, until it ends.
std::string steps(ks_script& s, std::initializer_list<unsigned long> ticks, bool take_keys = true) {
  std::string out;
  for (unsigned long now : ticks) {
    unsigned short ax = 0;
    int what = ks_poll(&s, now, &ax);
    char b[32];
    switch (what) {
      case KS_KEY:
        std::snprintf(b, sizeof b, "key %04x ", ax);
        if (take_keys) ks_taken(&s);
        break;
      case KS_DUMP:
        std::snprintf(b, sizeof b, "dump %s ", s.cmd[s.pos].name);
        ks_dumped(&s);
        break;
      case KS_END: std::snprintf(b, sizeof b, "end "); break;
      default: std::snprintf(b, sizeof b, "- "); break;
    }
    out += b;
  }
  return out;
}

}  // namespace

TEST(DosKeyScript, KeyNames) {
  struct Case {
    const char* word;
    unsigned short ax;
  } cases[] = {
      {"Enter", 0x1c0d}, {"esc", 0x011b},  {"Down", 0x50e0},  {"Up", 0x48e0},   {"F1", 0x3b00},
      {"F10", 0x4400},   {"F11", 0x8500},  {"F12", 0x8600},   {"S-F2", 0x5500}, {"S-F12", 0x8800},
      {"C-F1", 0x5e00},  {"A-F10", 0x7100}, {"e", 0x1265},    {"E", 0x1245},    {"7", 0x0837},
      {"C-c", 0x2e03},   {"Space", 0x3920}, {"S-Tab", 0x0f00}, {"F13", 0},       {"Downward", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ks_key(c.word, static_cast<int>(std::strlen(c.word))), c.ax) << c.word;
}

TEST(DosKeyScript, ALineThatDoesNotParseIsNamed) {
  struct Case {
    const char* text;
    bool ok;
    int error_line;
  } cases[] = {
      {"run KARVEL.EXE MENU.BAT\r\nDown Enter ; a comment\r\n", true, 0},
      {"; no program to run\nDown\n", false, 0},
      {"run P.COM\nDown Sideways\n", false, 2},
      {"run P.COM\nclock 2026-13-01 10:00:00\n", false, 2},
      {"run P.COM\ndump TOOLONGNAME\n", false, 2},
      {"run P.COM\nwait x\n", false, 2},
  };
  for (const auto& c : cases) {
    Parsed p(c.text);
    EXPECT_EQ(p.ok, c.ok) << c.text;
    EXPECT_EQ(p.s.error_line, c.error_line) << c.text;
  }
  Parsed p("clock 2026-12-20 06:44:50\nrun Z:\\COMMAND.COM /C KDEMO  \n");
  EXPECT_STREQ(p.s.run, "Z:\\COMMAND.COM /C KDEMO");
  EXPECT_EQ(p.s.start_second, 6 * 3600 + 44 * 60 + 50);
  EXPECT_EQ(ks_weekday(2026, 12, 20), 0) << "a Sunday";
}

// A key only after the program has once found nothing (its drop of early
// keys drops nothing of the script); a dump only after three empty polls,
// so what the last key asked for has been drawn and flushed.
TEST(DosKeyScript, KeysAndDumpsWaitForAQuietProgram) {
  Parsed p("run P.COM\nDown Enter\ndump A\nEsc\n");
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(steps(p.s, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
            "- key 50e0 - key 1c0d - - - dump A key 011b - - - end ");
}

TEST(DosKeyScript, AnOfferedKeyStaysUntilItIsTaken) {
  Parsed p("run P.COM\nx\n");
  EXPECT_EQ(steps(p.s, {0, 0, 0}, false), "- key 2d78 key 2d78 ");
}

// The clock stands still but for waits, which pass in real ticks; each
// second that passes counts as news for the dumps' quiet, and a dump waits
// more than a second of ticks after it, for the program's next look at the
// clock.
TEST(DosKeyScript, TimeMovesOnlyWhileAWaitRuns) {
  Parsed p("clock 2026-03-09 10:00:58\nrun P.COM\nwait 2\ndump B\n");
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(ks_second(&p.s), 36058);
  EXPECT_EQ(steps(p.s, {100, 110, 119}), "- - - ");
  EXPECT_EQ(ks_second(&p.s), 36059) << "19 ticks: one second";
  EXPECT_EQ(steps(p.s, {137, 137, 137, 156, 157}), "- - - - dump B ") << "a dump waits past a program's idle second";
  EXPECT_EQ(ks_second(&p.s), 36060);
  EXPECT_EQ(ks_ticks(&p.s), 36060ul * 182 / 10);
}

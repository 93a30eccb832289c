/*
 * Checks how one text line changes an item or a setting, and how the override store keeps such
 * lines. Item lines go through parse_item_key and setting lines through parse_setting_line; both
 * apply the value and can append the line to the store. store_entries and next_start turn the
 * store and the schedule into text that can be compared.
 */
#include <gtest/gtest.h>

#include "launcher/core/settings.h"
#include "launcher/timers/item_keys.h"
#include "tests/launcher_fixture.h"

using namespace karvel;

TEST(ItemKeys, Accelerators) {
  struct Case {
    const char* line;
    // The low byte is the key's scan code and the high byte is FF: F1 has 3b, which gives ff3b. A
    // capital F right after the equals sign begins a key name, so FF is no key, while f5, or F1
    // after a blank, is read as hexadecimal and gives fff5 or fff1.
    uint16_t accel;  // 0 when the item keeps its key and nothing is stored
  } cases[] = {
      {"ACCEL=F1", 0xff3b},  {"ACCEL=F10", 0xff44}, {"accel=F11", 0xff85}, {"ACCEL=F12", 0xff86},
      {"ACCEL=3b", 0xff3b},  {"ACCEL=f5", 0xfff5},  {"ACCEL=ff", 0xffff},  {"ACCEL= F1", 0xfff1},
      {"ACCEL=FF", 0},       {"ACCEL=", 0},         {"ACCEL=zz", 0},       {"ACCEL=0x48", 0xff48},
  };
  for (const auto& c : cases) {
    LauncherAt at;
    at.k.table.item_count = 1;
    at.k.table.items[0].id = 5;
    parse_item_key(at.k, 0, c.line, 1);
    EXPECT_EQ(static_cast<uint16_t>(at.k.table.items[0].accel_key), c.accel) << c.line;
    EXPECT_EQ(store_entries(at.k.store), c.accel ? "ID=5|" + std::string(c.line) : "") << c.line;
  }
}

TEST(ItemKeys, CheckModes) {
  struct Case {
    const char* line;
    int16_t mode;
  } cases[] = {{"CHECK=ON", 1}, {"check=On+1", 2}, {"CHECK=off", 0}, {"CHECK=on ", 0}, {"CHECK=", 0}};
  for (const auto& c : cases) {
    LauncherAt at;
    // None of the lines yields 7, so a 0 afterwards proves that the mode was written.
    at.k.table.items[0].check_mode = 7;
    parse_item_key(at.k, 0, c.line, 0);
    EXPECT_EQ(at.k.table.items[0].check_mode, c.mode) << c.line;
  }
  EXPECT_EQ(parse_check_value("CHECK"), 0);
}

TEST(ItemKeys, StartTimesReachTheSchedule) {
  struct Case {
    const char* line;
    const char* next;
  } cases[] = {
      {"STARTTIME=10:30", "10:30 #5"}, {"STARTTIME=10.30", "10:30 #5"}, {"starttime=10h30", "10:30 #5"},
      {"STARTTIME=10", "none"},        {"STARTTIMES=9:00-17:00/60", "9:00 #5"},
      {"STARTTIMES=9:00-17:00", "none"}, {"STARTTIMES=9:75-12:00/60", "11:15 #5"}, {"AFTER=30", "8:30 #5"}, {"AFTER=x", "none"}, {"STARTTIMEX=1:00", "none"},
  };
  for (const auto& c : cases) {
    LauncherAt at(8, 0);
    at.k.table.items[0].id = 5;
    parse_item_key(at.k, 0, c.line, 1);
    EXPECT_EQ(next_start(at.k.schedule), c.next) << c.line;
    // A line is stored for its known key even if its value starts nothing, as with AFTER=x; only
    // the unknown key STARTTIMEX leaves the store empty.
    bool stored = std::string(c.line).find("STARTTIMEX") == std::string::npos;
    EXPECT_EQ(store_entries(at.k.store), stored ? "ID=5|" + std::string(c.line) : "") << c.line;
  }
}

TEST(ItemKeys, NoCurrentItemChangesNothing) {
  LauncherAt at(8, 0);
  parse_item_key(at.k, -1, "STARTTIME=9:00", 0);
  parse_item_key(at.k, -1, "ACCEL=F1", 0);
  EXPECT_EQ(next_start(at.k.schedule), "none");
  for (const auto& item : at.k.table.items) EXPECT_EQ(item.accel_key, 0);
}

TEST(OverrideStore, LaterLinesSupersedeEarlierOnesOfTheirKey) {
  LauncherAt at(8, 0);
  auto& k = at.k;
  k.table.item_count = 2;
  k.table.items[0].id = 3;
  k.table.items[1].id = 4;
  parse_item_key(k, 0, "STARTTIME=10:00", 1);
  parse_item_key(k, 0, "starttime=11:30", 1);
  parse_item_key(k, 1, "STARTTIME=12:00", 1);
  for (const char* line : {"leftspace=on", "LEFTSPACE=off", "change", "change", ""}) parse_setting_line(k, line, 1);
  // A superseded line stays in place with its first three characters overwritten by xxx, so the
  // text after it does not move. Keys match without regard to case and per item: the STARTTIME of
  // ID=4 leaves that of ID=3 alone. The empty line is not stored.
  EXPECT_EQ(store_entries(k.store),
            "ID=3|xxxRTTIME=10:00|ID=3|starttime=11:30|ID=4|STARTTIME=12:00|xxxtspace=on|LEFTSPACE=off|xxxnge|change");
  release_store(k.store);
  EXPECT_EQ(k.store.store_text, nullptr);
}

TEST(OverrideStore, GrowsByDoubling) {
  OverrideStore s;
  store_setting_line(s, "a=1", 0);
  EXPECT_EQ(s.store_capacity, 512u);
  // Each line takes one byte more than its text, so this filler brings store_used to 381; the
  // three characters of "cc=" then reach 384, and the 512 bytes double.
  std::string filler = "b=" + std::string(381 - s.store_used - 1 - 2, 'x');
  store_setting_line(s, filler, 1);  // 384 bytes with the next line
  EXPECT_EQ(s.store_capacity, 512u);
  store_setting_line(s, "cc=", 2);
  EXPECT_EQ(s.store_capacity, 1024u);
  store_setting_line(s, std::string(3000, 'z'), 3);
  EXPECT_EQ(s.store_capacity, 4096u);
  EXPECT_EQ(std::string(s.store_text + s.store_used - 3001), std::string(3000, 'z'));
  release_store(s);
}

TEST(OverrideStore, AFailedAllocationDropsTheStore) {
  LauncherAt at;
  auto& k = at.k;
  EXPECT_EQ(parse_setting_line(k, "shadow=on", 1), -2);
  k.store.reallocate = [](void*, size_t) -> void* { return nullptr; };
  // These 605 characters outgrow the first 512 bytes, which forces the call that now returns null.
  EXPECT_EQ(parse_setting_line(k, "info=" + std::string(600, 'x'), 1), -10);
  EXPECT_EQ(k.store.store_text, nullptr);
  EXPECT_EQ(k.settings.info, std::string(600, 'x')) << "the setting still took effect";
  k.store.reallocate = std::realloc;
  EXPECT_EQ(parse_setting_line(k, "shadow=off", 1), -10) << "nothing more is stored in this run";
  k.table.items[0].id = 3;
  parse_item_key(k, 0, "CHECK=on", 1);
  EXPECT_EQ(k.store.store_text, nullptr);
}

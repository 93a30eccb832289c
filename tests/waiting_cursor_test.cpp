// Where the cursor stands while the menu waits, as KARVEL_CURSOR chooses,
// and where it stands while the wallpaper command runs.
#include <gtest/gtest.h>

#include "launcher/core/run.h"
#include "launcher/state/texts.h"
#include "platform/memory/memory_platform.h"
#include "tests/sjis_helper.h"

namespace {

// These keys begin with a NUL byte, so the length is given; built from the bare literal each
// string would come out empty.
const std::string kDown("\0P", 2), kUp("\0H", 2);
const std::string kEsc = "\x1b";

// Top menu at column 0 from row 1: File (opens menu 1), Edit, a separator,
// Exit; menu 1: Copy, More.
std::string menu_file(std::initializer_list<std::string_view> settings = {}) {
  // The settings stand between the start marker and menu 0, and the result is the path of the
  // written file, not its text.
  std::string s = ":KARVEL_INI\r\n";
  for (auto l : settings) s += std::string(l) + "\r\n";
  return write_temp_file("cursor.bat", s + crlf_lines({"{ 0}", "[&File]", "SUB=1", "[&Edit]", "ID=5", "[---]",
                                                      "[E&xit]", "ID=9", "{ 1}", "[&Copy]", "ID=3", "[&More]",
                                                      "ID=4", ":END_KARVEL_INI"}));
}

// Runs until the keys are used up and the menu has waited idle a while.
struct IdleRun {
  platform::MemoryPlatform p{80, 25};
  IdleRun(const std::string& menu, const std::string& keys, const char* cursor,
          void (*more)(platform::MemoryPlatform&) = nullptr) {
    // With its keys used up the menu would wait without end; the limit turns that wait into the
    // IdleTooLong exception that ends the run.
    p.idle_limit_seconds = 2;
    p.type_later(keys);
    // Wheel turns and resizes are queued after the keys and before the run starts.
    if (more) more(p);
    karvel::UserEnvironment env;
    // A null cursor leaves the environment's default setting in force.
    if (cursor) env.cursor = cursor;
    std::vector<const char*> argv{"karvel", menu.c_str()};
    EXPECT_THROW(karvel::run_karvel(2, argv.data(), p, nullptr, env), platform::IdleTooLong);
  }
  // The text from the waiting cursor to the end of its row.
  std::string under_cursor() const {
    // A negative column means that no waiting place is set. Cast to size_t it would be past the
    // end of the row, and substr would throw.
    if (p.waiting_col < 0) return "(parked)";
    return p.row_text(p.waiting_row).substr(static_cast<size_t>(p.waiting_col));
  }
};

}  // namespace

TEST(WaitingCursor, TheBarModeCursorStandsOnTheCaptionOfTheHighlightedLine) {
  struct Case {
    const char* what;
    std::string keys;
    std::string shows;  // where the cursor stands, to the end of the row
    void (*more)(platform::MemoryPlatform&) = nullptr;
  } cases[] = {
      {"nothing highlighted: the window's first line", "", "File"},
      {"Down", kDown, "File"},
      {"Down twice", kDown + kDown, "Edit"},
      {"over the separator", kDown + kDown + kDown, "Exit"},
      {"Up wraps", kUp, "Exit"},
      {"a submenu opened", "f", "Copy"},
      {"a line of the submenu", "f" + kDown + kDown, "More"},
      {"the submenu closed: its opener", "f" + kEsc, "File"},
      {"the wheel", "", "Edit", [](platform::MemoryPlatform& p) {
         // Two turns act like Down twice: the first highlights File, the second Edit.
         p.wheel_later(false);
         p.wheel_later(false);
       }},
      {"a resize", kDown + kDown, "Edit", [](platform::MemoryPlatform& p) { p.resize_later(60, 20); }},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh platform and run, so no highlight carries over from the case before.
    IdleRun run(menu_file(), c.keys, "bar", c.more);
    EXPECT_TRUE(run.under_cursor().starts_with(c.shows)) << c.what << ": " << run.under_cursor();
    EXPECT_TRUE(run.p.cursor_visible) << c.what;
    // The row count is read after the run because the resize case changes it: 25 rows park the
    // cursor on row 23, 20 rows on row 18.
    EXPECT_EQ(run.p.cursor_row, run.p.rows - 2) << c.what << ": the parked place is kept for the ways out";
  }
}

TEST(WaitingCursor, TheExitPromptWaitsOnItsAnswerLine) {
  platform::MemoryPlatform p{80, 25};
  p.type_later(kEsc);
  karvel::UserEnvironment env;
  env.cursor = "bar";
  std::string menu = menu_file({"exitprompt=on"});
  std::vector<const char*> argv{"karvel", menu.c_str()};
  p.idle_limit_seconds = 1;  // the prompt waits for its answer
  EXPECT_THROW(karvel::run_karvel(2, argv.data(), p, nullptr, env), platform::IdleTooLong);
  // This has to stop the test on failure, since the next check uses the column as a string index.
  ASSERT_GE(p.waiting_col, 0);
  EXPECT_TRUE(p.row_text(p.waiting_row).substr(static_cast<size_t>(p.waiting_col)).starts_with(karvel::texts::kExitPrompt))
      << utf8(p.row_text(p.waiting_row));

  // Escape opens the prompt and n declines it. Nothing is highlighted afterwards, so the cursor
  // falls back to the first line.
  IdleRun declined(menu, kEsc + "n", "bar");
  EXPECT_TRUE(declined.under_cursor().starts_with("File")) << "back to the top menu: " << declined.under_cursor();
}

TEST(WaitingCursor, HiddenOrParkedItStaysAtItsPlace) {
  IdleRun hidden(menu_file(), kDown, "hidden");
  EXPECT_FALSE(hidden.p.cursor_visible);
  EXPECT_EQ(hidden.p.waiting_col, -1) << "at its parked place";
  EXPECT_EQ(hidden.p.cursor_col, 0);
  EXPECT_EQ(hidden.p.cursor_row, 23);

  // Without a cursor setting the cursor stays visible but is still parked, on row 25 - 2 = 23.
  IdleRun parked(menu_file(), kDown, nullptr);
  EXPECT_TRUE(parked.p.cursor_visible);
  EXPECT_EQ(parked.p.waiting_col, -1);
  EXPECT_EQ(parked.p.cursor_row, 23);
}

TEST(WaitingCursor, TheWallpaperCommandRunsAtTheTopLeftAndTheCursorIsParkedAfter) {
  IdleRun run(menu_file({"wallpaper=draw-it"}), "f" + kEsc, "bar");
  // The count comes first because the loop below would pass without a single check if no command
  // had run.
  ASSERT_EQ(run.p.commands.size(), 2u) << "at start, and when the submenu closed";
  for (const auto& [col, row] : run.p.command_cursors) {
    EXPECT_EQ(col, 0);
    EXPECT_EQ(row, 0);
  }
  // The command ran at row 0, so row 23 shows that the cursor was moved back afterwards.
  EXPECT_EQ(run.p.cursor_col, 0);
  EXPECT_EQ(run.p.cursor_row, 23);
}

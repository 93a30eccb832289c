// karvel.exe and tobrin.exe under wine, started from batch files with
// `wine cmd /c` in a pseudo-terminal, as a user's batch file starts them. The
// screen is read from the console buffer itself by a helper in the same
// console; the branch the batch took and its exit code are files it writes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "tests/e2e/chosen_environment.h"
#include "tests/e2e/demo_screen.h"
#include "tests/e2e/pty_session.h"
#include "tests/sjis_helper.h"

namespace {

const std::string kBuild = KARVEL_WINDOWS_BUILD;  // the cross build's folder
const std::string kSource = KARVEL_SOURCE_DIR;
// Where the test build of the launcher notes what it did.
const std::string kRecords = kBuild + "/tests/e2e-records/";

// wine's drive Z: is the root of the file system.
std::string windows_path(const std::string& unix_path) {
  std::string w = "Z:" + unix_path;
  for (char& c : w)
    if (c == '/') c = '\\';
  return w;
}

bool exists(const std::string& path) { return std::filesystem::exists(path); }

// wine takes its code pages from the locale (a Japanese one: 932 for the
// console and the system). The test run builds the locales in the build
// tree; KARVEL_WINE_LOCALE runs every test in one of them.
std::vector<std::string> locale_env(const std::string& locale) {
  const char* locales = std::getenv("KARVEL_WINE_LOCPATH");
  if (locale.empty() || !locales) return {};
  return {std::string("LOCPATH=") + locales, "LC_ALL=" + locale};
}

std::string suite_locale() {
  const char* l = std::getenv("KARVEL_WINE_LOCALE");
  return l ? l : "";
}

// A Japanese and a Western locale, for what depends on the code pages.
const std::vector<std::string> kLocales = {"ja_JP.UTF-8", "de_DE.UTF-8"};

// The test's own folder, emptied: requests and answers of an earlier run
// must not be taken for this one's.
std::string fresh_dir(const std::string& sub = "") {
  std::string dir = temp_dir() + sub;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

std::string trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  return s;
}

// The console window as the helper read it.
struct Screen {
  std::vector<std::string> text;                 // UTF-8 rows, one cell a character
  std::vector<std::vector<unsigned>> attributes;  // per cell, with the lead/trail flags
  unsigned input_mode = 0;                        // the console's input mode flags

  // A row as it reads: wine's zero-width trailing cells dropped, blanks at the end cut.
  std::string row(size_t r) const {
    if (r >= text.size()) return "";
    std::string s = std::regex_replace(text[r], std::regex("\xe2\x80\x8b"), "");
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  unsigned attr(size_t col, size_t r) const {
    return r < attributes.size() && col < attributes[r].size() ? attributes[r][col] : 0xffff;
  }
  // Every row one after another, as a text that wrapped reads.
  std::string joined() const {
    std::string all;
    for (const std::string& r : text) all += r;
    return std::regex_replace(all, std::regex("\xe2\x80\x8b"), "");
  }
  bool shows(const std::string& utf8) const {
    for (size_t r = 0; r < text.size(); ++r)
      if (row(r).find(utf8) != std::string::npos) return true;
    return false;
  }
};

Screen parse_dump(const std::string& bytes) {
  Screen s;
  std::istringstream in(bytes);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("T ", 0) == 0) s.text.push_back(line.substr(2));
    if (line.rfind("M ", 0) == 0) s.input_mode = static_cast<unsigned>(std::stoul(line.substr(2), nullptr, 16));
    if (line.rfind("A", 0) == 0) {
      std::istringstream a(line.substr(1));
      std::vector<unsigned> row;
      std::string hex;
      while (a >> hex) row.push_back(static_cast<unsigned>(std::stoul(hex, nullptr, 16)));
      s.attributes.push_back(row);
    }
  }
  return s;
}

// A batch file run in its own folder; what a batch fixture writes there.
class WineRun {
 public:
  // batch: the batch file's bytes, written as run.bat in a fresh folder.
  // cols: the width of the terminal, and so of wine's console window;
  // locale: wine's, for its code pages.
  explicit WineRun(const std::string& batch, const std::string& folder = "", int cols = 80,
                   const std::string& locale = suite_locale())
      : dir_(folder.empty() ? fresh_dir() : folder),
        session_(start(dir_, batch), cols, 25, locale_env(locale)) {}
  // Waits until the launcher reads keys: sooner they would be drained.
  bool wait_key_wait(int timeout_ms = 30000) {
    bool ok = session_.wait_until([] { return exists(kRecords + "key-wait.txt"); }, timeout_ms);
    std::remove((kRecords + "key-wait.txt").c_str());
    return ok;
  }
  ~WineRun() { std::ofstream(dir_ + "quit.req") << ""; }

  void send(const std::string& keys) { session_.send(keys); }
  // Console input records through the helper (see console_dump.cpp).
  bool send_records(const std::string& lines) {
    std::ofstream(dir_ + "input.tmp") << lines;
    std::filesystem::rename(dir_ + "input.tmp", dir_ + "input.req");
    return session_.wait_until([&] { return !exists(dir_ + "input.req"); }, 10000);
  }
  // A fresh reading of the console buffer.
  Screen dump() {
    std::remove((dir_ + "dump.txt").c_str());
    std::ofstream(dir_ + "dump.req") << "";
    if (!session_.wait_until([&] { return exists(dir_ + "dump.txt") && !exists(dir_ + "dump.req"); }, 10000))
      return {};
    return parse_dump(read_file_bytes(dir_ + "dump.txt"));
  }
  // Reads the buffer until cond holds on it; the last reading.
  Screen wait_screen(const std::function<bool(const Screen&)>& cond, int timeout_ms = 15000) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    Screen s = dump();
    while (!cond(s) && std::chrono::steady_clock::now() < until) s = dump();
    return s;
  }
  Screen wait_for_text(const std::string& utf8, int timeout_ms = 15000) {
    return wait_screen([&](const Screen& s) { return s.shows(utf8); }, timeout_ms);
  }
  int wait_exit(int timeout_ms = 20000) { return session_.wait_exit(timeout_ms); }
  PtySession& terminal() { return session_; }  // the outer terminal, as wine drew on it
  std::string file(const char* name) { return trimmed(read_file_bytes(dir_ + name)); }
  const std::string& dir() const { return dir_; }

 private:
  static std::vector<std::string> start(const std::string& dir, const std::string& batch) {
    std::filesystem::remove_all(kRecords);
    std::filesystem::create_directories(kRecords);
    std::ofstream(dir + "run.bat", std::ios::binary) << batch;
    return {"/usr/bin/wine", "cmd", "/c", windows_path(dir + "run.bat")};
  }
  std::string dir_;
  PtySession session_;
};

// A batch fixture that carries its menu, runs the launcher with its own path
// (and state.txt when asked), notes the exit code and branches on it from
// the highest code down, as a user's batch file does.
// variables: NAME=value lines the batch sets before it starts the launcher.
std::string menu_batch(const std::string& dir, std::initializer_list<std::string_view> menu, bool state = false,
                       std::initializer_list<std::string_view> variables = {}) {
  std::string self = windows_path(dir + "run.bat");
  std::string set;
  for (auto v : variables) set += "set " + std::string(v) + "\r\n";
  std::string s = "@echo off\r\ncd /d " + windows_path(dir) + "\r\n" + set + "start /b " +
                  windows_path(kBuild + "/tests/console_dump.exe") + "\r\n" +
                  windows_path(kBuild + "/tests/karvel_e2e.exe") + " " + self + (state ? " state.txt" : "") + "\r\n";
  for (int c : {255, 9, 7, 5, 3, 1}) s += "if errorlevel " + std::to_string(c) + " goto b" + std::to_string(c) + "\r\n";
  s += "set code=%ERRORLEVEL%\r\n>branch.txt echo quit\r\ngoto end\r\n";
  for (int c : {255, 9, 7, 5, 3, 1})
    s += ":b" + std::to_string(c) + "\r\nset code=%ERRORLEVEL%\r\n>branch.txt echo item " + std::to_string(c) +
         "\r\ngoto end\r\n";
  s += ":end\r\n>code.txt echo %code%\r\n>quit.req echo.\r\nexit /b %code%\r\n";
  s += crlf_lines({":KARVEL_INI"});
  for (auto l : menu) s += sjis(l) + "\r\n";
  return s + crlf_lines({":END_KARVEL_INI"});
}

const std::initializer_list<std::string_view> kMenu = {
    "exitprompt=on", "{ 0}", "[&File]", "SUB=1", "[&Edit]", "ID=5", "ACCEL=F2", "[&Paste]", "ID=7", "ACCEL=55",
    "[---]", "[E&xit]", "ID=9", "{ 1}", "[&Copy files]", "ID=3", "[&Big number]", "ID=300"};

const std::string kDown = "\033[B", kEsc = "\033", kF2 = "\033OQ", kShiftF2 = "\033[1;2Q";

void write_bytes(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// A start time some hours away, for a state file: it cannot come during a
// run, which takes seconds, at whatever moment the run starts.
std::string hours_away(int hours) {
  std::time_t then = std::time(nullptr) + hours * 3600;
  std::tm local{};
  localtime_r(&then, &local);
  return std::to_string(local.tm_hour) + ":" + (local.tm_min < 10 ? "0" : "") + std::to_string(local.tm_min);
}

}  // namespace

TEST(KarvelUnderWine, TopMenuCellByCellFromTheConsoleBuffer) {
  std::string dir = fresh_dir();
  WineRun run(menu_batch(dir, kMenu), dir);
  ASSERT_TRUE(run.wait_key_wait());
  Screen s = run.dump();
  EXPECT_EQ(s.row(1), "┌─────────┐");
  EXPECT_EQ(s.row(2), "│ File  》│");
  EXPECT_EQ(s.row(3), "│ Edit    │");
  EXPECT_EQ(s.row(4), "│ Paste   │");
  EXPECT_EQ(s.row(5), "├─────────┤");
  EXPECT_EQ(s.row(6), "│ Exit    │");
  EXPECT_EQ(s.row(7), "└─────────┘");
  for (size_t col = 0; col < 10; ++col) EXPECT_EQ(s.attr(col, 2), 0x07u) << "column " << col;
  EXPECT_EQ(s.text[2].find("》\xe2\x80\x8b"), s.text[2].find("》")) << "wine: a zero-width space in the trailing cell";

  run.send(kDown);
  s = run.wait_screen([](const Screen& x) { return x.attr(2, 2) == 0x70; });
  for (size_t col = 2; col < 8; ++col) EXPECT_EQ(s.attr(col, 2), 0x70u) << "the bar, column " << col;
  EXPECT_EQ(s.attr(1, 2), 0x07u) << "the border keeps its colours";
  run.send("x");
  EXPECT_EQ(run.wait_exit(), 9);
  EXPECT_EQ(run.file("code.txt"), "9");
  EXPECT_EQ(run.file("branch.txt"), "item 9");
}

TEST(KarvelUnderWine, ChoicesEndWithTheirExitCodesAndTheBatchBranches) {
  struct Case {
    const char* what;
    std::vector<std::string> keys;  // sent one after another, each once the screen took the one before
    int code;
    const char* branch;
  } cases[] = {
      {"arrows and Enter", {kDown, kDown, "\r"}, 5, "item 5"},
      {"a hotkey", {"p"}, 7, "item 7"},
      {"F2 accelerator", {kF2}, 5, "item 5"},
      {"Shift-F2 accelerator", {kShiftF2}, 7, "item 7"},
      {"a submenu and its hotkey", {"f", "c"}, 3, "item 3"},
      {"a number above 255: whole in cmd, its low byte outside", {"f", "b"}, 300, "item 255"},
      {"Escape and yes at the exit prompt", {kEsc, "y"}, 0, "quit"},
      {"Escape and no at the exit prompt, then Exit", {kEsc, "n", "x"}, 9, "item 9"},
  };
  for (const auto& c : cases) {
    std::string dir = fresh_dir(std::to_string(&c - cases) + "/");
    WineRun run(menu_batch(dir, kMenu), dir);
    ASSERT_TRUE(run.wait_key_wait()) << c.what;
    int downs = 0;
    for (const auto& k : c.keys) {
      run.send(k);
      if (&k == &c.keys.back()) break;
      // Each key is seen on the screen before the next is sent.
      std::string awaited = k == kEsc ? "Yes/No" : k == "f" ? "Copy files" : "";
      if (!awaited.empty()) {
        ASSERT_TRUE(run.wait_for_text(awaited).shows(awaited)) << c.what;
      } else if (k == "n") {
        ASSERT_FALSE(run.wait_screen([](const Screen& s) { return !s.shows("Yes/No"); }).shows("Yes/No")) << c.what;
      } else if (k == kDown) {
        size_t bar_row = 2 + static_cast<size_t>(++downs - 1);  // the bar on the item it moved to
        ASSERT_EQ(run.wait_screen([&](const Screen& s) { return s.attr(2, bar_row) == 0x70; }).attr(2, bar_row),
                  0x70u)
            << c.what;
      }
    }
    EXPECT_EQ(run.wait_exit(), c.code & 0xff) << c.what;
    EXPECT_EQ(run.file("code.txt"), std::to_string(c.code)) << c.what;
    EXPECT_EQ(run.file("branch.txt"), c.branch) << c.what;
  }
}

TEST(KarvelUnderWine, TheWallpaperCommandRunsThroughTheCommandInterpreter) {
  std::string dir = fresh_dir();
  std::ofstream(dir + "wall.txt", std::ios::binary) << "WALLPAPER FROM A COMMAND\r\n";
  WineRun run(menu_batch(dir, {"locate=4,5", "wallpaper=type wall.txt & echo %OS%", "{ 0}", "[E&xit]", "ID=9"}),
              dir);
  ASSERT_TRUE(run.wait_key_wait());
  Screen s = run.dump();
  EXPECT_TRUE(s.shows("WALLPAPER FROM A COMMAND"));
  EXPECT_TRUE(s.shows("Windows_NT")) << "cmd /c took the whole line";
  EXPECT_TRUE(s.shows("│ Exit  │")) << "the menu over it";
  run.send("x");
  EXPECT_EQ(run.wait_exit(), 9);
}

// wine sends light grey as the terminal's default colours, which resets the
// background too: after the bright bar, the rest of its row must still show
// the blue background on the outer terminal.
TEST(KarvelUnderWine, GreyOnColourKeepsItsBackgroundOnTheOuterTerminal) {
  std::string dir = fresh_dir();
  WineRun run(menu_batch(dir, {"attr_normal=17", "attr_cursor=1f", "{ 0}", "[&Edit]", "ID=5", "[E&xit]", "ID=9"}),
              dir);
  ASSERT_TRUE(run.wait_key_wait());
  run.send(kDown);
  ASSERT_EQ(run.wait_screen([](const Screen& x) { return x.attr(2, 2) == 0x1f; }).attr(2, 2), 0x1fu);
  run.send(kDown);  // the bar leaves Edit, which goes back to grey on blue
  Screen s = run.wait_screen([](const Screen& x) { return x.attr(2, 3) == 0x1f; });
  EXPECT_EQ(s.attr(2, 2), 0x17u) << "the console holds the attributes as given";
  PtySession& t = run.terminal();
  ASSERT_TRUE(t.wait_until([&] { return t.fg(2, 3) == 15; }));
  for (int col = 0; col < 10; ++col) EXPECT_EQ(t.bg(col, 2), 4) << "column " << col;
  run.send("x");
  EXPECT_EQ(run.wait_exit(), 9);
}

// Started without cmd: wine raises the terminal's Ctrl-C as a console event
// for every process of the console, and cmd would end the batch on it.
TEST(KarvelUnderWine, CtrlCIsAKeyAndEndsTheRunWithZero) {
  std::string dir = fresh_dir();
  std::ofstream(dir + "menu.bat", std::ios::binary)
      << crlf_lines({":KARVEL_INI", "{ 0}", "[&Edit]", "ID=5", "[E&xit]", "ID=9", ":END_KARVEL_INI"});
  std::filesystem::remove_all(kRecords);
  std::filesystem::create_directories(kRecords);
  PtySession s({"/usr/bin/wine", windows_path(kBuild + "/tests/karvel_e2e.exe"), windows_path(dir + "menu.bat")}, 80,
               25, locale_env(suite_locale()));
  ASSERT_TRUE(s.wait_until([] { return exists(kRecords + "key-wait.txt"); }, 15000));
  s.send("\003");
  EXPECT_EQ(s.wait_exit(15000), 0);
}

TEST(KarvelUnderWine, TheStateFileIsWrittenBackByteForByte) {
  std::string dir = fresh_dir();
  const std::string first = hours_away(5), last = hours_away(6);
  std::ofstream(dir + "state.txt", std::ios::binary)
      << "ID=3\nSTARTTIME=" + first + "\nID=3\nSTARTTIME=" + last + "\nchange\n";
  WineRun run(menu_batch(dir, kMenu, true), dir);
  ASSERT_TRUE(run.wait_key_wait());
  run.send("x");
  EXPECT_EQ(run.wait_exit(), 9);
  EXPECT_EQ(read_file_bytes(dir + "state.txt"), "ID=3\nSTARTTIME=" + last + "\n");
  int others = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    others += e.path().filename().string().rfind(".state.txt", 0) == 0;
  EXPECT_EQ(others, 0) << "no temporary file left beside it";
}

TEST(KarvelUnderWine, AStartTimeComesAndTheWakeTimerIsArmed) {
  std::string dir = fresh_dir();
  // The launcher reads its minute somewhere between these two readings of
  // the clock: the timer is armed for the minute after one of those minutes.
  const std::time_t before = std::time(nullptr);
  WineRun run(menu_batch(dir, {"{ 0}", "[&Mail]", "ID=7", "AFTER=1", "[E&xit]", "ID=9"}), dir);
  ASSERT_TRUE(run.wait_key_wait());
  std::string armed = trimmed(read_file_bytes(kRecords + "wake-timer.txt"));
  const std::time_t after = std::time(nullptr);
  std::set<std::string> next_minutes;
  for (std::time_t t = before;; ++t) {
    std::tm local{};
    localtime_r(&t, &local);
    local.tm_min += 1;
    local.tm_sec = 0;
    local.tm_isdst = -1;
    std::mktime(&local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    next_minutes.insert(text);
    if (t >= after) break;
  }
  std::string expected;
  for (const std::string& m : next_minutes) expected += " " + m;
  EXPECT_EQ(next_minutes.count(armed), 1u) << armed << ", not the minute after the start:" << expected;
  EXPECT_EQ(run.wait_exit(70000), 7);
  EXPECT_EQ(run.file("branch.txt"), "item 7");
}

// The demo's menu at the widths where the texts laid over the background cut
// its double-byte characters: the console buffer holds what a terminal shows.
TEST(KarvelUnderWine, TheDemoScreenAtEveryWidthFromTheConsoleBuffer) {
  static const std::set<std::string> allowed = demo_characters(kSource);
  static const std::regex clock(R"( ?\d+/\d\d [ \d]\d:\d\d:\d\d)");
  const std::string demo = read_file_bytes(kSource + "/examples/karvel-demo.bat");
  const std::string block = demo.substr(demo.find(":KARVEL_INI"));
  for (int cols : {60, 79, 80, 81, 100, 110, 127}) {
    SCOPED_TRACE("at " + std::to_string(cols) + " columns");
    std::string dir = fresh_dir();
    std::filesystem::copy_file(kSource + "/examples/karvel-info.txt", dir + "karvel-info.txt");
    std::string batch = "@echo off\r\ncd /d " + windows_path(dir) + "\r\nstart /b " +
                        windows_path(kBuild + "/tests/console_dump.exe") + "\r\n" +
                        windows_path(kBuild + "/tests/karvel_e2e.exe") + " " + windows_path(dir + "run.bat") +
                        "\r\n>code.txt echo %ERRORLEVEL%\r\n>quit.req echo.\r\nexit /b 0\r\n" + block;
    WineRun run(batch, dir, cols);
    ASSERT_TRUE(run.wait_key_wait());
    Screen s = run.wait_screen([&](const Screen& x) {
      return x.text.size() == 25 && std::regex_search(x.row(0), clock) && x.row(0).find("Next Timer ") != std::string::npos;
    });
    const std::string top = s.row(0);
    std::smatch timer;
    ASSERT_TRUE(std::regex_search(top, timer, std::regex(R"(Next Timer \d+:\d\d)"))) << top;
    const std::string expected = demo_row0_before_clock(cols, timer.str());
    ASSERT_GE(top.size(), expected.size()) << top;
    EXPECT_EQ(top.substr(0, expected.size()), expected) << "Next Timer whole, the pattern around it as it is";
    EXPECT_TRUE(std::regex_match(top.substr(expected.size()), clock)) << "the clock whole: " << top;
    // One character a cell; the information box's borders on every row.
    std::vector<std::vector<std::string>> cells;
    for (const auto& row : s.text) cells.push_back(utf8_characters(row));
    ASSERT_EQ(cells[1].size(), static_cast<size_t>(cols));
    int left = -1;
    for (int col = 0; col < cols; ++col)
      if (cells[1][static_cast<size_t>(col)] == "┌") left = col;
    ASSERT_GE(left, 0) << s.row(1);
    EXPECT_EQ(cells[7][static_cast<size_t>(left)], "└");
    for (size_t row = 2; row <= 6; ++row) {
      EXPECT_EQ(cells[row][static_cast<size_t>(left)], "│") << "the box's left border, row " << row;
      EXPECT_EQ(cells[row][static_cast<size_t>(cols - 2)], "│") << "its right border, row " << row;
    }
    std::string strangers;
    for (size_t row = 0; row < s.text.size(); ++row)
      for (const auto& c : utf8_characters(s.row(row)))
        if ((c.size() > 1 && !allowed.count(c)) || c == "?") strangers += c + " (row " + std::to_string(row) + ") ";
    EXPECT_EQ(strangers, "");
    run.send("q");  // Quit, the demo's item 99
    EXPECT_EQ(run.wait_exit(), 0);
    EXPECT_EQ(run.file("code.txt"), "99");
  }
}

TEST(KarvelUnderWine, TheDemoBatchFile) {
  std::string dir = fresh_dir();
  // The demo's state file, with start times that cannot come while the
  // test talks to the menu (a timed item would take its keys).
  write_bytes(dir + "state.txt", std::regex_replace(read_file_bytes(kSource + "/examples/karvel-state.txt"),
                                                    std::regex(R"(STARTTIME=\d+:\d\d)"), "STARTTIME=" + hours_away(6)));
  // The demo as it ships, with the helper started in its console first.
  std::string batch = "@echo off\r\nset KARVEL=" + windows_path(kBuild + "/tests/karvel_e2e.exe") +
                      "\r\nset STATE=" + windows_path(dir + "state.txt") + "\r\ncd /d " + windows_path(dir) +
                      "\r\nstart /b " + windows_path(kBuild + "/tests/console_dump.exe") + "\r\ncall " +
                      windows_path(kSource + "/examples/karvel-demo.bat") + "\r\nset code=%ERRORLEVEL%\r\n" +
                      ">quit.req echo.\r\nexit /b %code%\r\n";
  WineRun run(batch, dir);
  ASSERT_TRUE(run.wait_key_wait());
  // The helper is a second program that wine starts beside the batch: under
  // load it may answer its first request late.
  ASSERT_TRUE(run.wait_for_text("Mail digest", 40000).shows("Mail digest"));
  run.send("\033OQ");  // F2: the mail digest
  Screen s = run.wait_for_text("back to the menu", 30000);
  EXPECT_TRUE(s.shows("Re: photos from the trip --from Hanako Yamada")) << "the digest, then the batch waits";
  // Written to the console as wide characters: whole in every code page
  // (437 in wine's default locale), not only in 932.
  EXPECT_TRUE(s.shows("冬の集まりのお知らせ --from ABC01234"));
  EXPECT_TRUE(s.shows("メールが来ています"));
  run.send("\r");
  ASSERT_TRUE(run.wait_key_wait()) << "back in the menu";
  run.send("q");
  EXPECT_EQ(run.wait_exit(), 0);
}

namespace {

std::pair<int, std::string> run_piped(const std::string& command, const std::string& locale = suite_locale()) {
  std::string out = temp_dir() + "out.txt";
  const std::string env = chosen_environment_command(locale_env(locale));
  FILE* p = popen((env + " " + command + " > '" + out + "' 2>/dev/null < /dev/null; echo $?").c_str(), "r");
  char buf[16] = {};
  if (!fgets(buf, sizeof buf, p)) buf[0] = 0;
  pclose(p);
  return {std::atoi(buf), read_file_bytes(out)};
}

// The folder form names the log by the day the program reads: the day the
// run starts on, or the next one should midnight come first. The next day's
// log is empty, so that the digest tells which was read; the digest's first
// line ("1/05 08:15 ...") tells the day the program took, which must be one
// the run spanned.
class DayLogs {
 public:
  explicit DayLogs(const std::string& dir) {
    const std::time_t before = std::time(nullptr);
    std::tm day{};
    localtime_r(&before, &day);
    std::tm next = day;
    next.tm_mday += 1;
    next.tm_hour = 12;  // a whole day on, whatever the clock does at night
    next.tm_isdst = -1;
    std::mktime(&next);
    char name[16];
    std::strftime(name, sizeof name, "#%m%d.log", &day);
    std::filesystem::copy_file(kSource + "/examples/capture.log", dir + name);
    std::strftime(name, sizeof name, "#%m%d.log", &next);
    std::ofstream(dir + name, std::ios::binary) << "";
    first_ = stamp(day);
    next_ = stamp(next);
  }
  enum Took { kFirstDay, kNextDay, kNeither };
  // Which day a digest says the run took, read once the run is over.
  Took took(const std::string& digest) const {
    const std::string day = digest.substr(0, digest.find(' '));
    if (day == first_) return kFirstDay;
    std::time_t now = std::time(nullptr);
    std::tm after{};
    localtime_r(&now, &after);
    return day == next_ && stamp(after) == next_ ? kNextDay : kNeither;
  }
  std::string days() const { return first_ + " or " + next_; }

 private:
  static std::string stamp(const std::tm& t) {
    char s[24];
    std::snprintf(s, sizeof s, "%d/%02d", t.tm_mon + 1, t.tm_mday);
    return s;
  }
  std::string first_, next_;
};

// After midnight: the next day's log, with no mail in it.
void expect_next_days_digest(int code, const std::string& out, const std::string& what) {
  EXPECT_EQ(code, 0) << what;
  EXPECT_NE(out.find(sjis("メールはありません")), std::string::npos) << what << "\n" << utf8(out);
}

}  // namespace

// Ending in either separator, or written as a script names its own folder:
// "%~dp0." and "%cd%" (no separator at the end).
TEST(TobrinUnderWine, ADirectoryArgumentWrittenAnyWay) {
  std::string dir = fresh_dir("logs/");
  DayLogs logs(dir);
  const std::string bare = windows_path(dir).substr(0, windows_path(dir).size() - 1);
  for (const std::string& arg : {windows_path(dir), bare + "/", bare, windows_path(dir) + "."}) {
    auto [code, out] = run_piped("/usr/bin/wine '" + windows_path(kBuild + "/tobrin.exe") + "' '" + arg + "'");
    const DayLogs::Took took = logs.took(out);
    if (took == DayLogs::kNextDay) {
      expect_next_days_digest(code, out, arg);
      continue;
    }
    EXPECT_EQ(took, DayLogs::kFirstDay) << arg << ": the day of " << utf8(out.substr(0, 12)) << ", not " << logs.days();
    EXPECT_EQ(code, 1) << arg;
    // After its header line with the time of the run, the digest as it ships,
    // with the line ends of a Windows text stream.
    std::string digest = read_file_bytes(kSource + "/examples/capture.digest");
    digest = std::regex_replace(digest.substr(digest.find('\n') + 1), std::regex("\n"), "\r\n");
    ASSERT_NE(out.find("\r\n"), std::string::npos) << arg;
    EXPECT_EQ(out.substr(out.find("\r\n") + 2), digest) << arg << "\n" << utf8(out);
    EXPECT_NE(out.find(sjis("メールが来ています")), std::string::npos) << arg;
  }
}

// --- what a Windows user meets outside the fixtures ---------------------

namespace {

// A batch file of plain ASCII (a batch file is read in the console's code
// page) that reaches the folder of any name it lies in through %~dp0.
std::string batch_in_own_folder(const std::string& commands) {
  return "@echo off\r\ncd /d \"%~dp0\"\r\nstart /b " + windows_path(kBuild + "/tests/console_dump.exe") + "\r\n" +
         commands + ">quit.req echo.\r\n";
}

}  // namespace

// Characters outside both code pages of either locale: é has no Shift-JIS
// form, メニュー no Western one.
TEST(KarvelUnderWine, FilesInFoldersOfAnyLanguageInAJapaneseAndAWesternLocale) {
  for (const std::string& locale : kLocales) {
    std::string dir = fresh_dir("Café メニュー " + locale.substr(0, 2) + "/");
    std::filesystem::create_directories(dir + "資料 Café");
    write_bytes(dir + "資料 Café/情報.txt", "INFO 情報あり\r\n");
    write_bytes(dir + "資料 Café/壁紙.txt", "WALL FROM A FOLDER OF ANY NAME\r\n");
    // A UTF-8 menu file: its names and its command become wide text from UTF-8.
    write_bytes(dir + "menu.txt", "\xEF\xBB\xBF:KARVEL_INI\r\nlocate=4,5\r\ninfo=資料 Café\\情報.txt\r\n"
                                  "wallpaper=type \"資料 Café\\壁紙.txt\"\r\n{ 0}\r\n[&Copy]\r\nID=3\r\n"
                                  "[E&xit]\r\nID=9\r\n:END_KARVEL_INI\r\n");
    const std::string first = hours_away(5), last = hours_away(6);
    write_bytes(dir + "state.txt", "ID=3\nSTARTTIME=" + first + "\nID=3\nSTARTTIME=" + last + "\nchange\n");
    WineRun run(batch_in_own_folder("set \"KARVEL_LOG=%~dp0karvel.log\"\r\n" +
                                    windows_path(kBuild + "/tests/karvel_e2e.exe") +
                                    " \"%~dp0menu.txt\" \"%~dp0state.txt\"\r\n>code.txt echo %ERRORLEVEL%\r\n"),
                dir, 80, locale);
    ASSERT_TRUE(run.wait_key_wait()) << locale;
    Screen s = run.wait_for_text("INFO 情報あり");
    EXPECT_TRUE(s.shows("INFO 情報あり")) << locale << ": the information file";
    EXPECT_TRUE(s.shows("WALL FROM A FOLDER OF ANY NAME")) << locale << ": the wallpaper command";
    run.send("x");
    run.wait_exit();
    EXPECT_EQ(run.file("code.txt"), "9") << locale;
    EXPECT_EQ(read_file_bytes(dir + "state.txt"), "ID=3\nSTARTTIME=" + last + "\n") << locale << ": written back";
    EXPECT_NE(read_file_bytes(dir + "karvel.log").find(" 9 "), std::string::npos) << locale << ": the outcome logged";
  }
}

// The same names in a Shift-JIS menu file (the batch file itself).
TEST(KarvelUnderWine, NamesInAShiftJisMenuFile) {
  for (const std::string& locale : kLocales) {
    std::string dir = fresh_dir("Café メニュー sjis " + locale.substr(0, 2) + "/");
    std::filesystem::create_directories(dir + "資料");
    write_bytes(dir + "資料/情報.txt", sjis("INFO 情報あり\r\n"));
    write_bytes(dir + "資料/壁紙.txt", "WALL FROM SHIFT-JIS\r\n");
    std::string batch = batch_in_own_folder(windows_path(kBuild + "/tests/karvel_e2e.exe") +
                                            " \"%~f0\"\r\n>code.txt echo %ERRORLEVEL%\r\n") +
                        "exit /b\r\n" + crlf_lines({":KARVEL_INI", "locate=4,5", "info=資料\\情報.txt",
                                                     "wallpaper=type 資料\\壁紙.txt", "{ 0}", "[E&xit]", "ID=9",
                                                     ":END_KARVEL_INI"});
    WineRun run(batch, dir, 80, locale);
    ASSERT_TRUE(run.wait_key_wait()) << locale;
    Screen s = run.wait_for_text("INFO 情報あり");
    EXPECT_TRUE(s.shows("INFO 情報あり")) << locale;
    EXPECT_TRUE(s.shows("WALL FROM SHIFT-JIS")) << locale;
    run.send("x");
    run.wait_exit();
    EXPECT_EQ(run.file("code.txt"), "9") << locale;
  }
}

TEST(KarvelUnderWine, AMessageShowsTheFileNameAsTyped) {
  for (const std::string& locale : kLocales) {
    std::string dir = fresh_dir("Café メニュー msg " + locale.substr(0, 2) + "/");
    WineRun run(batch_in_own_folder(windows_path(kBuild + "/tests/karvel_e2e.exe") +
                                    " \"%~dp0nothere.txt\"\r\n>code.txt echo %ERRORLEVEL%\r\npause\r\n"),
                dir, 80, locale);
    const std::string typed = "Café メニュー msg " + locale.substr(0, 2) + "\\nothere.txt";
    Screen s = run.wait_screen([&](const Screen& x) { return x.joined().find(typed) != std::string::npos; });
    EXPECT_NE(s.joined().find(typed), std::string::npos) << locale << "\n" << s.joined();
    EXPECT_TRUE(s.shows("ファイルが開けません")) << locale << ": the message whole in the console's code page";
    run.send("\r");
    run.wait_exit();
    EXPECT_EQ(run.file("code.txt"), "255") << locale;
  }
}

// menu1 for menu1.bat passes menu1 as %0.
TEST(KarvelUnderWine, ABatchFileStartedByItsBareName) {
  std::string dir = fresh_dir();
  write_bytes(dir + "menu1.bat", "@echo off\r\n" + windows_path(kBuild + "/tests/karvel_e2e.exe") + " %0\r\n>code.txt echo %ERRORLEVEL%\r\n>quit.req echo.\r\nexit /b\r\n" +
                                     crlf_lines({":KARVEL_INI", "{ 0}", "[E&xit]", "ID=9", ":END_KARVEL_INI"}));
  // Without call: the batch goes on in menu1.bat and never comes back.
  WineRun run(batch_in_own_folder("menu1\r\n"), dir);
  ASSERT_TRUE(run.wait_key_wait());
  run.send("x");
  run.wait_exit();
  EXPECT_EQ(run.file("code.txt"), "9");
}

// --check names the file as the user typed it, a folder in any language
// included, and its exit code says whether there was an error.
TEST(KarvelUnderWine, CheckNamesTheFileAsTyped) {
  const std::string dir = fresh_dir("Café メニュー check/");
  write_bytes(dir + "menu.bat", crlf_lines({":KARVEL_INI", "wallpaer=\" \"", "{ 0}", "[&Mail]", "ID=1", ":END_KARVEL_INI"}));
  const std::string typed = windows_path(dir + "menu.bat");
  auto [code, out] = run_piped("/usr/bin/wine '" + windows_path(kBuild + "/karvel.exe") + "' --check '" + typed + "'");
  EXPECT_EQ(code, 0) << "warnings alone";
  EXPECT_NE(out.find(":2:1: warning: "), std::string::npos) << utf8(out);
  EXPECT_NE(out.find("wallpaper="), std::string::npos) << "the nearest keyword: " << utf8(out);
  write_bytes(dir + "broken.bat", crlf_lines({":KARVEL_INI", "{ 0}", "[&Mail]", "ID=x"}));
  std::tie(code, out) = run_piped("/usr/bin/wine '" + windows_path(kBuild + "/karvel.exe") + "' --check '" +
                                  windows_path(dir + "broken.bat") + "'");
  EXPECT_EQ(code, 1);
  EXPECT_NE(out.find(":4:4: error: "), std::string::npos) << utf8(out);
}

TEST(KarvelUnderWine, HelpPointsToTheWindowsReadMe) {
  auto [code, out] = run_piped("/usr/bin/wine '" + windows_path(kBuild + "/karvel.exe") + "' --help");
  EXPECT_EQ(code, 0);
  EXPECT_NE(out.find("README-Windows.txt"), std::string::npos) << out;
  EXPECT_EQ(out.find("karvel(1)"), std::string::npos) << out;
  EXPECT_EQ(out.find("./--help"), std::string::npos) << out;
  std::tie(code, out) = run_piped("/usr/bin/wine '" + windows_path(kBuild + "/karvel.exe") + "' /?");
  EXPECT_EQ(code, 255);
  EXPECT_NE(out.find(sjis("ファイル名を指定してください。")), std::string::npos) << "the usage text, as for -?";
  std::tie(code, out) = run_piped("/usr/bin/wine '" + windows_path(kBuild + "/tobrin.exe") + "' --help");
  EXPECT_EQ(code, 0);
  EXPECT_NE(out.find("README-Windows.txt"), std::string::npos) << out;
  EXPECT_EQ(out.find("tobrin(1)"), std::string::npos) << out;
}

// "%~dp0My Logs\" reaches tobrin as ...My Logs" (the C runtime's rule for \").
TEST(TobrinUnderWine, AFolderNameEndingInBackslashQuoteNamesTheFolder) {
  for (const std::string& locale : kLocales) {
    std::string dir = fresh_dir("Café ログ " + locale.substr(0, 2) + "/");
    std::filesystem::create_directories(dir + "My Logs");
    DayLogs logs(dir + "My Logs/");
    write_bytes(dir + "run.bat", "@echo off\r\n" + windows_path(kBuild + "/tobrin.exe") +
                                     " \"%~dp0My Logs\\\" > \"%~dp0out.txt\"\r\n>\"%~dp0code.txt\" echo %ERRORLEVEL%\r\n");
    run_piped("/usr/bin/wine cmd /c '" + windows_path(dir + "run.bat") + "'", locale);
    const std::string out = read_file_bytes(dir + "out.txt");
    const int code = std::atoi(read_file_bytes(dir + "code.txt").c_str());
    const DayLogs::Took took = logs.took(out);
    if (took == DayLogs::kNextDay) {
      expect_next_days_digest(code, out, locale);
      continue;
    }
    EXPECT_EQ(took, DayLogs::kFirstDay) << locale << ": the day of " << utf8(out.substr(0, 12)) << ", not " << logs.days();
    EXPECT_EQ(trimmed(read_file_bytes(dir + "code.txt")), "1") << locale << ": it had mail";
    EXPECT_NE(out.find("Re: photos from the trip --from Hanako Yamada"), std::string::npos) << locale;
  }
}

// What a user downloads, unpacked into a folder of a name with a character
// outside the system's code page, and its demo run from there.
TEST(WindowsDownload, TheUnpackedDemoRunsFromItsOwnFolder) {
  const std::string name = "karvel-" KARVEL_VERSION "-win64";
  const std::string zip = kBuild + "/" + name + ".zip";
  ASSERT_TRUE(exists(zip)) << "make package-windows";
  std::string dir = fresh_dir("unpacked メニュー/");
  ASSERT_EQ(std::system(("cd '" + dir + "' && cmake -E tar xf '" + zip + "'").c_str()), 0);
  const std::string folder = dir + name + "/";
  for (const char* file : {"karvel.exe", "tobrin.exe", "karvel-demo.bat", "karvel-info.txt", "karvel-state.txt",
                           "capture.log", "README-Windows.txt", "copyright.txt"})
    EXPECT_TRUE(exists(folder + file)) << file;
  EXPECT_EQ(read_file_bytes(folder + "copyright.txt"),
            std::regex_replace(read_file_bytes(kSource + "/packaging/copyright"), std::regex("\n"), "\r\n"))
      << "a text file a double click opens, with Windows line ends";
  const std::string readme = read_file_bytes(folder + "README-Windows.txt");
  EXPECT_EQ(readme.substr(0, 3), "\xEF\xBB\xBF") << "UTF-8 with a byte order mark";
  EXPECT_EQ(readme.find("\n"), readme.find("\r\n") + 1) << "CR LF";
  for (const char* topic : {"if errorlevel", "%~f0", "\"C:\\My Logs\\\"", "wake", "code page", "932"})
    EXPECT_NE(readme.find(topic), std::string::npos) << topic;
  for (const char* exe : {"karvel.exe", "tobrin.exe"}) {
    const std::string bytes = read_file_bytes(folder + exe);
    EXPECT_EQ(bytes.find(".debug_"), std::string::npos) << exe << ": stripped";
    const std::u16string product = u"ProductName";
    EXPECT_NE(bytes.find(std::string(reinterpret_cast<const char*>(product.data()), product.size() * 2)),
              std::string::npos)
        << exe << ": a version resource";
    EXPECT_NE(bytes.find("<longPathAware"), std::string::npos) << exe << ": the manifest";
  }

  WineRun run("@echo off\r\ncd /d \"%~dp0\"\r\nstart /b " + windows_path(kBuild + "/tests/console_dump.exe") +
                  "\r\ncall \"%~dp0" + name + "\\karvel-demo.bat\"\r\nset code=%ERRORLEVEL%\r\n"
                  ">\"%~dp0quit.req\" echo.\r\nexit /b %code%\r\n",
              dir);
  ASSERT_TRUE(run.wait_for_text("Mail digest", 40000).shows("Mail digest"));
  run.send("\033OQ");  // F2: the mail digest, by the unpacked tobrin.exe
  Screen s = run.wait_for_text("back to the menu", 30000);
  EXPECT_TRUE(s.shows("Re: photos from the trip --from Hanako Yamada"));
  run.send("\r");
  ASSERT_TRUE(run.wait_for_text("Mail digest", 30000).shows("Mail digest")) << "back in the menu";
  run.send("q");
  EXPECT_EQ(run.wait_exit(), 0);
  EXPECT_TRUE(exists(folder + "demo-state.txt")) << "the demo's state file beside it";
}

// The console reports clicks, the wheel and size changes as input events:
// they act as in a terminal. wine's terminal backend turns neither the
// terminal's mouse reports nor its size into console events, so the helper
// in the console writes the records a Windows console sends.
TEST(KarvelUnderWine, ClicksAndTheWheel) {
  struct Case {
    const char* what;
    std::string records;
    int code;
  } cases[] = {
      {"a click on a line chooses it", "click 3 3\n", 5},
      {"through a submenu", "click 3 2\nclick 14 3\n", 3},
      {"a click on a frame does nothing", "click 0 3\n", 9},
      {"the wheel moves the bar", "wheel -1 3 3\nwheel -1 3 3\n", 5},
  };
  for (const auto& c : cases) {
    std::string dir = fresh_dir(std::to_string(&c - cases) + "/");
    WineRun run(menu_batch(dir, kMenu), dir);
    ASSERT_TRUE(run.wait_key_wait()) << c.what;
    ASSERT_TRUE(run.wait_for_text("Edit").shows("Edit")) << c.what;
    ASSERT_TRUE(run.send_records(c.records)) << c.what;
    if (c.code == 9) {
      run.send("x");
    } else if (c.records.find("wheel") != std::string::npos) {
      ASSERT_EQ(run.wait_screen([](const Screen& s) { return s.attr(2, 3) == 0x70; }).attr(2, 3), 0x70u) << c.what;
      run.send("\r");
    }
    EXPECT_EQ(run.wait_exit(), c.code) << c.what;
  }
}

TEST(KarvelUnderWine, AResizeRepaintsAtTheNewSize) {
  std::string dir = fresh_dir();
  WineRun run(menu_batch(dir, {"{ 0}", "[&Edit]", "ID=5", "[E&xit]", "ID=9"}), dir);
  ASSERT_TRUE(run.wait_key_wait());
  ASSERT_TRUE(run.wait_for_text("Edit").shows("Edit"));
  ASSERT_TRUE(run.send_records("size 100 30\n"));
  Screen s = run.wait_screen([](const Screen& x) { return x.text.size() == 30 && x.row(28).size() > 0; });
  ASSERT_EQ(s.text.size(), 30u) << "the console took the new size";
  EXPECT_TRUE(s.shows("Edit"));
  run.send("x");
  EXPECT_EQ(run.wait_exit(), 9);
}

// The user's variables take effect here as on POSIX: NO_COLOR leaves only
// the choice standing out, KARVEL_MOUSE=off leaves the mouse to the console,
// KARVEL_LOG's line ends as every text file written here does.
TEST(KarvelUnderWine, TheUsersVariablesTakeEffect) {
  constexpr unsigned kQuickEdit = 0x40;  // on in the console's own mode, which the menu leaves alone
  std::string dir = fresh_dir();
  WineRun run(menu_batch(dir, {"attr_normal=1f", "attr_cursor=4e", "{ 0}", "[&Mail]", "ID=7", "[E&xit]", "ID=9"}, false,
                         {"NO_COLOR=1", "KARVEL_MOUSE=off", "KARVEL_LOG=karvel.log"}),
              dir);
  ASSERT_TRUE(run.wait_key_wait());
  run.send(kDown);
  Screen s = run.wait_screen([](const Screen& sc) { return sc.attr(2, 2) == 0x70u; });
  EXPECT_EQ(s.attr(2, 2), 0x70u) << "the choice in reverse, not 4e";
  EXPECT_EQ(s.attr(2, 3), 0x07u) << "the rest grey on black, not 1f";
  EXPECT_EQ(s.input_mode & kQuickEdit, kQuickEdit) << "quick edit stays the console's: " << std::hex << s.input_mode;
  run.send("m");
  EXPECT_EQ(run.wait_exit(), 7);
  const std::string log = read_file_bytes(dir + "karvel.log");
  EXPECT_TRUE(log.ends_with(" 7 hotkey Mail\r\n")) << log;
}

// Quick edit takes a click for the start of a selection: off while the menu
// runs, as the user had it once it ends.
TEST(KarvelUnderWine, QuickEditIsOffWhileTheMenuRunsAndBackAfterwards) {
  constexpr unsigned kQuickEdit = 0x40, kMouseInput = 0x10, kExtendedFlags = 0x80;
  std::string dir = fresh_dir();
  // The user's own mode: quick edit on, set by the helper before the menu.
  WineRun run("@echo off\r\ncd /d \"%~dp0\"\r\nstart /b " + windows_path(kBuild + "/tests/console_dump.exe") +
                  "\r\n:wait\r\nif not exist go.txt goto wait\r\n" +
                  windows_path(kBuild + "/tests/karvel_e2e.exe") + " \"%~f0\"\r\n>code.txt echo %ERRORLEVEL%\r\n" +
                  ":hold\r\nif not exist quit.req goto hold\r\nexit /b\r\n" +
                  crlf_lines({":KARVEL_INI", "{ 0}", "[&Edit]", "ID=5", "[E&xit]", "ID=9", ":END_KARVEL_INI"}),
              dir);
  ASSERT_TRUE(run.send_records("mode " + std::to_string(0x1f7) + "\n"));
  std::ofstream(dir + "go.txt") << "";
  ASSERT_TRUE(run.wait_key_wait());
  Screen during = run.dump();
  EXPECT_EQ(during.input_mode & kQuickEdit, 0u) << std::hex << during.input_mode;
  EXPECT_EQ(during.input_mode & kMouseInput, kMouseInput) << std::hex << during.input_mode;
  run.send("x");
  ASSERT_TRUE(run.terminal().wait_until([&] { return exists(dir + "code.txt"); }, 20000));
  Screen after = run.dump();
  EXPECT_EQ(after.input_mode & ~kExtendedFlags, 0x1f7u & ~kExtendedFlags) << std::hex << after.input_mode;
}

// A UTF-8 menu with every kind of cluster, read back from the console
// buffer cell by cell: each caption in the cells the conversion gave it and
// the frame closed on every row. wine's console holds one UTF-16 unit a cell,
// so a cluster of more units than cells keeps only its first character there
// (the cells after it were put back); an accent written apart is composed.
TEST(KarvelUnderWine, AUtf8MenuShowsEachClusterInItsCells) {
  struct Caption {
    const char* utf8;
    const char* shown;  // what wine's cells hold
  } captions[] = {
      {"Café Noir", "Café Noir"}, {"Cafe\u0301", "Café"},  {"Ελληνικά", "Ελληνικά"}, {"Русский", "Русский"},
      {"한국어", "한국어"},       {"𠮷野家", "𠮷野家"},    {"🍣 寿司", "🍣 寿司"},     {"❤️", "❤️"},
      {"👍🏽", "👍"},            {"🇯🇵", "🇯"},           {"👨‍👩‍👧 Family", "👨 Family"},
      {"ｶﾀｶﾅ", "ｶﾀｶﾅ"},          {"カタカナ", "カタカナ"},
  };
  std::string dir = fresh_dir();
  std::string menu = "{ 0}\r\n";
  int id = 0;
  for (const Caption& c : captions) menu += std::string("[") + c.utf8 + "]\r\nID=" + std::to_string(++id) + "\r\n";
  std::string batch = "@echo off\r\ncd /d " + windows_path(dir) + "\r\nset KARVEL_AMBIGUOUS=narrow\r\nstart /b " +
                      windows_path(kBuild + "/tests/console_dump.exe") + "\r\n" +
                      windows_path(kBuild + "/tests/karvel_e2e.exe") + " " + windows_path(dir + "run.bat") +
                      "\r\n>code.txt echo %ERRORLEVEL%\r\n>quit.req echo.\r\nexit /b 0\r\n:KARVEL_INI\r\n" + menu +
                      ":END_KARVEL_INI\r\n";
  WineRun run(batch, dir);
  ASSERT_TRUE(run.wait_key_wait());
  Screen s = run.dump();
  // The frame's right side: the column of the top row's corner on every row.
  const std::vector<std::string> top = utf8_characters(s.text[1]);
  int right = -1;
  for (size_t col = 0; col < top.size(); ++col)
    if (top[col] == "┐") right = static_cast<int>(col);
  ASSERT_GT(right, 0) << s.row(1);
  for (size_t i = 0; i < std::size(captions); ++i) {
    const size_t row = 2 + i;
    EXPECT_NE(s.row(row).find(captions[i].shown), std::string::npos) << s.row(row);
    const std::vector<std::string> cells = utf8_characters(s.text[row]);
    // Cells as the buffer holds them: one UTF-16 unit each, a surrogate
    // pair (two cells) one character here.
    int col = 0;
    for (const std::string& c : cells) {
      if (c == "│" && col > 0) break;
      col += c.size() == 4 ? 2 : 1;
    }
    EXPECT_EQ(col, right) << "the frame closes on row " << row << ": " << s.text[row];
  }
  run.send("\033");
  EXPECT_EQ(run.wait_exit(), 0);
}

// A UTF-8 menu on a UTF-8 terminal: every character as written, in the
// cells the terminal gives it, and the file's own bytes in what leaves.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/cp932_unicode.h"
#include "tests/e2e/pty_session.h"
#include "tests/sjis_helper.h"

namespace {

const std::string kKarvel = KARVEL_E2E_BINARY;

struct Caption {
  const char* utf8;
  int cells;
  // An emoji sequence at the caption's start that libvterm (0.1, older
  // Unicode) does not draw as one two-cell character: the parts apart, or
  // the heart with its selector in one cell. The launcher places the cursor
  // by position after it, so what follows keeps its cells all the same.
  const char* unjoined = nullptr;
};
// The table of the issue, in file order; ambiguous characters narrow.
const Caption kCaptions[] = {
    {"Café Noir", 9},
    {"Cafe\u0301", 4},
    {"Ελληνικά", 8},
    {"Русский", 7},
    {"한국어", 6},
    {"𠮷野家", 6},
    {"🍣 寿司", 7},
    {"❤️", 2, "❤️"},
    {"👍🏽", 2, "👍🏽"},
    {"🇯🇵", 2},
    {"👨‍👩‍👧 Family", 9, "👨‍👩‍👧"},
    {"ｶﾀｶﾅ", 4},
    {"カタカナ", 8},
};

std::string table_menu() {
  std::string s = ":KARVEL_INI\r\n{ 0}\r\n";
  int id = 0;
  for (const Caption& c : kCaptions) {
    s += std::string(id == 0 ? "[&" : "[") + c.utf8 + "]\r\n";
    s += "ID=" + std::to_string(++id) + "\r\n";
  }
  return write_temp_file("clusters.bat", s + ":END_KARVEL_INI\r\n");
}

std::string screen(PtySession& s, int rows = 25) {
  std::string text = "\n";
  for (int row = 0; row < rows; ++row) text += s.row_text(row) + "\n";
  return text;
}

int row_holding(PtySession& s, const std::string& utf8) {
  for (int row = 0; row < 25; ++row)
    if (s.row_text(row).find(utf8) != std::string::npos) return row;
  return -1;
}

int column_of(PtySession& s, int row, const std::string& cell) {
  for (int col = 0; col < 80; ++col)
    if (s.cell_text(col, row) == cell) return col;
  return -1;
}

std::string cells(PtySession& s, int row, int from, int count) {
  std::string text;
  for (int col = from; col < from + count; ++col) text += s.cell_text(col, row);
  return text;
}

}  // namespace

// Each caption as written, in its own cells: the cell after it is the
// blank before the frame, and the frame's right side is one column on
// every row, so nothing was shifted by a width the terminal sees otherwise.
TEST(ClustersInATerminal, EachCaptionShowsAsWrittenInItsCellsAndTheFrameCloses) {
  PtySession s({kKarvel, table_menu()}, 80, 25, {"KARVEL_AMBIGUOUS=narrow"});
  const int last = static_cast<int>(std::size(kCaptions)) - 1;
  ASSERT_TRUE(s.wait_until([&] { return row_holding(s, "カタカナ") >= 0; })) << screen(s);
  const int last_row = row_holding(s, "カタカナ");
  const int start = column_of(s, last_row, "カ");
  ASSERT_GE(start, 1) << screen(s);
  const int right = [&] {
    for (int col = 79; col > start; --col)
      if (s.cell_text(col, last_row) != " ") return col;
    return -1;
  }();
  for (int i = 0; i <= last; ++i) {
    const Caption& c = kCaptions[i];
    const int row = last_row - (last - i);
    SCOPED_TRACE(c.utf8);
    if (c.unjoined) {
      const std::string sequence = c.unjoined;
      EXPECT_EQ(sequence.find(s.cell_text(start, row)), 0u) << "its first cell starts it";
      EXPECT_EQ(cells(s, row, start + 2, c.cells - 2), std::string(c.utf8).substr(sequence.size()));
      EXPECT_NE(s.output().find(sequence), std::string::npos) << "the sequence was sent whole";
    } else {
      EXPECT_EQ(cells(s, row, start, c.cells), c.utf8) << screen(s);
    }
    EXPECT_EQ(s.cell_text(start + c.cells, row), " ");
    EXPECT_EQ(s.cell_text(right, row), s.cell_text(right, last_row)) << "the frame's right side";
    EXPECT_EQ(s.cell_text(start - 1, row), s.cell_text(start - 1, last_row)) << "and its left";
  }
  EXPECT_EQ(screen(s).find('?'), std::string::npos) << screen(s);
  s.send("c");
  EXPECT_EQ(s.wait_exit(), 1);
}

// Plain mode on the terminal and the log: the captions in the file's own
// UTF-8, never a code standing for them.
TEST(ClustersInATerminal, PlainModeAndTheLogCarryTheFilesText) {
  const std::string dir = temp_dir() + "clusters-plain/";
  std::filesystem::create_directories(dir);
  std::filesystem::remove(dir + "log");
  PtySession s({"/usr/bin/env", "KARVEL_PLAIN=1", "KARVEL_LOG=" + dir + "log", kKarvel, table_menu()}, 80, 25,
               {"KARVEL_AMBIGUOUS=narrow"});
  ASSERT_TRUE(s.wait_until([&] { return row_holding(s, "13. カタカナ") >= 0; })) << screen(s);
  for (const Caption& c : kCaptions) EXPECT_GE(row_holding(s, c.utf8), 0) << c.utf8 << screen(s);
  EXPECT_EQ(s.output().find("\xEE\x80"), std::string::npos) << "no private-use character";
  s.send("11\r");
  EXPECT_EQ(s.wait_exit(), 11);
  const std::string log = read_file_bytes(dir + "log");
  EXPECT_NE(log.find(" 11 typed 👨‍👩‍👧 Family\n"), std::string::npos) << log;
}

// 2,000 distinct characters outside JIS, 16 to a caption: the first 1,880
// as written and "?" after, each in the cells it takes; the chosen
// caption's own text in the log all the same.
TEST(ClustersInATerminal, PastTheCodesAQuestionMarkOnScreenAndTheTextInTheLog) {
  std::string menu = ":KARVEL_INI\r\n";
  // The menus that are never opened come first in the file, so that the top
  // menu (the last 13 captions) shows where the codes run out.
  for (uint32_t n = 0; n < 125; ++n) {
    if (n % 16 == 0 && n < 112) menu += "{ " + std::to_string(n / 16 + 1) + "}\r\n";
    if (n == 112) menu += "{ 0}\r\n";
    std::string caption = n == 124 ? "&Z" : "";
    for (uint32_t j = n * 16; j < n * 16 + 16; ++j) platform::append_utf8(0x20000 + j, caption);
    menu += "[" + caption + "]\r\nID=" + std::to_string(n + 1) + "\r\n";
  }
  const std::string path = write_temp_file("ext-b.bat", menu + ":END_KARVEL_INI\r\n");
  const std::string dir = temp_dir() + "clusters-ext-b/";
  std::filesystem::create_directories(dir);
  std::filesystem::remove(dir + "log");
  PtySession s({"/usr/bin/env", "KARVEL_LOG=" + dir + "log", kKarvel, path});
  std::string first, last;
  for (uint32_t j = 112 * 16; j < 113 * 16; ++j) platform::append_utf8(0x20000 + j, first);
  for (uint32_t j = 1984; j < 2000; ++j) platform::append_utf8(0x20000 + j, last);
  ASSERT_TRUE(s.wait_until([&] { return row_holding(s, first) >= 0; })) << screen(s);
  const int row = row_holding(s, first);
  const int start = column_of(s, row, first.substr(0, 4));
  ASSERT_GE(start, 0);
  std::string written;
  for (uint32_t j = 117 * 16; j < 1880; ++j) platform::append_utf8(0x20000 + j, written);
  EXPECT_EQ(cells(s, row + 5, start, 24), written + "? ? ? ? ") << "the 118th caption, 8 as written" << screen(s);
  EXPECT_EQ(cells(s, row + 12, start + 27, 7), "? ? ?  ") << "each in its two cells, after the hotkey's Z";
  s.send("z");
  EXPECT_EQ(s.wait_exit(), 125);
  EXPECT_NE(read_file_bytes(dir + "log").find(" 125 hotkey Z" + last + "\n"), std::string::npos)
      << read_file_bytes(dir + "log");
}

// Without KARVEL_AMBIGUOUS the files are read before the terminal has said
// how it draws Greek and Cyrillic. A UTF-8 file that holds them asks it
// before the first frame and is read again with the answer, so that they
// show as written on a terminal that draws them narrow; a terminal that
// answers too late or never gets the first frame after a short wait, with
// the two-cell forms that show right at either width. A file without such
// characters never waits for an answer.
TEST(ClustersInATerminal, TheProbesAnswerCountsForGreekAndCyrillic) {
  const std::string greek = write_temp_file(
      "ambiguous.bat", ":KARVEL_INI\r\n{ 0}\r\n[Ελληνικά]\r\nID=1\r\n[Русский]\r\nID=2\r\n[&Quit]\r\nID=9\r\n:END_KARVEL_INI\r\n");
  const std::string ascii =
      write_temp_file("ascii.bat", ":KARVEL_INI\r\n{ 0}\r\n[Greek]\r\nID=1\r\n[Russian]\r\nID=2\r\n[&Quit]\r\nID=9\r\n:END_KARVEL_INI\r\n");
  const std::string early_probe = "\033[2H\xce\x95\033[6n";
  struct Case {
    const char* name;
    const std::string& menu;
    Answers answers;
    const char* shown;  // the first caption's row holds it
    bool asked_early;
  } cases[] = {
      {"answered at once", greek, Answers::kAtOnce, "Ελληνικά", true},
      {"answered after the frame", greek, Answers::kHeld, "Ε λ λ η ν ι κ ά", true},
      {"never answered", greek, Answers::kNever, "Ε λ λ η ν ι κ ά", true},
      {"an ASCII menu", ascii, Answers::kAtOnce, "Greek", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtySession s({kKarvel, c.menu}, 80, 25, {}, c.answers);
    ASSERT_TRUE(s.wait_until([&] { return row_holding(s, c.shown) >= 0; })) << screen(s);
    const int row = row_holding(s, c.shown);
    if (c.answers == Answers::kAtOnce && c.asked_early) {
      EXPECT_NE(s.row_text(row + 1).find("Русский"), std::string::npos) << screen(s);
    }
    EXPECT_EQ(s.output().find(early_probe) != std::string::npos, c.asked_early);
    if (c.answers == Answers::kHeld) s.release_answers();
    s.send("q");
    EXPECT_EQ(s.wait_exit(), 9) << "a late answer is no key" << screen(s);
  }
}

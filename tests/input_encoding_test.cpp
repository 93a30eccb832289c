/*
 * Feeds UTF-8 and Shift-JIS bytes through the launcher's readers and checks what reaches the
 * captions, the settings, the screen and the file written back. The first tests take the detector
 * and the converter by themselves; later ones write a temporary file, read it into a launcher and
 * look at its state. Text that is shown ends up in Shift-JIS, while file names and commands keep
 * the bytes of their file, with a note of their encoding beside them.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "launcher/core/menu_file.h"
#include "launcher/screen/info_box.h"
#include "launcher/screen/menu_window.h"
#include "launcher/state/utf8_input.h"
#include "launcher/timers/write_back.h"
#include "platform/text_encoding.h"
#include "tests/launcher_fixture.h"
#include "tests/sjis_helper.h"

using namespace karvel;

namespace {

// Starts from fresh evidence at each call and adds the bytes in one piece, so no case influences
// the next and a character cut off at the end counts against UTF-8.
bool reads_as_utf8(std::string_view bytes) {
  Utf8Evidence e;
  e.add(bytes);
  return e.reads_as_utf8();
}

// Lines joined with the given line end, bytes as written (this file is UTF-8).
std::string lines(std::initializer_list<std::string_view> ls, std::string_view end = "\r\n") {
  std::string s;
  for (auto l : ls) s.append(l).append(end);
  return s;
}

}  // namespace

// --- Telling UTF-8 from Shift-JIS ---------------------------------------

TEST(Utf8Input, RealShiftJisTextIsNeverTakenForUtf8) {
  const char* texts[] = {
      "メール",                  // katakana
      "ひらがなのメニュー",      // hiragana and katakana
      "漢字の表示と終了",        // kanji
      "日本語入力",              //
      "ﾊﾝｶｸｶﾀｶﾅ",                // half-width katakana
      "ﾃｽﾄ ﾄｰｸ ﾃﾞｰﾀ",            // half-width pairs that begin like UTF-8 ones
      "┌─┬─┐│├┼┤└┴┘",          // box characters
      "■□◆◇・",                // marks
      "[&Fファイル]",            // an item line
      "info=メモ.txt",           // a setting
      "ＡＢＣ１２３",            // full-width letters and digits
  };
  // "ﾃｽﾄ ﾄｰｸ" shows how close the two can come: ﾃｽ is C3 BD, a well-formed UTF-8 pair, but the ﾄ
  // after it is C4 followed by a blank, which is broken UTF-8. One such break decides against
  // UTF-8.
  for (const char* t : texts) EXPECT_FALSE(reads_as_utf8(sjis(t))) << t;
}

TEST(Utf8Input, WellFormedUtf8WithAMultiByteCharacter) {
  struct Case {
    const char* what;
    std::string bytes;
    // True takes at least one multi-byte character and no malformed byte, so plain ASCII gives
    // false too.
    bool utf8;
  } cases[] = {
      {"katakana", "[&Mメール]", true},
      {"Latin", "café", true},
      {"half-width katakana", "ｶﾀｶﾅ", true},
      {"four bytes", "\xF0\x9F\x98\x80", true},
      {"plain ASCII reads the same either way", "locate=1,2", false},
      {"overlong slash", "\xC0\xAF", false},
      {"surrogate", "\xED\xA0\x80", false},
      {"past U+10FFFF", "\xF4\x90\x80\x80", false},
      {"cut short", "\xE3\x83", false},
      {"one bad byte among good ones", "メール\xFF", false},
  };
  for (const auto& c : cases) EXPECT_EQ(reads_as_utf8(c.bytes), c.utf8) << c.what;
}

TEST(Utf8Input, ConvertsToShiftJisWithAQuestionMarkForTheRest) {
  struct Case {
    std::string utf8, cp932;
  } cases[] = {
      {"メール", sjis("メール")},
      {"ｶﾅ and 漢字", sjis("ｶﾅ and 漢字")},
      {"〜", "\x81\x60"},
      {"café", "caf?"},
      {"\xF0\x9F\x98\x80x", "?x"},
      {"a\xFF" "b", "a?b"},
      {"a\xE3\x83", "a?"},
      {"\xE3\x83" "A", "?A"},
      {"plain", "plain"},
  };
  // A character with no Shift-JIS form and a broken sequence each become a single question mark,
  // whatever their length: the four bytes F0 9F 98 80 give one, and so does a cut-off E3 83, while
  // the A behind it survives.
  for (const auto& c : cases) EXPECT_EQ(platform::utf8_to_cp932(c.utf8), c.cp932) << c.utf8;
}

// --- UTF-8 files --------------------------------------------------------

TEST(Utf8Input, AMenuDefinitionBlockInUtf8IsShownInShiftJis) {
  LauncherAt at;
  // The FF in the rem line would rule out UTF-8 if it counted, so the captions come out right only
  // when the evidence is gathered inside the block.
  std::string file = lines({"rem 漢字 outside the block decides nothing: \xFF", ":KARVEL_INI", "info=メモ.txt",
                            "wallpaper=\"壁紙\"", "{ 0}", "[&Mメール]", "ID=1", "[é]", "ID=2", ":END_KARVEL_INI"});
  ASSERT_EQ(read_menu_file(at.k, write_temp_file("utf8.bat", file), kMenuDefinition), kReadOk);
  EXPECT_EQ(at.k.table.items[0].caption, sjis("Mメール"));
  EXPECT_EQ(at.k.table.items[0].hotkey, 'M');
  EXPECT_EQ(at.k.table.items[1].caption, "?") << "no Shift-JIS form";
  EXPECT_EQ(at.k.settings.info, "メモ.txt") << "a file name keeps the file's bytes";
  EXPECT_EQ(at.k.settings.wallpaper, sjis("\"壁紙\"")) << "a pattern is shown";

  // Without quotes the same key holds a command, so this value is left unconverted.
  LauncherAt command;
  file = lines({":KARVEL_INI", "wallpaper=echo 壁紙", "{ 0}", "[メール]", ":END_KARVEL_INI"}, "\n");
  ASSERT_EQ(read_menu_file(command.k, write_temp_file("cmd.bat", file), kMenuDefinition), kReadOk);
  EXPECT_EQ(command.k.settings.wallpaper, "echo 壁紙") << "a command runs as written";
}

// Where a file name or a command becomes a system call's text, its bytes
// are read in the encoding of the file that held them.
TEST(Utf8Input, ANameOrACommandKeepsTheEncodingOfItsFile) {
  using platform::NameText;
  struct Case {
    const char* what;
    std::string file;
    // The last case sets no wallpaper, so that form stays kShiftJis although the mark makes the
    // file UTF-8: a form is noted with the value it belongs to, not for the whole file.
    NameText info, wallpaper;
  } cases[] = {
      {"Shift-JIS", lines({":KARVEL_INI", sjis("info=メモ.txt"), sjis("wallpaper=type 壁紙.txt"), "{ 0}", "[a]",
                           ":END_KARVEL_INI"}),
       NameText::kShiftJis, NameText::kShiftJis},
      {"UTF-8", lines({":KARVEL_INI", "info=Café\\メモ.txt", "wallpaper=type 壁紙.txt", "{ 0}", "[a]",
                       ":END_KARVEL_INI"}),
       NameText::kUtf8, NameText::kUtf8},
      {"UTF-8 by its mark, ASCII values", std::string(kByteOrderMark) + lines({":KARVEL_INI", "info=memo.txt",
                                                                               "{ 0}", "[a]", ":END_KARVEL_INI"}),
       NameText::kUtf8, NameText::kShiftJis},
  };
  for (const auto& c : cases) {
    LauncherAt at;
    ASSERT_EQ(read_menu_file(at.k, write_temp_file("names.bat", c.file), kMenuDefinition), kReadOk) << c.what;
    EXPECT_EQ(at.k.settings.info_form, c.info) << c.what;
    EXPECT_EQ(at.k.settings.wallpaper_form, c.wallpaper) << c.what;
  }
}

TEST(Utf8Input, AByteOrderMarkMakesAFileUtf8AndIsNoPartOfItsFirstLine) {
  LauncherAt at;
  // The content is pure ASCII, so only the mark can tell the encoding. Left in place, it would
  // stand in front of the line that opens the block.
  std::string file = std::string(kByteOrderMark) + lines({":KARVEL_INI", "{ 0}", "[ab]", ":END_KARVEL_INI"});
  ASSERT_EQ(read_menu_file(at.k, write_temp_file("bom.bat", file), kMenuDefinition), kReadOk);
  EXPECT_EQ(at.k.table.items[0].caption, "ab");

  LauncherAt sjis_file;
  file = crlf_lines({":KARVEL_INI", "{ 0}", "[メール]", ":END_KARVEL_INI"});
  ASSERT_EQ(read_menu_file(sjis_file.k, write_temp_file("sjis.bat", file), kMenuDefinition), kReadOk);
  EXPECT_EQ(sjis_file.k.table.items[0].caption, sjis("メール")) << "a Shift-JIS file as today";
}

TEST(Utf8Input, AnInformationFileInUtf8IsCutInItsShiftJisForm) {
  LauncherAt at;
  at.k.table.items[0].caption = "File";
  at.k.table.items[0].id = 1;
  at.k.table.item_count = 1;
  ASSERT_TRUE(draw_menu_window(at.k, 0, 0, 0));
  load_info_text(at.k, write_temp_file("info.txt", lines({"abc", "あいう", "☃"})));
  draw_info_box(at.k);
  // The box is six cells wide inside its frame, and Shift-JIS text takes as many bytes as cells:
  // あいう fills it with 6 bytes, where its 9 UTF-8 bytes would not fit. For the same reason the box
  // column serves as a byte offset into the row.
  EXPECT_EQ(utf8(at.p.row_text(2).substr(static_cast<size_t>(at.k.screen.info_box_col))), "│abc   │");
  EXPECT_EQ(utf8(at.p.row_text(3).substr(static_cast<size_t>(at.k.screen.info_box_col))), "│あいう│");
  EXPECT_EQ(utf8(at.p.row_text(4).substr(static_cast<size_t>(at.k.screen.info_box_col))), "│?     │");
}

// --- Write-back in the file's own form ----------------------------------

namespace {

// Reads a menu that holds the item ID=3 first, so that the state's item lines have an item to land
// on, then reads the state file and writes it back to the same path. The result is the file's raw
// bytes, line ends and mark included.
std::string written_back(const std::string& state) {
  LauncherAt at(8, 0);
  read_menu_file(at.k, write_temp_file("m.bat", crlf_lines({":KARVEL_INI", "{ 0}", "[a]", "ID=3", ":END_KARVEL_INI"})),
                 kMenuDefinition);
  std::string path = write_temp_file("state.txt", state);
  read_menu_file(at.k, path, kTimerState);
  write_back_state_file(at.k, path);
  return read_file_bytes(path);
}

}  // namespace

TEST(StateFileForm, WrittenBackInItsOwnBytesAndLineEnds) {
  struct Case {
    const char* what;
    // In the first case the two STARTTIME lines collapse into the later one under a single ID=3,
    // and the change line is not written back. With mixed line ends the first line decides for
    // all: an LF there turns the CR LF of later lines into LF.
    std::string state, after;
  } cases[] = {
      {"UTF-8 with CR LF", lines({"info=メモ.txt", "ID=3", "STARTTIME=10:00", "ID=3", "STARTTIME=11:00", "change"}),
       lines({"info=メモ.txt", "ID=3", "STARTTIME=11:00"})},
      {"UTF-8 with LF", lines({"wallpaper=\"壁紙\"", "ID=3", "CHECK=on", "change"}, "\n"),
       lines({"wallpaper=\"壁紙\"", "ID=3", "CHECK=on"}, "\n")},
      {"a byte order mark stays",
       std::string(kByteOrderMark) + lines({"shadow=on", "ID=3", "CHECK=on", "SHADOW=off", "change"}),
       std::string(kByteOrderMark) + lines({"ID=3", "CHECK=on", "SHADOW=off"})},
      {"Shift-JIS with CR LF", crlf_lines({"info=メモ.txt", "ID=3", "CHECK=on", "change"}),
       crlf_lines({"info=メモ.txt", "ID=3", "CHECK=on"})},
      {"mixed line ends: the first line's", "shadow=on\nID=3\r\nCHECK=on\r\nchange\r\n", "shadow=on\nID=3\nCHECK=on\n"},
      {"mixed, CR LF first", "shadow=on\r\nID=3\nCHECK=on\nchange", "shadow=on\r\nID=3\r\nCHECK=on\r\n"},
      {"one line without an end", "change", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(written_back(c.state), c.after) << c.what;
}

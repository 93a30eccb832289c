/*
 * Checks how CP932 text is turned into the terminal's character set, first in the converter alone,
 * then through StdoutConsole writing to a temporary file that is read back as bytes. The converter
 * keeps an unfinished lead byte between writes, so the tests cut characters in two and end the
 * text explicitly. The last test adds cluster codes, which must be resolved before the bytes
 * leave.
 */
#include <gtest/gtest.h>

#include "platform/grapheme.h"

#include <vector>

#include "platform/console_out.h"
#include "platform/text_encoding.h"
#include "tests/sjis_helper.h"

namespace {

// Feeds the pieces one write at a time, then ends the text.
std::string to_utf8(std::vector<std::string> writes) {
  platform::Cp932Converter c("UTF-8");
  EXPECT_TRUE(c.ok());
  std::string out;
  for (auto& w : writes) c.convert(w, out);
  // A lead byte still waiting for its partner comes out here: "ab" followed by 82 gives "ab?".
  c.finish(out);
  return out;
}

}  // namespace

TEST(Cp932Converter, ConvertsForAUtf8Terminal) {
  // Some literals are split because a hex escape swallows each hex digit after it: "\x80a" would
  // be read as one escape, not as byte 80 and the letter a.
  struct Case {
    const char* what;
    std::vector<std::string> writes;
    std::string utf8;
  } cases[] = {
      {"kana and kanji", {sjis("メールが来ています\n")}, "メールが来ています\n"},
      {"a character split between two writes", {"\x82", "\xa0x"}, "あx"},
      {"half-width katakana", {"\xb1\xb8"}, "ｱｸ"},
      {"tab and line feed pass", {"a\tb\n"}, "a\tb\n"},
      {"an escape sequence never reaches the terminal", {"\x1b[2J\r\x07"}, "?[2J??"},
      {"unmapped bytes take one placeholder each", {"\x80" "a\xa0" "b\xfd\xfe\xff"}, "?a?b???"},
      {"a lead byte before a control byte", {"\x82\x1b" "A"}, "??A"},
      {"a lead byte followed by a blank", {"\x82 A"}, "? A"},
      {"text ending on a lead byte", {"ab\x82"}, "ab?"},
      {"DEL is a control byte", {"\x7f"}, "?"},
  };
  for (const auto& c : cases) EXPECT_EQ(to_utf8(c.writes), c.utf8) << c.what;
}

TEST(Cp932Converter, ShiftJisCharsetNamesNeedNoConversion) {
  for (const char* n : {"SHIFT_JIS", "Shift-JIS", "sjis", "CP932", "WINDOWS-31J"})
    EXPECT_TRUE(platform::is_sjis_charset(n)) << n;
  for (const char* n : {"UTF-8", "EUC-JP", "ANSI_X3.4-1968"}) EXPECT_FALSE(platform::is_sjis_charset(n)) << n;
}

TEST(StdoutConsole, ConvertsTheSystemsTextButNotAPathFromTheCommandLine) {
  for (const char* charset : {static_cast<const char*>(nullptr), "UTF-8"}) {
    std::FILE* f = std::tmpfile();
    {
      // The console lives in an inner scope so that it is gone before the file is rewound and
      // read.
      platform::StdoutConsole out(f, charset);
      // raw() bypasses the conversion, so the path stays Shift-JIS even when the charset is UTF-8
      // and the expected bytes mix both encodings.
      out.raw(sjis("表/メニュー.bat"));
      out.text(sjis("ファイルの記述エラーだよん。\n"));
      out.text("\x82");  // a character split between two writes
      out.text("\xa0\x1b[0m\n");
    }
    std::rewind(f);
    char buf[256] = {};
    size_t n = std::fread(buf, 1, sizeof buf, f);
    std::fclose(f);
    // With UTF-8, 82 and A0 from two writes join into あ and the escape byte becomes "?"; with a
    // null charset the same bytes, escape included, arrive unchanged.
    std::string expected = charset ? sjis("表/メニュー.bat") + "ファイルの記述エラーだよん。\nあ?[0m\n"
                                   : sjis("表/メニュー.bat") + sjis("ファイルの記述エラーだよん。\n") + "\x82\xa0\x1b[0m\n";
    EXPECT_EQ(std::string(buf, n), expected) << (charset ? charset : "no conversion");
  }
}

namespace {

std::string written_through(const char* charset, const platform::ClusterCodes& codes, std::string_view cp932) {
  std::FILE* f = std::tmpfile();
  {
    platform::StdoutConsole out(f, charset);
    out.use_cluster_codes(&codes);
    for (char byte : cp932) out.text(std::string(1, byte));  // every code split between two writes
  }
  std::rewind(f);
  std::string got;
  // c is an int so that a byte FF is not mistaken for EOF.
  for (int c; (c = std::fgetc(f)) != EOF;) got.push_back(static_cast<char>(c));
  std::fclose(f);
  return got;
}

}  // namespace

// A caption of a UTF-8 file, converted with the run's cluster codes: a UTF-8
// terminal gets the file's own bytes back, a file or pipe (Shift-JIS as
// ever) and another character set get its Shift-JIS form, never a code.
TEST(StdoutConsole, ClusterCodesLeaveAsTheTextTheyStandFor) {
  if (!platform::unicode_version()) GTEST_SKIP() << "this build has no grapheme segmentation";
  const std::string file = "Caf\u00e9 \u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac \U00020BB7\u91ce "
                           "\U0001F363 \uAC00\n";
  platform::ClusterCodes codes;
  codes.enable(platform::ClusterCodes::Ambiguous::kNarrow);
  const std::string cp932 = platform::utf8_to_cp932(file, codes);
  // Had no character needed a code, the comparisons below would prove nothing about codes.
  ASSERT_FALSE(codes.empty());
  EXPECT_EQ(written_through("UTF-8", codes, cp932), file);
  const std::string shift_jis = platform::utf8_to_cp932(file);
  EXPECT_EQ(written_through(nullptr, codes, cp932), shift_jis);
  // The system may not offer this character set; the check is then left out. The expected bytes
  // come from the plain Shift-JIS form, converted in one piece.
  platform::Cp932Converter euc("EUC-JP");
  if (euc.ok()) {
    std::string expected;
    euc.convert(shift_jis, expected);
    euc.finish(expected);
    EXPECT_EQ(written_through("EUC-JP", codes, cp932), expected);
  }
}

#include <gtest/gtest.h>

#include "launcher/core/run.h"
#include "platform/cp932_unicode.h"
#include "platform/grapheme.h"
#include "platform/memory/memory_platform.h"
#include "platform/text_encoding.h"
#include "tests/sjis_helper.h"

namespace {

std::string utf8_lines(std::initializer_list<std::string_view> ls) {
  std::string s;
  for (auto l : ls) s.append(l).append("\r\n");
  return s;
}

using Ambiguous = platform::ClusterCodes::Ambiguous;

struct Converted {
  std::string cp932;
  std::string back;  // the UTF-8 the converted text stands for
};
Converted convert(std::string_view utf8, platform::ClusterCodes& codes) {
  std::string cp932 = platform::utf8_to_cp932(utf8, codes);
  return {cp932, platform::cp932_to_utf8(cp932, codes)};
}

}  // namespace

// Each byte of the converted text is one cell: its length is the width the
// screen shows, and the text it stands for is the file's.
// A build without the segmentation library (Windows, DOS so far) has no
// clusters to give codes to.
class ClusterCodes : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!platform::unicode_version()) GTEST_SKIP() << "this build has no grapheme segmentation";
  }
};

TEST_F(ClusterCodes, EveryClusterKeepsItsTextAndTheTerminalsWidth) {
  struct Case {
    const char* utf8;
    size_t cells;
    Ambiguous ambiguous;
  } cases[] = {
      {"Café Noir", 9, Ambiguous::kNarrow},
      {"Cafe\u0301", 4, Ambiguous::kNarrow},
      {"Ελληνικά", 8, Ambiguous::kNarrow},
      {"Русский", 7, Ambiguous::kNarrow},
      {"Français", 8, Ambiguous::kNarrow},
      {"한국어", 6, Ambiguous::kNarrow},
      {"𠮷野家", 6, Ambiguous::kNarrow},
      {"🍣 寿司", 7, Ambiguous::kNarrow},
      {"❤️", 2, Ambiguous::kNarrow},
      {"👍🏽", 2, Ambiguous::kNarrow},
      {"🇯🇵", 2, Ambiguous::kNarrow},
      {"👨‍👩‍👧 Family", 9, Ambiguous::kNarrow},
      {"ｶﾀｶﾅ", 4, Ambiguous::kNarrow},
      {"カタカナ", 8, Ambiguous::kNarrow},
      // ά has no Shift-JIS form and is narrow everywhere; the rest wide, or
      // left to the screen's fillers while its width is not known.
      {"Ελληνικά", 15, Ambiguous::kWide},
      {"Ελληνικά", 15, Ambiguous::kUnknown},
  };
  for (const auto& c : cases) {
    platform::ClusterCodes codes;
    codes.enable(c.ambiguous);
    const Converted got = convert(c.utf8, codes);
    EXPECT_EQ(got.cp932.size(), c.cells) << c.utf8;
    EXPECT_EQ(got.back, c.utf8);
    EXPECT_EQ(got.cp932.find('?'), std::string::npos) << c.utf8;
    EXPECT_TRUE(codes.first_without_code().empty()) << c.utf8;
  }
}

TEST_F(ClusterCodes, TextKeepsItsShiftJisFormWhereThatIsFaithful) {
  platform::ClusterCodes codes;
  codes.enable(Ambiguous::kNarrow);
  EXPECT_EQ(platform::utf8_to_cp932("[&Mメール] ｶﾅ 漢字", codes), sjis("[&Mメール] ｶﾅ 漢字"));
  EXPECT_TRUE(codes.empty());
  platform::ClusterCodes off;
  EXPECT_EQ(platform::utf8_to_cp932("Café", off), "Caf?") << "a screen that cannot show clusters: as before";
}

// A narrow cluster never takes a byte the reader treats as syntax into its
// code; alone it takes a single byte while those last, then pads.
TEST_F(ClusterCodes, NarrowClustersPairOnlyWithTextAndPadWhenAlone) {
  platform::ClusterCodes codes;
  codes.enable(Ambiguous::kNarrow);
  const std::string items = platform::utf8_to_cp932("[é]{é}&é=é", codes);
  EXPECT_EQ(items.size(), 10u);
  for (char syntax : std::string("[]{}&=")) EXPECT_NE(items.find(syntax), std::string::npos) << syntax;
  for (const char* lone : {"à", "è", "ì", "ò"}) platform::utf8_to_cp932(lone, codes);
  const std::string padded = platform::utf8_to_cp932("ù", codes);
  ASSERT_EQ(padded.size(), 2u) << "the single-byte codes are used up";
  const platform::ClusterCodes::Entry* e = codes.find(static_cast<uint16_t>(
      static_cast<unsigned char>(padded[0]) << 8 | static_cast<unsigned char>(padded[1])));
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->padded);
  EXPECT_EQ(platform::cp932_to_utf8(padded, codes), "ù") << "the blank is the screen's, not the text's";
}

// The file's own private-use characters keep their codes, and no cluster
// gets one of them; one that comes after its code went to a cluster gets
// another code, showing the same.
TEST_F(ClusterCodes, PrivateUseCharactersOfTheFileAreNeverHandedOut) {
  platform::ClusterCodes codes;
  codes.enable(Ambiguous::kNarrow);
  const std::string first = platform::utf8_to_cp932("\uE001 한", codes);
  EXPECT_EQ(first.substr(0, 2), "\xF0\x41");
  EXPECT_EQ(first.substr(3), "\xF0\x40");
  const std::string later = platform::utf8_to_cp932("\uE000", codes);
  EXPECT_NE(later, "\xF0\x40");
  EXPECT_EQ(platform::cp932_to_utf8(later + first, codes), "\uE000\uE001 한");
}

// CJK Extension B from U+20000: more distinct characters than the codes.
// The screen shows the first 1,880 as written and "?" after, in the cells
// the character takes; text leaving the launcher still has every one, and
// the first without a code is named with its line. Past the empty codes
// too, "?" is all there is.
TEST_F(ClusterCodes, WhenTheCodesRunOutTheScreenShowsAQuestionMarkAndTheTextStaysWhole) {
  platform::ClusterCodes codes;
  codes.enable(Ambiguous::kNarrow);
  std::string file, shown;
  for (uint32_t i = 0; i < 2000; i += 16) {
    std::string caption;
    for (uint32_t j = i; j < i + 16 && j < 2000; ++j) platform::append_utf8(0x20000 + j, caption);
    codes.note_line(static_cast<int>(i / 16 + 1));
    file += caption;
    shown += platform::utf8_to_cp932(caption, codes);
  }
  ASSERT_EQ(shown.size(), 2000u * 2) << "each keeps its two cells";
  std::string screen;
  for (size_t at = 0; at < shown.size(); at += 2) {
    const auto code = static_cast<uint16_t>(static_cast<unsigned char>(shown[at]) << 8 |
                                            static_cast<unsigned char>(shown[at + 1]));
    const platform::ClusterCodes::Entry* e = codes.find(code);
    ASSERT_NE(e, nullptr) << at;
    screen += platform::ClusterCodes::screen_text(*e);
  }
  EXPECT_EQ(screen.find('?'), screen.size() - 120 * 2) << "the first 1,880 as written";
  EXPECT_EQ(screen.substr(screen.size() - 4), "? ? ");
  EXPECT_EQ(platform::cp932_to_utf8(shown, codes), file);
  std::string expected;
  platform::append_utf8(0x20000 + 1880, expected);
  EXPECT_EQ(codes.first_without_code(), expected);
  EXPECT_EQ(codes.first_without_code_line(), 1880 / 16 + 1);

  std::string more;
  for (uint32_t j = 2000; j < 1880 + 940 + 2; ++j) platform::append_utf8(0x20000 + j, more);
  const std::string last = platform::utf8_to_cp932(more, codes);
  EXPECT_EQ(last.substr(last.size() - 4), "\xEF\xFC??") << "the last empty code, then nothing";
  EXPECT_EQ(codes.first_without_code(), expected);
}

TEST_F(ClusterCodes, TheUnicodeVersionIsKnown) { EXPECT_STREQ(platform::unicode_version(), "15.0.0"); }

// A whole run on a screen that shows clusters: the menu as written, its
// frame closed, and the result line in the file's own UTF-8.
TEST_F(ClusterCodes, AUtf8MenuShowsAsWrittenAndReportsItsCaption) {
  platform::MemoryPlatform p{80, 25};
  p.shows_clusters = true;
  p.descriptors[5] = "";
  const std::string menu = utf8_lines({":KARVEL_INI", "{ 0}", "[&Café Noir]", "ID=1", "[Ελληνικά]", "ID=2",
                                       "[한국어]", "ID=3", "[𠮷野家]", "ID=4", "[🍣 寿司]", "ID=5",
                                       "[👨‍👩‍👧 Family]", "ID=6", ":END_KARVEL_INI"});
  std::string path = write_temp_file("clusters.bat", menu);
  p.type_later("c");
  karvel::UserEnvironment env;
  env.result_fd = "5";
  const char* argv[] = {"karvel", path.c_str()};
  const int code = karvel::run_karvel(2, argv, p, nullptr, env);
  std::string screen;
  for (int r = 0; r < 25; ++r) screen += p.utf8_row_text(r) + "\n";
  EXPECT_EQ(code, 1) << screen;
  for (const char* caption : {"Café Noir", "Ελληνικά", "한국어", "𠮷野家", "🍣 寿司", "👨‍👩‍👧 Family"})
    EXPECT_NE(screen.find(caption), std::string::npos) << caption << "\n" << screen;
  EXPECT_EQ(screen.find('?'), std::string::npos) << screen;
  EXPECT_EQ(p.descriptors[5], "1 hotkey Café Noir\n");
}

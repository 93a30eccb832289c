/*
 * Checks how bytes of CP932 text are classed and how text is cut without splitting a character.
 * The class of a byte depends on what stands before it: 0x80 is a single byte at the start of a
 * character but a second byte after 0x81.
 */
#include <gtest/gtest.h>

#include "launcher/screen/sjis.h"
#include "tests/sjis_helper.h"

using karvel::sjis_class_at;

TEST(SjisClass, ClassesOfTheBytesOfAText) {
  struct Case {
    const char* what;
    std::string text;
    // 0 is a single byte, 1 a first byte, 2 a second byte and -1 none.
    std::vector<int> classes;  // positions 0, 1, 2, ...
  } cases[] = {
      {"empty text", "", {-1}},
      {"A and one double-byte character", "A" + sjis("あ"), {0, 1, 2, -1}},
      {"first byte before a blank breaks the pair", "\x82 A", {1, -1, 0}},
      {"katakana, A0 and 80 begin as single bytes", "\xb1\xa0\x80", {0, 0, 0}},
      {"80 after a first byte is a second byte", "\x81\x80", {1, 2}},
      {"first byte as the last byte", "a\x82", {0, 1, -1}},
      {"a NUL ends the text", std::string("a\0b", 3), {0, -1, -1}},
  };
  for (const auto& c : cases)
    for (size_t i = 0; i < c.classes.size(); ++i)
      EXPECT_EQ(static_cast<int>(sjis_class_at(c.text, static_cast<int>(i))), c.classes[i]) << c.what << " at " << i;
  EXPECT_EQ(sjis_class_at("abc", -1), karvel::SjisClass::kNone);
}

TEST(SjisClass, CutNeverSplitsADoubleByteCharacter) {
  std::string s = "ab" + sjis("あい");
  // Byte 3 would end inside the first double-byte character, so the cut falls back to 2.
  EXPECT_EQ(karvel::sjis_cut(s, 3), "ab");
  EXPECT_EQ(karvel::sjis_cut(s, 4), "ab" + sjis("あ"));
  EXPECT_EQ(karvel::sjis_cut(s, 99), s);
}

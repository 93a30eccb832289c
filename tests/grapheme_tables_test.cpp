// The tables the Windows build segments and measures by, held to utf8proc's
// answers (the POSIX build's), so that both builds show a file alike.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/cp932_unicode.h"
#include "platform/grapheme.h"
#include "platform/grapheme_tables.h"

namespace {

std::string utf8_of(uint32_t cp) {
  std::string s;
  platform::append_utf8(cp, s);
  return s;
}

}  // namespace

TEST(GraphemeTables, EveryCodePointHasTheLibrarysWidth) {
  int differing = 0;
  for (uint32_t cp = 0; cp < 0x110000; ++cp) {
    if (cp >= 0xd800 && cp < 0xe000) continue;
    const std::string s = utf8_of(cp);
    if (platform::cluster_width(s) == platform::grapheme_tables::cluster_width(s)) continue;
    if (++differing <= 10) ADD_FAILURE() << "U+" << std::hex << cp;
  }
  EXPECT_EQ(differing, 0);
  EXPECT_STREQ(platform::grapheme_tables::unicode_version(), platform::unicode_version());
}

// Text of characters of every class the rules name (and a byte that begins
// no character), in random order: every cluster ends where the library's
// ends, and measures as the library's.
TEST(GraphemeTables, ClustersEndWhereTheLibrarysEnd) {
  const uint32_t kinds[] = {
      0x0d,    0x0a,    0x01,    0x200b,  0x0301,  0xfe0f,  0x1f3fd, 0x200d,  0x1f1ef, 0x1f1f5, 0x0600,
      0x0903,  0x1100,  0x1161,  0x11a8,  0xac00,  0xac01,  0x1f468, 0x1f469, 0x2764,  0x00a9,  0x1f363,
      'a',     ' ',     0x4e00,  0x0395,  0x20bb7, 0xff76,  0x0e33,  0x1f1e6, 0xe0067, 0x0308,
  };
  std::mt19937 random(27);
  std::uniform_int_distribution<size_t> pick(0, std::size(kinds)), length(1, 10);
  for (int round = 0; round < 100000; ++round) {
    std::string text;
    for (size_t n = length(random); n > 0; --n) {
      const size_t k = pick(random);
      text += k == std::size(kinds) ? std::string("\xff") : utf8_of(kinds[k]);
    }
    for (size_t at = 0; at < text.size();) {
      const size_t lib = platform::grapheme_cluster_length(text, at);
      ASSERT_EQ(platform::grapheme_tables::grapheme_cluster_length(text, at), lib) << "at " << at << " of " << text;
      const std::string_view cluster = std::string_view(text).substr(at, lib);
      ASSERT_EQ(platform::grapheme_tables::cluster_width(cluster), platform::cluster_width(cluster)) << text;
      at += lib;
    }
  }
}

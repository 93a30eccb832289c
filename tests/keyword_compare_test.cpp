// The input files' keywords compare as ASCII letters folded and every other
// byte as it is, however long the keyword and wherever the difference lies.
#include <gtest/gtest.h>

#include <string>

#include "launcher/state/keyword_compare.h"

namespace {

bool folded_equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (karvel::ascii_upper(a[i]) != karvel::ascii_upper(b[i])) return false;
  return true;
}

TEST(KeywordCompare, EveryPairOfBytesFoldsOnlyAsciiLetters) {
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b) {
      const std::string x(1, static_cast<char>(a)), y(1, static_cast<char>(b));
      ASSERT_EQ(karvel::same_any_case(x, y), folded_equal(x, y)) << a << " " << b;
    }
}

TEST(KeywordCompare, ADifferenceAtAnyPlaceOfAnyLengthCounts) {
  const std::string key = "currenttimedisp=on+1";
  for (size_t n = 0; n <= key.size(); ++n) {
    const std::string k = key.substr(0, n);
    for (size_t at = 0; at < n; ++at)
      for (char c : {'\0', '@', '`', 'x', 'X', '\xe3', static_cast<char>(k[at] ^ 0x20)}) {
        std::string line = k;
        line[at] = c;
        EXPECT_EQ(karvel::same_any_case(line, k), folded_equal(line, k)) << line;
        EXPECT_EQ(karvel::begins_any_case(line + "tail", k), folded_equal(line, k)) << line;
      }
  }
}

}  // namespace

/*
 * Checks that scan_fields walks a text by a format of d (decimal), x (hexadecimal) and c (one
 * character), counts the fields it matched and stops at the first that fails.
 */
#include <gtest/gtest.h>

#include "launcher/state/formatted_input.h"

TEST(FormattedInput, ReadsAsTheCLibraryDoesInto16Bits) {
  struct Case {
    const char* text;
    const char* format;
    int fields;
    // Holds the values of d and x alone, while fields counts c as well: "10,5" matches three
    // fields but yields two numbers.
    std::vector<int16_t> numbers;
  } cases[] = {
      {"10,5", "dcd", 3, {10, 5}},
      {"10x5", "dcd", 3, {10, 5}},
      {"10 5", "dcd", 3, {10, 5}},       // the blank is the separator
      {"10 ,5", "dcd", 2, {10}},         // the blank is the separator, the comma no number
      {"10,,5", "dcd", 2, {10}},
      {"10", "dcd", 1, {10}},
      {"", "d", 0, {}},
      {"  -3,2", "dcd", 3, {-3, 2}},
      {"+7", "d", 1, {7}},
      {"-", "d", 0, {}},
      {"x1", "d", 0, {}},
      {"65537", "d", 1, {1}},            // wraps modulo 2^16
      {"40000", "d", 1, {-25536}},
      {"1f", "x", 1, {0x1f}},
      {"0x1F", "x", 1, {0x1f}},
      {"0X1f0", "x", 1, {0x1f0}},
      {"zz", "x", 0, {}},
      {"0xg", "x", 1, {0}},
      {" f5", "x", 1, {0xf5}},
      {"9:00-17:00/60", "dcdcdcdcd", 9, {9, 0, 17, 0, 60}},
  };
  for (const auto& c : cases) {
    // Eight slots are enough for the longest case, which reads five numbers.
    int16_t n[8] = {};
    EXPECT_EQ(karvel::scan_fields(c.text, c.format, n), c.fields) << c.text;
    for (size_t i = 0; i < c.numbers.size(); ++i) EXPECT_EQ(n[i], c.numbers[i]) << c.text << " #" << i;
  }
}

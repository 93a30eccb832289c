// The CP932 table against the C library's CP932, which it replaces for UTF-8.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>
#include <random>

#include "platform/console_out.h"
#include "platform/cp932_unicode.h"
#include "platform/key_decoder.h"

namespace {

// glibc's own name for UTF-8 that the table path does not take: iconv all the way.
const char kUtf8ThroughIconv[] = "ISO-10646/UTF8/";

// Returns 0 unless the whole code turns into exactly one code point. A code up to FF is passed as
// one byte, by starting at in + 1.
uint32_t iconv_to_unicode(iconv_t cd, uint16_t code) {
  char in[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xff)};
  char* ip = code > 0xff ? in : in + 1;
  size_t il = code > 0xff ? 2 : 1;
  char out[8];
  char* op = out;
  size_t ol = sizeof out;
  size_t r = iconv(cd, &ip, &il, &op, &ol);
  // Puts the descriptor back into its initial state, so that a code that failed cannot affect the
  // next one.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  uint32_t cp = 0;
  // Of the 8 bytes in out, 4 left over means that one UCS-4 value was written.
  if (r != static_cast<size_t>(-1) && il == 0 && ol == 4) std::memcpy(&cp, out, 4);
  return cp;
}

std::string converted(const char* charset, const std::vector<std::string>& pieces) {
  platform::Cp932Converter c(charset);
  std::string out;
  for (const auto& p : pieces) c.convert(p, out);
  c.finish(out);
  return out;
}

}  // namespace

TEST(Cp932Table, EveryCodeAsTheCLibraryHasIt) {
  iconv_t decode = iconv_open("UCS-4LE", "CP932");
  ASSERT_NE(decode, reinterpret_cast<iconv_t>(-1));
  // The counter is wider than the code: a 16-bit one would wrap from ffff to 0 and the loop would
  // not end.
  for (uint32_t code = 1; code <= 0xffff; ++code)
    ASSERT_EQ(platform::cp932_to_unicode(static_cast<uint16_t>(code)), iconv_to_unicode(decode, static_cast<uint16_t>(code)))
        << std::hex << code;
  iconv_close(decode);

  platform::ToCp932 table = platform::charset_to_cp932("UTF-8"), lib = platform::charset_to_cp932(kUtf8ThroughIconv);
  // Goes through each code point below 10000, then takes samples 3ff apart up to 10ffff.
  for (uint32_t cp = 1; cp <= 0x10ffff; cp += cp < 0x10000 ? 1 : 0x3ff) {
    // Surrogates have no valid UTF-8 form; an encoded one (ED A0 80) is among the malformed inputs
    // of the next test.
    if (cp >= 0xd800 && cp <= 0xdfff) continue;
    std::string utf8, a, b;
    platform::append_utf8(cp, utf8);
    ASSERT_EQ(table(utf8, a), lib(utf8, b)) << std::hex << cp;
    ASSERT_EQ(a, b) << std::hex << cp;
  }
}

TEST(Cp932Table, MalformedInputAsTheCLibraryTakesIt) {
  platform::ToCp932 table = platform::charset_to_cp932("UTF-8"), lib = platform::charset_to_cp932(kUtf8ThroughIconv);
  // Cut sequences, a wrong second byte, overlong forms, an encoded surrogate and stray bytes. The
  // last entry is well-formed, but its character, U+1F600, is not in CP932.
  for (std::string s : {"\xe3", "\xe3\x81", "\xe3\x41", "\xc0\x80", "\xe0\x81\x81", "\xed\xa0\x80",
                        "\xff", "\x80", "\xf0\x9f\x98\x80"}) {
    std::string a, b;
    EXPECT_EQ(table(s, a), lib(s, b)) << testing::PrintToString(s);
    EXPECT_EQ(a, b);
  }
  // Text for the console, cut anywhere, with broken and unmapped bytes.
  std::mt19937 rng(932);
  // The fixed seed makes each run try the same bytes. A round has three pieces of 0 to 6 bytes,
  // about two thirds of them 80 or above, so lead bytes often end up at a cut.
  for (int round = 0; round < 2000; ++round) {
    std::vector<std::string> pieces(3);
    for (auto& p : pieces)
      for (int n = static_cast<int>(rng() % 7); n > 0; --n) p.push_back(static_cast<char>(rng() % 3 ? 0x80 + rng() % 0x80 : rng() % 0x80));
    ASSERT_EQ(converted("UTF-8", pieces), converted(kUtf8ThroughIconv, pieces)) << round;
  }
}

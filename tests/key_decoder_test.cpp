/*
 * Feeds terminal bytes to a KeyDecoder and compares the keys it puts into the out queue, the mouse
 * and suspend events it hands to a callback, and the position report it holds until the caller
 * takes it. Keys come out as DOS-style bytes: characters in CP932, special keys as a NUL followed
 * by a scan code. Time passes only through elapse, so the waits after an Escape or a cut-off
 * sequence are tested without real delay.
 */
#include <gtest/gtest.h>

#include "platform/key_decoder.h"
#include "tests/sjis_helper.h"

namespace {

// Feeds the bytes with no time passing, then lets 100 ms pass.
std::string decode(const std::string& input, bool then_wait = true) {
  platform::KeyDecoder d(platform::utf8_to_cp932());
  std::deque<uint8_t> out;
  for (char c : input) d.feed(static_cast<uint8_t>(c), out);
  // Without this a trailing Escape would stay undecided, since it may still begin a sequence.
  if (then_wait) d.elapse(platform::KeyDecoder::kEscapeTimeoutMs, out);
  return std::string(out.begin(), out.end());
}

// The NUL needs the constructor that takes a count and a character; the literal "\0" would give an
// empty string.
std::string scan(uint8_t code) { return std::string(1, '\0') + static_cast<char>(code); }

}  // namespace

// The second parameter of a key sequence names the modifier, 2 for Shift, 3 for Alt and 5 for
// Ctrl, and each picks another scan code: F1 alone is 3b, then 54, 68 and 5e. In the literals an
// octal escape ends after three digits, so "\0331" is Escape followed by the digit 1.
TEST(KeyDecoder, SequencesOfEachTerminalFamily) {
  struct Case {
    const char* what;
    std::string input;
    std::string keys;
  } cases[] = {
      {"CSI arrows", "\033[A\033[B\033[C\033[D", scan(0x48) + scan(0x50) + scan(0x4d) + scan(0x4b)},
      {"SS3 arrows (application cursor keys)", "\033OA\033OD", scan(0x48) + scan(0x4b)},
      {"Home and End, three forms", "\033[H\033OF\033[1~\033[4~\033[7~\033[8~",
       scan(0x47) + scan(0x4f) + scan(0x47) + scan(0x4f) + scan(0x47) + scan(0x4f)},
      {"Insert Delete PgUp PgDn", "\033[2~\033[3~\033[5~\033[6~", scan(0x52) + scan(0x53) + scan(0x49) + scan(0x51)},
      {"xterm F1-F4", "\033OP\033OQ\033OR\033OS", scan(0x3b) + scan(0x3c) + scan(0x3d) + scan(0x3e)},
      {"VT220 F1-F4", "\033[11~\033[14~", scan(0x3b) + scan(0x3e)},
      {"Linux console F1-F5", "\033[[A\033[[E", scan(0x3b) + scan(0x3f)},
      {"F5-F10", "\033[15~\033[17~\033[21~", scan(0x3f) + scan(0x40) + scan(0x44)},
      {"F11 and F12", "\033[23~\033[24~", scan(0x85) + scan(0x86)},
      {"Shift, Alt and Ctrl with F1", "\033[1;2P\033[1;3P\033[1;5P", scan(0x54) + scan(0x68) + scan(0x5e)},
      {"Shift-F5, Ctrl-F10, Alt-F12", "\033[15;2~\033[21;5~\033[24;3~", scan(0x58) + scan(0x67) + scan(0x8c)},
      {"old xterm SS3 with a modifier", "\033O5P", scan(0x5e)},
      {"Ctrl arrows and Alt Home", "\033[1;5C\033[1;5A\033[1;3H", scan(0x74) + scan(0x8d) + scan(0x97)},
      {"Alt with letters and digits", "\033x\033X\0331\0330", scan(0x2d) + scan(0x2d) + scan(0x78) + scan(0x81)},
      {"Shift-Tab", "\033[Z", scan(0x0f)},
      {"Ctrl-Space is the NUL key", std::string(1, '\0'), scan(0x03)},
      {"Enter, Ctrl-C, Tab and letters pass", "\r\003\ta", "\r\003\ta"},
      {"an unknown CSI sequence is swallowed whole", "\033[12;34;56xq", "q"},
      {"huge parameters are no key", "\033[222222222222222222A\033[1;99999999999Ay", "y"},
      {"a report sequence is swallowed", "\033[24;80Rz", "z"},
      {"unknown SS3 and Alt combinations are swallowed", "\033Oz\033!k", "k"},
      {"a lone Escape after 100 ms", "\033", "\033"},
      {"Escape twice", "\033\033", "\033\033"},
      {"Escape then a sequence", "\033\033[A", std::string("\033") + scan(0x48)},
      {"double-byte input arrives as CP932", "あ", sjis("あ")},
      {"half-width katakana", "ｱ", "\xb1"},
      {"a character without a CP932 form is dropped", "😀x", "x"},
      {"broken UTF-8 is dropped", "\xff" "a", "a"},
  };
  for (const auto& c : cases) EXPECT_EQ(decode(c.input), c.keys) << c.what;
}

TEST(KeyDecoder, EscapeWaitsAndSplitSequencesJoin) {
  platform::KeyDecoder d(platform::utf8_to_cp932());
  std::deque<uint8_t> out;
  d.feed(0x1b, out);
  d.elapse(99, out);
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(d.waiting_for_sequence());
  EXPECT_EQ(d.ms_until_decision(), 1);
  d.feed('[', out);  // the rest of the sequence arrives late but in time
  // The 99 ms before the bracket and these 60 exceed the limit together, yet the sequence still
  // joins, because the bracket started the wait anew.
  d.elapse(60, out);
  d.feed('B', out);
  EXPECT_EQ(std::string(out.begin(), out.end()), scan(0x50));
  out.clear();
  d.feed(0x1b, out);
  d.feed('[', out);
  d.elapse(100, out);
  // With the sequence given up, this is a plain letter and no longer the end of an Up arrow.
  d.feed('A', out);
  EXPECT_EQ(std::string(out.begin(), out.end()), "A") << "an unfinished sequence is dropped, never leaked";
  out.clear();
  d.feed(0xe3, out);  // あ split across reads
  d.feed(0x81, out);
  EXPECT_TRUE(out.empty());
  d.feed(0x82, out);
  EXPECT_EQ(std::string(out.begin(), out.end()), sjis("あ"));
}

TEST(KeyDecoder, APositionReportIsAnAnswerNeverAKey) {
  platform::KeyDecoder d(platform::utf8_to_cp932());
  std::deque<uint8_t> out;
  int row = 0, col = 0;
  for (char c : std::string("a\033[24;3Rb")) d.feed(static_cast<uint8_t>(c), out);
  EXPECT_EQ(std::string(out.begin(), out.end()), "ab");
  ASSERT_TRUE(d.take_position_report(row, col));
  // Compares both numbers at once: 24 * 1000 + 3.
  EXPECT_EQ(row * 1000 + col, 24003);
  EXPECT_FALSE(d.take_position_report(row, col)) << "taken once";
  EXPECT_EQ(decode("\033[1;3R"), scan(0x6a)) << "row 1 reads as Alt-F3, which is why no probe asks there";
}

namespace {

// Keys as they are, events in angle brackets, in the order they came.
std::string decode_with_events(const std::string& input, bool ctrl_z_suspends = false) {
  std::deque<uint8_t> out;
  std::string text;
  // Keys gather in out while events arrive through the callback, so the keys are moved to the text
  // before each event is written. Otherwise the click in "a<click 2,3>b" would come out ahead of
  // the a.
  auto flush_keys = [&] {
    text.append(out.begin(), out.end());
    out.clear();
  };
  platform::KeyDecoder d(platform::utf8_to_cp932(), [&](const platform::InputEvent& e) {
    flush_keys();
    using Kind = platform::InputEvent::Kind;
    const char* name = e.kind == Kind::kClick ? "click" : e.kind == Kind::kWheelUp ? "up" : e.kind == Kind::kWheelDown ? "down" : "suspend";
    text += "<" + std::string(name) + (e.kind == Kind::kSuspend ? "" : " " + std::to_string(e.col) + "," + std::to_string(e.row)) + ">";
  });
  d.set_ctrl_z_suspends(ctrl_z_suspends);
  for (char c : input) d.feed(static_cast<uint8_t>(c), out);
  d.elapse(platform::KeyDecoder::kEscapeTimeoutMs, out);
  flush_keys();
  return text;
}

}  // namespace

TEST(KeyDecoder, MouseReportsPastesAndCtrlZ) {
  struct Case {
    const char* what;
    std::string input;
    // An SGR report counts cells from 1, so 3;4 becomes 2,3. In the X10 form each of the three
    // bytes has 32 added: 0x60 is button 64, the wheel turned up, and 0xff is 223, cell 222. In
    // the button number 4 and 16 stand for Shift and Ctrl and leave a click a click, while 32
    // marks motion, which gives no event.
    std::string decoded;
  } cases[] = {
      {"SGR left press, from 1 to cells from 0", "\033[<0;3;4M", "<click 2,3>"},
      {"the release is no event", "\033[<0;3;4m", ""},
      {"a press with Shift or Ctrl is still a click", "\033[<4;1;1M\033[<16;2;1M", "<click 0,0><click 1,0>"},
      {"the wheel", "\033[<64;10;5M\033[<65;10;5M", "<up 9,4><down 9,4>"},
      {"other buttons and motion are no event", "\033[<2;3;4M\033[<1;3;4M\033[<32;3;4M", ""},
      {"keys around a report keep their order", "a\033[<0;3;4Mb", "a<click 2,3>b"},
      {"the X10 form (1000 without 1006): three raw bytes", "\033[M !!x\033[M#!!y", "<click 0,0>xy"},
      {"the X10 form's bytes are never keys", std::string("\033[M\x60\xff\xfe") + "z", "<up 222,221>z"},
      {"malformed reports are swallowed", "\033[<0;3M\033[<0;;4M\033[<a;3;4M\033[<0;3;4;5Mq", "q"},
      {"a report cut off by a new Escape", "\033[<0;3\033[Aq", scan(0x48) + "q"},
      {"a paste is dropped whole", "a\033[200~yes\r\033[B\033x\033[201~b", "ab"},
      {"a paste that holds half an end marker", "\033[200~\033[20\033[201~c", "c"},
      {"keypad Enter in application mode is not a mouse report", "\033OMq", "q"},
      {"Ctrl-Z is a byte without job control", "\x1a", "\x1a"},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_with_events(c.input), c.decoded) << c.what;
  EXPECT_EQ(decode_with_events("a\x1a" "b", true), "a<suspend>b") << "with job control";
}

// After the Escape timeout the decoder still remembers that it dropped a report halfway and
// swallows the rest up to the final letter, so a late ";7M" does not turn into typed characters.
TEST(KeyDecoder, TheRestOfACutReportIsSwallowed) {
  std::string seen;
  // A report cut in two must not produce a click either, so the callback records any event at all.
  platform::KeyDecoder d(platform::utf8_to_cp932(), [&](const platform::InputEvent&) { seen += "event"; });
  std::deque<uint8_t> out;
  for (char c : std::string("\033[<0;12")) d.feed(static_cast<uint8_t>(c), out);
  d.elapse(platform::KeyDecoder::kEscapeTimeoutMs, out);  // the rest is late
  for (char c : std::string(";7Mx")) d.feed(static_cast<uint8_t>(c), out);
  EXPECT_EQ(std::string(out.begin(), out.end()), "x") << "never read as keys";
  EXPECT_EQ(seen, "");
  out.clear();
  for (char c : std::string("\033[<0;1")) d.feed(static_cast<uint8_t>(c), out);
  // The first wait gives up the sequence, the second the watch for its remaining bytes; from then
  // on digits are ordinary input again.
  d.elapse(platform::KeyDecoder::kEscapeTimeoutMs, out);
  d.elapse(platform::KeyDecoder::kLeftoverTimeoutMs, out);  // and never came
  for (char c : std::string("12")) d.feed(static_cast<uint8_t>(c), out);
  EXPECT_EQ(std::string(out.begin(), out.end()), "12") << "digits typed a second later are keys";
  out.clear();
  // Input after the start marker is dropped until the end marker comes. Should that be lost,
  // typing would stay blocked, so the same leftover time ends the paste.
  d.feed(0x1b, out);
  for (char c : std::string("[200~abc")) d.feed(static_cast<uint8_t>(c), out);
  d.elapse(platform::KeyDecoder::kLeftoverTimeoutMs, out);
  d.feed('d', out);
  EXPECT_EQ(std::string(out.begin(), out.end()), "d") << "a paste without its end marker ends after a second";
}

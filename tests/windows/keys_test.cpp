// Console key events give the same PC key bytes as the terminal decoder.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/windows/windows_keys.h"

namespace {

// Feeds hand-made key events to platform::ConsoleKeyTranslator and compares the bytes it appends
// to a queue. Arrow keys, function keys and Alt combinations are expected as two bytes, 0 and a
// scan code, while typed characters are expected as their CP932 bytes. vk builds one event and
// bytes_of sends a list of them through, so single keys and sequences are checked the same way.
constexpr uint32_t kShift = SHIFT_PRESSED, kCtrl = LEFT_CTRL_PRESSED, kAlt = LEFT_ALT_PRESSED;

// Each call has its own translator, so no state passes from one case to the next; the keys within
// a call share it, in order.
std::deque<uint8_t> bytes_of(std::initializer_list<platform::ConsoleKey> keys) {
  platform::ConsoleKeyTranslator t;
  std::deque<uint8_t> out;
  for (const auto& k : keys) t.translate(k, out);
  return out;
}

// A key-down event with a repeat count of 1; a test that needs a release or a held key changes
// that field afterwards. The struct takes the character before the state, the reverse of the
// parameters here.
platform::ConsoleKey vk(uint16_t virtual_key, uint32_t state = 0, wchar_t ch = 0) {
  return {true, virtual_key, ch, state, 1};
}

}  // namespace

TEST(ConsoleKeys, ScanCodesAsOnThePc) {
  // AltGr arrives as Ctrl plus right Alt, so that row sets both flags and still expects a plain
  // '@', whereas left Alt with X gives 0, 0x2d.
  struct Case {
    const char* what;
    platform::ConsoleKey key;
    std::deque<uint8_t> bytes;
  } cases[] = {
      {"Up", vk(VK_UP), {0, 0x48}},
      {"Down", vk(VK_DOWN), {0, 0x50}},
      {"Left", vk(VK_LEFT), {0, 0x4b}},
      {"Right", vk(VK_RIGHT), {0, 0x4d}},
      {"Ctrl-Up", vk(VK_UP, kCtrl), {0, 0x8d}},
      {"Alt-Down", vk(VK_DOWN, kAlt), {0, 0xa0}},
      {"Home", vk(VK_HOME), {0, 0x47}},
      {"End", vk(VK_END), {0, 0x4f}},
      {"Insert", vk(VK_INSERT), {0, 0x52}},
      {"Delete", vk(VK_DELETE), {0, 0x53}},
      {"PgUp", vk(VK_PRIOR), {0, 0x49}},
      {"Ctrl-PgDn", vk(VK_NEXT, kCtrl), {0, 0x76}},
      {"F1", vk(VK_F1), {0, 0x3b}},
      {"F2", vk(VK_F2), {0, 0x3c}},
      {"Shift-F2", vk(VK_F2, kShift), {0, 0x55}},
      {"Ctrl-F2", vk(VK_F2, kCtrl), {0, 0x5f}},
      {"Alt-F2", vk(VK_F2, kAlt), {0, 0x69}},
      {"F5", vk(VK_F5), {0, 0x3f}},
      {"F10", vk(VK_F10), {0, 0x44}},
      {"Shift-F10", vk(VK_F10, kShift), {0, 0x5d}},
      {"F11", vk(VK_F11), {0, 0x85}},
      {"Shift-F12", vk(VK_F12, kShift), {0, 0x88}},
      {"Shift-Tab", vk(VK_TAB, kShift, L'\t'), {0, 0x0f}},
      {"Alt-X", vk('X', kAlt, L'x'), {0, 0x2d}},
      {"Alt-1", vk('1', kAlt, L'1'), {0, 0x78}},
      {"Ctrl-Space", vk(VK_SPACE, kCtrl, L' '), {0, 0x03}},
      {"Escape without a character (wine)", vk(VK_ESCAPE), {0x1b}},
      {"Escape with its character", vk(VK_ESCAPE, 0, 0x1b), {0x1b}},
      {"Ctrl-C is a key", vk('C', kCtrl, 3), {0x03}},
      {"Enter", vk(VK_RETURN, 0, L'\r'), {0x0d}},
      {"a letter", vk('A', 0, L'a'), {'a'}},
      {"AltGr types its character", vk('Q', kCtrl | RIGHT_ALT_PRESSED, L'@'), {'@'}},
      {"hiragana as Shift-JIS", vk(0, 0, 0x3042), {0x82, 0xa0}},
      {"half-width katakana", vk(0, 0, 0xff71), {0xb1}},
      {"no CP932 form: dropped", vk(0, 0, 0x00e9), {}},
      {"a modifier alone", vk(VK_SHIFT, kShift), {}},
  };
  for (const auto& c : cases) EXPECT_EQ(bytes_of({c.key}), c.bytes) << c.what;
}

TEST(ConsoleKeys, KeyUpIsNothingAndRepeatsCount) {
  platform::ConsoleKey up = vk(VK_DOWN);
  up.down = false;
  EXPECT_TRUE(bytes_of({up}).empty());
  platform::ConsoleKey held = vk(VK_DOWN);
  // One event can stand for several presses: a repeat of 3 gives the pair 0, 0x50 three times, six
  // bytes in all.
  held.repeat = 3;
  EXPECT_EQ(bytes_of({held}), (std::deque<uint8_t>{0, 0x50, 0, 0x50, 0, 0x50}));
}

TEST(ConsoleKeys, EscapeThenALetterAreTwoKeys) {
  // Both keys pass through one translator, so this shows that Escape is not held back and joined
  // with the f as an Alt combination.
  EXPECT_EQ(bytes_of({vk(VK_ESCAPE), vk('F', 0, L'f')}), (std::deque<uint8_t>{0x1b, 'f'}));
}

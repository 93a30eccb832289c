#include "platform/windows/windows_keys.h"

#include <windows.h>

#include <cstdio>

namespace platform {

namespace {

// Keys without a character, by virtual key code, in the form an xterm sends
// them: a final byte (CSI or SS3 form) or the number of a "CSI n ~" form.
struct SpecialKey {
  uint16_t virtual_key;
  char final_byte;  // 0: the tilde form
  int number;       // for the tilde form
  bool ss3;         // unmodified form is SS3 ("\033OP")
};
const SpecialKey kSpecialKeys[] = {
    {VK_UP, 'A', 0, false},    {VK_DOWN, 'B', 0, false},  {VK_RIGHT, 'C', 0, false},  // arrows
    {VK_LEFT, 'D', 0, false},  {VK_HOME, 'H', 0, false},  {VK_END, 'F', 0, false},    // arrows, Home, End
    {VK_F1, 'P', 0, true},     {VK_F2, 'Q', 0, true},     {VK_F3, 'R', 0, true},      // F1-F3
    {VK_F4, 'S', 0, true},     {VK_INSERT, 0, 2, false},  {VK_DELETE, 0, 3, false},   // F4, Insert, Delete
    {VK_PRIOR, 0, 5, false},   {VK_NEXT, 0, 6, false},    {VK_F5, 0, 15, false},      // PgUp, PgDn, F5
    {VK_F6, 0, 17, false},     {VK_F7, 0, 18, false},     {VK_F8, 0, 19, false},      // F6-F8
    {VK_F9, 0, 20, false},     {VK_F10, 0, 21, false},    {VK_F11, 0, 23, false},     // F9-F11
    {VK_F12, 0, 24, false},                                                            // F12
};

// xterm's modifier parameter: 1 + Shift 1 + Alt 2 + Ctrl 4.
int modifier_of(uint32_t state) {
  int m = 1;
  if (state & SHIFT_PRESSED) m += 1;
  if (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) m += 2;
  if (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) m += 4;
  return m;
}

bool is_ascii_alnum(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9'); }

}  // namespace

// The decoder only ever sees ASCII sequences from here: text goes around it.
ConsoleKeyTranslator::ConsoleKeyTranslator()
    : decoder_([](const std::string&, std::string& out) {
        out.clear();
        return true;
      }) {}

void ConsoleKeyTranslator::translate(const ConsoleKey& key, std::deque<uint8_t>& out) {
  if (!key.down) return;
  for (int i = 0; i < (key.repeat ? key.repeat : 1); ++i) translate_once(key, out);
}

void ConsoleKeyTranslator::feed(const char* sequence, std::deque<uint8_t>& out) {
  for (const char* p = sequence; *p; ++p) decoder_.feed(static_cast<uint8_t>(*p), out);
}

void ConsoleKeyTranslator::translate_once(const ConsoleKey& key, std::deque<uint8_t>& out) {
  int modifier = modifier_of(key.control_state);
  for (const auto& k : kSpecialKeys) {
    if (k.virtual_key != key.virtual_key) continue;
    char seq[24];
    if (k.final_byte == 0)
      std::snprintf(seq, sizeof seq, modifier > 1 ? "\033[%d;%d~" : "\033[%d~", k.number, modifier);
    else if (modifier > 1)
      std::snprintf(seq, sizeof seq, "\033[1;%d%c", modifier, k.final_byte);
    else
      std::snprintf(seq, sizeof seq, "\033%c%c", k.ss3 ? 'O' : '[', k.final_byte);
    feed(seq, out);
    return;
  }
  bool ctrl = key.control_state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED);
  bool alt = key.control_state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED);
  // Escape comes with no character under some consoles.
  if (key.virtual_key == VK_ESCAPE) {
    out.push_back(0x1b);
    return;
  }
  if (key.virtual_key == VK_TAB && (key.control_state & SHIFT_PRESSED)) {
    feed("\033[Z", out);
    return;
  }
  if (key.virtual_key == VK_SPACE && ctrl && !alt) {
    decoder_.feed(0x00, out);  // Ctrl-Space: the PC's NUL key
    return;
  }
  if (key.ch == 0) return;  // a modifier alone, or a dead key
  // Alt with a letter or digit has a scan code of its own; AltGr (Ctrl+Alt)
  // types characters.
  if (alt && !ctrl && is_ascii_alnum(key.ch)) {
    char seq[3] = {'\033', static_cast<char>(key.ch), 0};
    feed(seq, out);
    return;
  }
  if (key.ch >= 0xd800 && key.ch <= 0xdbff) {
    high_surrogate_ = key.ch;
    return;
  }
  if (key.ch >= 0xdc00 && key.ch <= 0xdfff) {
    wchar_t pair[2] = {high_surrogate_, key.ch};
    high_surrogate_ = 0;
    if (pair[0]) text(pair, 2, out);
    return;
  }
  text(&key.ch, 1, out);
}

// A character with no CP932 form is dropped, as on the terminal.
void ConsoleKeyTranslator::text(const wchar_t* utf16, int units, std::deque<uint8_t>& out) {
  if (units == 1 && *utf16 < 0x80) {
    out.push_back(static_cast<uint8_t>(*utf16));
    return;
  }
  char bytes[8];
  BOOL lossy = FALSE;
  int n = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, utf16, units, bytes, sizeof bytes, nullptr, &lossy);
  if (n <= 0 || lossy) return;
  for (int i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>(bytes[i]));
}

}  // namespace platform

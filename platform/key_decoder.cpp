#include "platform/key_decoder.h"

#include "platform/cp932_unicode.h"

namespace platform {

namespace {

// PC scan codes of a key in its four shift states: plain, Shift, Ctrl, Alt.
struct ScanCodes {
  uint8_t plain, shift, ctrl, alt;
};

// Keys by the final byte of their CSI or SS3 form ("\033[A", "\033OP").
struct FinalKey {
  char final_byte;
  ScanCodes scan;
};
const FinalKey kFinalKeys[] = {
    {'A', {0x48, 0x48, 0x8d, 0x98}},  // Up
    {'B', {0x50, 0x50, 0x91, 0xa0}},  // Down
    {'C', {0x4d, 0x4d, 0x74, 0x9d}},  // Right
    {'D', {0x4b, 0x4b, 0x73, 0x9b}},  // Left
    {'H', {0x47, 0x47, 0x77, 0x97}},  // Home
    {'F', {0x4f, 0x4f, 0x75, 0x9f}},  // End
    {'P', {0x3b, 0x54, 0x5e, 0x68}},  // F1 (xterm SS3 P, CSI 1;mP)
    {'Q', {0x3c, 0x55, 0x5f, 0x69}},  // F2
    {'R', {0x3d, 0x56, 0x60, 0x6a}},  // F3
    {'S', {0x3e, 0x57, 0x61, 0x6b}},  // F4
    {'Z', {0x0f, 0x0f, 0x0f, 0x0f}},  // Shift-Tab (back tab)
};

// Keys by the number of their VT220 form ("\033[5~").
struct TildeKey {
  int number;
  ScanCodes scan;
};
const TildeKey kTildeKeys[] = {
    {1, {0x47, 0x47, 0x77, 0x97}},   // Home (VT220 Find)
    {2, {0x52, 0x52, 0x92, 0xa2}},   // Insert
    {3, {0x53, 0x53, 0x93, 0xa3}},   // Delete
    {4, {0x4f, 0x4f, 0x75, 0x9f}},   // End (VT220 Select)
    {5, {0x49, 0x49, 0x84, 0x99}},   // PgUp
    {6, {0x51, 0x51, 0x76, 0xa1}},   // PgDn
    {7, {0x47, 0x47, 0x77, 0x97}},   // Home (rxvt)
    {8, {0x4f, 0x4f, 0x75, 0x9f}},   // End (rxvt)
    {11, {0x3b, 0x54, 0x5e, 0x68}},  // F1
    {12, {0x3c, 0x55, 0x5f, 0x69}},  // F2
    {13, {0x3d, 0x56, 0x60, 0x6a}},  // F3
    {14, {0x3e, 0x57, 0x61, 0x6b}},  // F4
    {15, {0x3f, 0x58, 0x62, 0x6c}},  // F5
    {17, {0x40, 0x59, 0x63, 0x6d}},  // F6
    {18, {0x41, 0x5a, 0x64, 0x6e}},  // F7
    {19, {0x42, 0x5b, 0x65, 0x6f}},  // F8
    {20, {0x43, 0x5c, 0x66, 0x70}},  // F9
    {21, {0x44, 0x5d, 0x67, 0x71}},  // F10
    {23, {0x85, 0x87, 0x89, 0x8b}},  // F11
    {24, {0x86, 0x88, 0x8a, 0x8c}},  // F12
};

// The Linux console's F1-F5: "\033[[A" to "\033[[E".
const ScanCodes kLinuxConsoleF[] = {
    {0x3b, 0x54, 0x5e, 0x68}, {0x3c, 0x55, 0x5f, 0x69}, {0x3d, 0x56, 0x60, 0x6a},
    {0x3e, 0x57, 0x61, 0x6b}, {0x3f, 0x58, 0x62, 0x6c},
};

// PC scan codes of Alt with a letter (a-z) and with a digit (0-9).
const uint8_t kAltLetters[26] = {0x1e, 0x30, 0x2e, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                 0x31, 0x18, 0x19, 0x10, 0x13, 0x1f, 0x14, 0x16, 0x2f, 0x11, 0x2d, 0x15, 0x2c};
const uint8_t kAltDigits[10] = {0x81, 0x78, 0x79, 0x7a, 0x7b, 0x7c, 0x7d, 0x7e, 0x7f, 0x80};

// xterm's modifier parameter: 1 + (Shift 1, Alt 2, Ctrl 4). Ctrl wins over
// Alt, Alt over Shift, as a PC keyboard has one scan code per key.
uint8_t with_modifier(const ScanCodes& s, int modifier) {
  int bits = modifier > 1 ? modifier - 1 : 0;
  if (bits & 4) return s.ctrl;
  if (bits & 2) return s.alt;
  if (bits & 1) return s.shift;
  return s.plain;
}

void emit_scan(uint8_t scan, std::deque<uint8_t>& out) {
  out.push_back(0);
  out.push_back(scan);
}

// A number of a parameter list from i; past 9999 it stays 9999, which no key has.
int read_param(const std::string& p, size_t& i) {
  int n = 0;
  for (; i < p.size() && p[i] >= '0' && p[i] <= '9'; ++i) n = n > 999 ? 9999 : n * 10 + (p[i] - '0');
  return n;
}

// The numbers of "1;5" and the like; missing ones are 0.
void split_params(const std::string& p, int& first, int& second) {
  size_t i = 0;
  first = read_param(p, i);
  second = 0;
  if (i < p.size() && p[i] == ';') second = read_param(p, ++i);
}

bool is_csi_final(uint8_t b) { return b >= 0x40 && b <= 0x7e; }

// What a bracketed paste ends with.
constexpr char kPasteEnd[] = "\033[201~";
constexpr size_t kPasteEndLength = sizeof kPasteEnd - 1;

// xterm's button numbers: modifier bits 4, 8 and 16 are ignored, 32 marks
// motion; 0 is the left button, 64 and 65 the wheel.
constexpr int kModifierBits = 4 | 8 | 16;
constexpr int kMotionBit = 32;

// "b;x;y", three numbers and nothing else; false for anything malformed.
bool read_three_numbers(const std::string& p, size_t from, int n[3]) {
  size_t i = from;
  for (int k = 0; k < 3; ++k) {
    size_t start = i;
    n[k] = read_param(p, i);
    if (i == start) return false;
    if (k < 2 && (i >= p.size() || p[i++] != ';')) return false;
  }
  return i == p.size();
}

}  // namespace

KeyDecoder::KeyDecoder(ToCp932 to_cp932, EventSink on_event)
    : to_cp932_(std::move(to_cp932)), on_event_(std::move(on_event)) {}

int KeyDecoder::timeout_ms() const {
  return state_ == State::kMouseTail || state_ == State::kPaste ? kLeftoverTimeoutMs : kEscapeTimeoutMs;
}

void KeyDecoder::report_button(int button, int col, int row) {
  if (!on_event_ || (button & kMotionBit) || col < 0 || row < 0) return;
  InputEvent e;
  switch (button & ~kModifierBits) {
    case 0: e.kind = InputEvent::Kind::kClick; break;
    case 64: e.kind = InputEvent::Kind::kWheelUp; break;
    case 65: e.kind = InputEvent::Kind::kWheelDown; break;
    default: return;  // other buttons, and releases
  }
  e.col = col;
  e.row = row;
  on_event_(e);
}

// SGR (mode 1006) reports: "\033[<b;x;yM" pressed, "...m" released, x and y from 1.
void KeyDecoder::finish_sgr_mouse(uint8_t final_byte) {
  int n[3];
  if (final_byte != 'M' || !read_three_numbers(params_, 1, n)) return;
  report_button(n[0], n[1] - 1, n[2] - 1);
}

void KeyDecoder::end_paste_on(uint8_t b) {
  if (b == static_cast<uint8_t>(kPasteEnd[paste_end_matched_])) {
    if (++paste_end_matched_ == kPasteEndLength) state_ = State::kGround;
    return;
  }
  paste_end_matched_ = b == 0x1b ? 1 : 0;
}

void KeyDecoder::feed(uint8_t b, std::deque<uint8_t>& out) {
  waited_ms_ = 0;
  switch (state_) {
    case State::kGround:
      if (b == 0x1b) {
        state_ = State::kEscape;
      } else if (b == 0x1a && ctrl_z_suspends_ && on_event_) {
        on_event_({InputEvent::Kind::kSuspend});
      } else if (b == 0x00) {
        emit_scan(0x03, out);  // Ctrl-Space: the PC's NUL key
      } else if (b < 0x80) {
        out.push_back(b);
      } else {
        start_text(b, out);
      }
      return;
    case State::kEscape:
      state_ = State::kGround;
      if (b == '[') {
        state_ = State::kCsi;
        params_.clear();
      } else if (b == 'O') {
        state_ = State::kSs3;
        params_.clear();
      } else if (b == 0x1b) {
        out.push_back(0x1b);  // Escape pressed twice: the first one stands alone
        state_ = State::kEscape;
      } else if ((b | 0x20) >= 'a' && (b | 0x20) <= 'z') {
        emit_scan(kAltLetters[(b | 0x20) - 'a'], out);
      } else if (b >= '0' && b <= '9') {
        emit_scan(kAltDigits[b - '0'], out);
      }
      return;  // any other Alt combination is swallowed with its Escape
    case State::kSs3:
      if (b >= '0' && b <= '9' && params_.size() < 8) {
        params_ = "1;" + std::string(1, static_cast<char>(b));  // old xterm: "\033O5P" is Ctrl-F1
        return;
      }
      state_ = State::kGround;
      finish_csi(b, out);
      return;
    case State::kCsi:
      if (b == 0x1b) {
        state_ = State::kEscape;  // a new sequence cuts the unfinished one off
      } else if (is_csi_final(b) && !(b == '[' && params_.empty())) {
        state_ = State::kGround;
        finish_csi_or_report(b, out);
      } else if (params_.size() < 32) {
        params_.push_back(static_cast<char>(b));
      }
      return;
    case State::kMouseX10:
      params_.push_back(static_cast<char>(b));
      if (params_.size() == 3) {
        state_ = State::kGround;
        int button = static_cast<uint8_t>(params_[0]) - 32;
        if ((button & 3) != 3) report_button(button, static_cast<uint8_t>(params_[1]) - 33, static_cast<uint8_t>(params_[2]) - 33);
      }
      return;
    case State::kMouseTail:
      if ((b >= '0' && b <= '9') || b == ';') return;
      state_ = State::kGround;
      if (b == 'M' || b == 'm') return;
      feed(b, out);  // not part of a report: a key of its own
      return;
    case State::kPaste:
      end_paste_on(b);
      return;
    case State::kText:
      text_.push_back(static_cast<char>(b));
      std::string cp932;
      if (to_cp932_(text_, cp932) || text_.size() >= 8) {
        for (char c : cp932) out.push_back(static_cast<uint8_t>(c));
        text_.clear();
        state_ = State::kGround;
      }
      return;
  }
}

void KeyDecoder::start_text(uint8_t b, std::deque<uint8_t>& out) {
  text_.assign(1, static_cast<char>(b));
  std::string cp932;
  if (to_cp932_(text_, cp932)) {
    for (char c : cp932) out.push_back(static_cast<uint8_t>(c));
    text_.clear();
    return;
  }
  state_ = State::kText;
}

// CSI sequences that are not keys: mouse reports and the start of a paste.
void KeyDecoder::finish_csi_or_report(uint8_t final_byte, std::deque<uint8_t>& out) {
  if (!params_.empty() && params_[0] == '<') {
    // A stray letter inside a report: what follows is still the report's.
    if (final_byte != 'M' && final_byte != 'm') state_ = State::kMouseTail;
    finish_sgr_mouse(final_byte);
    return;
  }
  // Mode 1000 without 1006: three raw bytes follow, never to be read as keys.
  if (final_byte == 'M' && params_.empty()) {
    state_ = State::kMouseX10;
    return;
  }
  if (final_byte == '~' && params_ == "200") {
    state_ = State::kPaste;
    paste_end_matched_ = 0;
    return;
  }
  finish_csi(final_byte, out);
}

void KeyDecoder::finish_csi(uint8_t final_byte, std::deque<uint8_t>& out) {
  // The Linux console's "\033[[A": a "[" and one letter.
  if (params_ == "[") {
    if (final_byte >= 'A' && final_byte <= 'E') emit_scan(kLinuxConsoleF[final_byte - 'A'].plain, out);
    return;
  }
  int first, second;
  split_params(params_, first, second);
  if (final_byte == '~') {
    for (const auto& k : kTildeKeys)
      if (k.number == first) emit_scan(with_modifier(k.scan, second), out);
    return;
  }
  if (final_byte == 'R' && first > 1) {
    report_row_ = first;
    report_col_ = second;
    return;
  }
  // Keys carry no number or 1 before their modifier; anything else (a
  // cursor position report "\033[24;80R", a mouse event) is swallowed whole.
  if (first > 1 || second > 16) return;
  for (const auto& k : kFinalKeys)
    if (k.final_byte == static_cast<char>(final_byte)) emit_scan(with_modifier(k.scan, second), out);
}

void KeyDecoder::elapse(int ms, std::deque<uint8_t>& out) {
  if (state_ == State::kGround) return;
  waited_ms_ += ms;
  if (waited_ms_ < timeout_ms()) return;
  if (state_ == State::kEscape) out.push_back(0x1b);
  waited_ms_ = 0;
  // The rest of a mouse report may still come: it is swallowed too.
  if (state_ == State::kCsi && !params_.empty() && params_[0] == '<') {
    state_ = State::kMouseTail;
    params_.clear();
    return;
  }
  // A sequence or character that never finished is dropped.
  state_ = State::kGround;
  params_.clear();
  text_.clear();
  waited_ms_ = 0;
}

// UTF-8 by the CP932 table, as iconv would: false while a character is
// incomplete, nothing for a malformed one or one that CP932 lacks.
bool utf8_char_to_cp932(const std::string& bytes, std::string& out) {
  out.clear();
  const Utf8Char c = read_utf8_char(bytes, 0);
  if (c.form == Utf8Char::Form::kCutShort) return false;
  if (c.form == Utf8Char::Form::kMalformed) return true;
  if (c.cp < 0x80) {
    out.push_back(static_cast<char>(c.cp));
    return true;
  }
  uint16_t code = unicode_to_cp932(c.cp);
  if (code > 0xff) out.push_back(static_cast<char>(code >> 8));
  if (code != 0) out.push_back(static_cast<char>(code & 0xff));
  return true;
}

ToCp932 utf8_to_cp932() { return utf8_char_to_cp932; }

}  // namespace platform

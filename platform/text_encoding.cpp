#include "platform/text_encoding.h"

#include "platform/cp932_unicode.h"
#include "platform/grapheme.h"

namespace platform {

// By the same table as the terminal's output, so that no conversion module
// has to be loaded (a statically linked program has none to load).
std::string utf8_to_cp932(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[at]);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++at;
      continue;
    }
    const Utf8Char ch = read_utf8_char(text, at);
    // Malformed input and a character without a mapping both end up as 0. A real NUL never gets
    // here, because the ASCII branch has already copied it.
    uint16_t code = ch.form == Utf8Char::Form::kWhole ? unicode_to_cp932(ch.cp) : 0;
    if (code == 0) {
      out.push_back('?');
    } else if (code > 0xff) {
      out.push_back(static_cast<char>(code >> 8));
      out.push_back(static_cast<char>(code & 0xff));
    } else {
      out.push_back(static_cast<char>(code));
    }
    at += ch.length;
  }
  return out;
}

std::string cp932_to_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 3 / 2);
  for (size_t at = 0; at < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[at]);
    bool lead = (c >= 0x81 && c <= 0x9f) || (c >= 0xe0 && c <= 0xfc);
    uint16_t code = c;
    size_t length = 1;
    if (lead && at + 1 < text.size()) {
      code = static_cast<uint16_t>(c << 8 | static_cast<unsigned char>(text[at + 1]));
      length = 2;
    }
    uint32_t cp = c < 0x80 ? c : cp932_to_unicode(code);
    // A lookup result of 0 means no character, except for a NUL byte, whose code point really is
    // 0.
    if (cp == 0 && c != 0) {
      out.push_back('?');
    } else {
      append_utf8(cp, out);
    }
    at += length;
  }
  return out;
}

}  // namespace platform

namespace platform {

namespace {

bool is_ascii_partner(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == ' ';
}

int cells_of(ClusterWidth w, ClusterCodes::Ambiguous ambiguous) {
  if (w == ClusterWidth::kNone) return 0;
  if (w == ClusterWidth::kWide) return 2;
  return w == ClusterWidth::kAmbiguous && ambiguous == ClusterCodes::Ambiguous::kWide ? 2 : 1;
}

void push_code(uint16_t code, std::string& out) {
  if (code > 0xff) out.push_back(static_cast<char>(code >> 8));
  out.push_back(static_cast<char>(code & 0xff));
}

// A code from codes for a cluster (or a pair), "?" where none was left; a
// cluster shown as a placeholder counts as one that got no code.
void push_cluster_code(uint16_t code, std::string_view cluster, ClusterCodes& codes, std::string& out) {
  const ClusterCodes::Entry* e = code ? codes.find(code) : nullptr;
  if (!e || !e->placeholder.empty()) codes.missed(cluster);
  push_code(code ? code : '?', out);
}

// One cluster's Shift-JIS form where it is faithful: one character, shown
// in the cells the screen gives the cluster. 0 where it needs a code. While
// the screen's ambiguous width is not known, a character of that width keeps
// its Shift-JIS form, which the screen shows right either way.
uint16_t faithful_form(std::string_view cluster, ClusterWidth width, ClusterCodes& codes) {
  const Utf8Char c = read_utf8_char(cluster, 0);
  if (c.length != cluster.size() || c.form != Utf8Char::Form::kWhole) return 0;
  const uint16_t code = unicode_to_cp932(c.cp);
  if (code == 0) return 0;
  if (user_defined_index(code) >= 0) return code;  // the file's own, shown as the table has it
  if (width == ClusterWidth::kAmbiguous && codes.ambiguous() == ClusterCodes::Ambiguous::kUnknown) {
    if (code > 0xff) codes.note_kept_ambiguous();
    return code;
  }
  const int sjis_cells = code > 0xff ? 2 : 1;
  return sjis_cells == cells_of(width, codes.ambiguous()) ? code : 0;
}

// A private-use character of the file keeps its own user-defined code; one
// whose code went to a cluster already gets another code, shown the same.
void push_private_use(std::string_view cluster, uint16_t code, ClusterCodes& codes, std::string& out) {
  if (codes.reserve(code)) {
    push_code(code, out);
    return;
  }
  push_cluster_code(codes.code_for(cluster, false, "? "), cluster, codes, out);
}

}  // namespace

std::string utf8_to_cp932(std::string_view text, ClusterCodes& codes) {
  if (!codes.enabled()) return utf8_to_cp932(text);
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    const auto c = static_cast<unsigned char>(text[at]);
    const size_t length = c < 0x80 && (at + 1 == text.size() || static_cast<unsigned char>(text[at + 1]) < 0x80)
                              ? 1
                              : grapheme_cluster_length(text, at);
    const std::string_view cluster = text.substr(at, length);
    at += length;
    if (length == 1 && c < 0x80) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    const ClusterWidth width = cluster_width(cluster);
    const int cells = cells_of(width, codes.ambiguous());
    if (const uint16_t code = faithful_form(cluster, width, codes); code != 0) {
      if (user_defined_index(code) >= 0) {
        push_private_use(cluster, code, codes, out);
      } else {
        push_code(code, out);
      }
      continue;
    }
    if (cells == 0) {
      out.push_back('?');
      continue;
    }
    if (cells == 2) {
      push_cluster_code(codes.code_for(cluster, false, "? "), cluster, codes, out);
      continue;
    }
    // One cell: with its neighbour, if that is one cell too and no syntax.
    size_t next_length = 0;
    if (at < text.size()) {
      const auto n = static_cast<unsigned char>(text[at]);
      const size_t l = grapheme_cluster_length(text, at);
      if (l == 1 && n < 0x80) {
        next_length = is_ascii_partner(n) ? 1 : 0;
      } else if (cells_of(cluster_width(text.substr(at, l)), codes.ambiguous()) == 1) {
        next_length = l;
      }
    }
    uint16_t code = 0;
    if (next_length > 0) {
      // Past the codes, the ASCII partner still shows as itself.
      const char partner = next_length == 1 ? text[at] : '?';
      code = codes.code_for(text.substr(at - length, length + next_length), false, std::string{'?', partner});
      if (code != 0) at += next_length;
    } else {
      code = codes.single_byte_code_for(cluster);
      if (code == 0) code = codes.code_for(cluster, true, "? ");
    }
    push_cluster_code(code, cluster, codes, out);
  }
  return out;
}

namespace {

// Each character of text, a code of codes as what the code's entry gives,
// any other through other.
template <typename Entry, typename Other>
std::string map_codes(std::string_view text, const ClusterCodes& codes, Entry entry, Other other) {
  std::string out;
  for (size_t at = 0; at < text.size();) {
    const auto c = static_cast<unsigned char>(text[at]);
    const bool lead = (c >= 0x81 && c <= 0x9f) || (c >= 0xe0 && c <= 0xfc);
    const size_t length = lead && at + 1 < text.size() ? 2 : 1;
    const uint16_t code = length == 2 ? static_cast<uint16_t>(c << 8 | static_cast<unsigned char>(text[at + 1])) : c;
    if (const ClusterCodes::Entry* e = codes.find(code)) {
      out += entry(*e);
    } else {
      out += other(text.substr(at, length));
    }
    at += length;
  }
  return out;
}

}  // namespace

std::string cp932_to_utf8(std::string_view text, const ClusterCodes& codes) {
  if (codes.empty()) return cp932_to_utf8(text);
  return map_codes(
      text, codes, [](const ClusterCodes::Entry& e) { return e.utf8; },
      [](std::string_view s) { return cp932_to_utf8(s); });
}

std::string cp932_without_codes(std::string_view text, const ClusterCodes& codes) {
  if (codes.empty()) return std::string(text);
  return map_codes(
      text, codes, [](const ClusterCodes::Entry& e) { return utf8_to_cp932(e.utf8); },
      [](std::string_view s) { return std::string(s); });
}

}  // namespace platform

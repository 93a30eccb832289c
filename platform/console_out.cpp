/*
 * Converts Shift-JIS text to the output's charset, or leaves it Shift-JIS, and buffers it for a
 * stdio stream. Text may come in pieces that cut a two-byte character, so a lone first byte waits,
 * in the converter's pending_ or in held_, for the next piece. Raw bytes skip the conversion but
 * first push out whatever waits, which keeps the output in order. A failed write is recorded in
 * failed_ rather than returned.
 */
#include "platform/console_out.h"

#include <cstdio>

#include "platform/cp932_unicode.h"
#include "platform/sjis_class.h"
#include "platform/text_encoding.h"

namespace platform {

namespace {

bool is_control_byte(unsigned char b) {
  return (b < 0x20 && b != '\t' && b != '\n') || b == 0x7f;
}

}  // namespace

// The UTF-8 form without iconv, byte for byte what iconv gives: a byte that
// starts no character becomes one placeholder and the next byte starts anew.
void Cp932Converter::convert_run_by_table(std::string_view run, bool final_run, std::string& out) {
  for (size_t i = 0; i < run.size();) {
    auto b = static_cast<unsigned char>(run[i]);
    bool lead = is_sjis_first_byte(b);
    // More text may bring the second byte; in a final run the lone first byte becomes a
    // placeholder below.
    if (lead && i + 1 == run.size() && !final_run) {
      pending_.assign(run.substr(i));
      return;
    }
    // The cluster table is asked before the CP932 table, so a code it handed out yields the
    // cluster's text.
    if (codes_ && (!lead || i + 1 < run.size())) {
      const uint16_t code = lead ? static_cast<uint16_t>(b << 8 | static_cast<unsigned char>(run[i + 1])) : b;
      if (const ClusterCodes::Entry* e = codes_->find(code)) {
        out += e->utf8;
        i += lead ? 2 : 1;
        continue;
      }
    }
    uint32_t cp = lead && i + 1 < run.size()
                      ? cp932_to_unicode(static_cast<uint16_t>(b << 8 | static_cast<unsigned char>(run[i + 1])))
                      : (lead ? 0 : cp932_to_unicode(b));
    if (cp == 0 && b != 0) {
      out.push_back(kPlaceholder);
      // Only one byte is skipped even after a first byte, so 81 followed by a space gives a
      // placeholder and then the space.
      ++i;
      continue;
    }
    append_utf8(cp, out);
    i += lead ? 2 : 1;
  }
}

void Cp932Converter::convert(std::string_view in, std::string& out) {
  std::string data = std::move(pending_);
  // A moved-from string has no specified content, so it is emptied explicitly.
  pending_.clear();
  data.append(in);
  if (codes_ && !keeps_codes_) data = cp932_without_codes(data, *codes_);
  size_t start = 0;
  // Scanning byte by byte cannot split a valid pair, since second bytes are 40 or above and never
  // 7F.
  for (size_t i = 0; i < data.size(); ++i) {
    if (!is_control_byte(static_cast<unsigned char>(data[i]))) continue;
    // The control byte ends the run for good: a first byte just before it cannot wait for a
    // partner.
    convert_run(std::string_view(data).substr(start, i - start), true, out);
    out.push_back(kPlaceholder);
    start = i + 1;
  }
  convert_run(std::string_view(data).substr(start), false, out);
}

void Cp932Converter::finish(std::string& out) {
  std::string rest = std::move(pending_);
  pending_.clear();
  convert_run(rest, true, out);
}

// Case, hyphens and underscores do not count: "Shift_JIS" and "shift-jis" both become SHIFTJIS.
bool is_sjis_charset(std::string_view name) {
  std::string n;
  for (char c : name) {
    if (c == '-' || c == '_') continue;
    n.push_back(static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c));
  }
  return n == "SJIS" || n == "SHIFTJIS" || n == "CP932" || n == "WINDOWS31J" || n == "MSKANJI";
}

// Made at the first text, not before: most runs print none, and opening a
// conversion may load a module.
Cp932Converter* StdoutConsole::converter() {
  // Null means that no charset was asked for, and text() then keeps the output in Shift-JIS.
  if (converter_ || wanted_charset_.empty()) return converter_;
  converter_ = new Cp932Converter(wanted_charset_.c_str());
  if (!converter_->ok()) {
    delete converter_;
    converter_ = new Cp932Converter("UTF-8");
  }
  // The table may have been set before the converter existed, so it is passed on here.
  converter_->set_cluster_codes(codes_);
  wanted_charset_.clear();
  return converter_;
}

StdoutConsole::StdoutConsole(std::FILE* out, const char* charset) : out_(out) {
  if (charset) converter_ = new Cp932Converter(charset);
}

StdoutConsole::~StdoutConsole() {
  // Comes before the delete because flush still asks the converter for its unfinished character.
  flush();
  delete converter_;
}

void StdoutConsole::use_cluster_codes(const ClusterCodes* codes) {
  // A held byte came in under the old table, so it goes out before the switch.
  write_held();
  codes_ = codes;
  if (converter_) converter_->set_cluster_codes(codes);
}

void StdoutConsole::text(std::string_view cp932) {
  if (!converter()) {
    if (codes_) return write_without_codes(cp932);
    write_out(cp932);
    return;
  }
  std::string out;
  converter_->convert(cp932, out);
  write_out(out);
}

// Output that stays Shift-JIS (a file, a pipe) has no use for the codes.
void StdoutConsole::write_without_codes(std::string_view cp932) {
  std::string data = std::move(held_);
  held_.clear();
  data.append(cp932);
  size_t i = 0;
  while (i < data.size() && !(i + 1 == data.size() && is_sjis_first_byte(static_cast<unsigned char>(data[i]))))
    i += is_sjis_first_byte(static_cast<unsigned char>(data[i])) ? 2 : 1;
  // At most one byte is held. If 41 82 arrives, 41 is written and 82 waits; a following A0 then
  // completes the pair 82A0.
  held_ = data.substr(i);
  write_out(cp932_without_codes(std::string_view(data).substr(0, i), *codes_));
}

void StdoutConsole::write_held() {
  if (held_.empty()) return;
  write_out(held_);
  held_.clear();
}

void StdoutConsole::raw(std::string_view bytes) {
  write_held();
  // Uses the member, not converter(), so output that is only raw never opens a conversion.
  if (converter_) {
    std::string out;
    converter_->finish(out);
    write_out(out);
  }
  write_out(bytes);
}

void StdoutConsole::flush() {
  write_held();
  if (converter_) {
    std::string out;
    converter_->finish(out);
    buffer_.append(out);
  }
  emit(true);
  if (std::fflush(out_) != 0) failed_ = true;
}

void StdoutConsole::write_out(std::string_view bytes) {
  buffer_.append(bytes);
  // The shift binds tighter than the comparison: the limit is 65536 bytes.
  if (buffer_.size() >= 1 << 16) emit(false);
}

void StdoutConsole::send(std::string_view bytes) {
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out_) != bytes.size()) failed_ = true;
}


}  // namespace platform

#include "platform/console_out.h"

#include <cstdio>

namespace platform {

namespace {

bool is_control_byte(unsigned char b) {
  return (b < 0x20 && b != '\t' && b != '\n') || b == 0x7f;
}

}  // namespace

void Cp932Converter::convert(std::string_view in, std::string& out) {
  std::string data = std::move(pending_);
  pending_.clear();
  data.append(in);
  size_t start = 0;
  for (size_t i = 0; i < data.size(); ++i) {
    if (!is_control_byte(static_cast<unsigned char>(data[i]))) continue;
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

bool is_sjis_charset(std::string_view name) {
  std::string n;
  for (char c : name) {
    if (c == '-' || c == '_') continue;
    n.push_back(static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c));
  }
  return n == "SJIS" || n == "SHIFTJIS" || n == "CP932" || n == "WINDOWS31J" || n == "MSKANJI";
}

StdoutConsole::StdoutConsole(std::FILE* out, const char* charset) : out_(out) {
  if (charset) converter_ = new Cp932Converter(charset);
}

StdoutConsole::~StdoutConsole() {
  flush();
  delete converter_;
}

void StdoutConsole::text(std::string_view cp932) {
  if (!converter_) {
    write_out(cp932);
    return;
  }
  std::string out;
  converter_->convert(cp932, out);
  write_out(out);
}

void StdoutConsole::raw(std::string_view bytes) {
  if (converter_) {
    std::string out;
    converter_->finish(out);
    write_out(out);
  }
  write_out(bytes);
}

void StdoutConsole::flush() {
  if (converter_) {
    std::string out;
    converter_->finish(out);
    buffer_.append(out);
  }
  if (!buffer_.empty()) std::fwrite(buffer_.data(), 1, buffer_.size(), out_);
  buffer_.clear();
  std::fflush(out_);
}

void StdoutConsole::write_out(std::string_view bytes) {
  buffer_.append(bytes);
  if (buffer_.size() >= 1 << 16) {
    std::fwrite(buffer_.data(), 1, buffer_.size(), out_);
    buffer_.clear();
  }
}

}  // namespace platform

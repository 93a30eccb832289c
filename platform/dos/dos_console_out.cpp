// Messages on DOS: the display shows Shift-JIS itself, so no character set
// is converted. Into a file or a pipe (a batch file's redirection) the bytes
// go as they stand, the same as on every other system; on the console a
// line feed becomes CR LF, which the console needs to start a new line, and
// other control bytes become the placeholder, as on a terminal elsewhere.
#include <cstdio>

#include "platform/console_out.h"
#include "platform/dos/dos_services.h"

namespace platform {

Cp932Converter::Cp932Converter(const char*) { by_table_ = true; }
Cp932Converter::~Cp932Converter() {}

void Cp932Converter::convert_run(std::string_view run, bool, std::string& out) {
  for (char c : run) {
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
}

void StdoutConsole::emit(bool) {
  send(buffer_);
  buffer_.clear();
}

StdoutConsole::StdoutConsole(std::FILE* stream) : out_(stream) {
  // IOCTL "get device information": bit 7 set for a character device.
  dos::Regs r;
  r.eax = 0x4400;
  r.ebx = stream == stderr ? 2 : 1;
  dos::Regs info = dos::call(0x21, r);
  if (!info.carry() && (info.edx & 0x80)) converter_ = new Cp932Converter("console");
}

}  // namespace platform

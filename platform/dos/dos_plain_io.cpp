// Standard input and output as plain text, and the writes beside the exit
// code, on DOS: the same services as on POSIX through DOS handles
// (KARVEL MENU.BAT < ANSWER.TXT reads the answers from the file), every
// line written with CR LF as DOS text has it.
#include <string>

#include "platform/answer_lines.h"
#include "platform/dos/dos_platform.h"
#include "platform/dos/dos_services.h"

namespace platform {

namespace {

constexpr uint32_t kBiosTicks = 0x46c;
constexpr char kEndOfText = 0x1a;  // Ctrl-Z: the end of a DOS text file or of console input

// IOCTL "get device information" of a handle; false when it is not open.
bool device_information(uint16_t handle, uint16_t& info) {
  dos::Regs r;
  r.eax = 0x4400;
  r.ebx = handle;
  dos::Regs out = dos::call(0x21, r);
  info = static_cast<uint16_t>(out.edx);
  return !out.carry();
}

bool is_console_input(uint16_t handle) {
  uint16_t info = 0;
  return device_information(handle, info) && (info & 0x81) == 0x81;  // a device, the console's input
}

bool is_console_output(uint16_t handle) {
  uint16_t info = 0;
  return device_information(handle, info) && (info & 0x82) == 0x82;
}

// Whether a key waits at the console (IOCTL "get input status").
bool console_ready() {
  dos::Regs r;
  r.eax = 0x4406;
  return static_cast<uint8_t>(dos::call(0x21, r).eax) == 0xff;
}

std::string with_crlf(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + 8);
  for (char c : bytes) {
    if (c == '\n' && (out.empty() || out.back() != '\r')) out.push_back('\r');
    out.push_back(c);
  }
  return out;
}

bool write_all(uint16_t handle, std::string_view bytes) {
  size_t written = 0;
  return dos::dos_write(handle, bytes.data(), bytes.size(), written) && written == bytes.size();
}

bool close_handle(uint16_t handle) {
  dos::Regs r;
  r.eax = 0x3e00;
  r.ebx = handle;
  return !dos::call(0x21, r).carry();
}

}  // namespace

// The console is waited on for the timeout (a key typed starts the line,
// which DOS then reads with its own editing up to Enter); a file is read as
// it stands.
Platform::LineRead DosPlatform::read_input_line(std::string& line, int timeout_ms) {
  const bool console = is_console_input(0);
  for (;;) {
    if (take_answer_line(input_pending_, input_ended_, line)) {
      return LineRead::kLine;
    }
    if (input_ended_) return LineRead::kEnd;
    if (console && !console_ready()) {
      if (timeout_ms == 0) return LineRead::kTimeout;
      const uint32_t limit = timeout_ms < 0 ? 0 : (static_cast<uint32_t>(timeout_ms) * 182u + 9999u) / 10000u;
      const uint32_t start = dos::peek32(kBiosTicks);
      while (!console_ready()) {
        idle();
        const uint32_t now = dos::peek32(kBiosTicks);
        if (timeout_ms >= 0 && (now >= start ? now - start : now + 0x1800b0 - start) >= limit)
          return LineRead::kTimeout;
      }
    }
    char buf[512];
    size_t got = 0;
    if (!dos::dos_read(0, buf, sizeof buf, got) || got == 0) {
      input_ended_ = true;
      continue;
    }
    std::string_view piece(buf, got);
    const size_t eot = piece.find(kEndOfText);
    if (eot != std::string_view::npos) {
      piece = piece.substr(0, eot);
      input_ended_ = true;
    }
    append_answer_bytes(input_pending_, piece);
  }
}

bool DosPlatform::input_echoes() { return is_console_input(0) && is_console_output(1); }

// DOS opens handles 0-4 for every program (4: the printer); any handle the
// program's caller left open is there too. Whether it was opened for reading
// only, DOS does not say: a write to it fails and the line is lost, as any
// failed write of the result.
bool DosPlatform::descriptor_writable(int fd) {
  uint16_t info = 0;
  return fd >= 0 && fd < 0x10000 && device_information(static_cast<uint16_t>(fd), info);
}

bool DosPlatform::write_descriptor(int fd, std::string_view bytes) {
  if (fd < 0 || fd >= 0x10000) return false;
  return write_all(static_cast<uint16_t>(fd), with_crlf(bytes));
}

// Opened for writing, or made; the line goes at the end in one write.
bool DosPlatform::append_to_file(const std::string& path, std::string_view bytes) {
  dos::Regs r;
  uint16_t seg, off;
  dos::far_pointer(path.c_str(), seg, off);
  r.eax = 0x3d01;
  r.ds = seg;
  r.edx = off;
  dos::Regs out = dos::call(0x21, r);
  if (out.carry()) {
    r.eax = 0x3c00;
    r.ecx = 0;
    out = dos::call(0x21, r);
    if (out.carry()) return false;
  }
  const uint16_t handle = out.ax();
  r = {};
  r.eax = 0x4202;
  r.ebx = handle;
  bool ok = !dos::call(0x21, r).carry() && write_all(handle, with_crlf(bytes));
  return close_handle(handle) && ok;
}

}  // namespace platform

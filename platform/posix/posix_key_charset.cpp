// The POSIX half of the key decoder: the terminal's character set to CP932
// through iconv.
#include <cerrno>
#include <iconv.h>
#include <memory>

#include "platform/cp932_unicode.h"
#include "platform/key_decoder.h"

namespace platform {

ToCp932 charset_to_cp932(const char* charset) {
  if (is_utf8_charset(charset)) return utf8_char_to_cp932;
  std::shared_ptr<void> cd(iconv_open("CP932", charset), [](void* d) {
    if (d != reinterpret_cast<void*>(-1)) iconv_close(static_cast<iconv_t>(d));
  });
  return [cd](const std::string& bytes, std::string& out) {
    out.clear();
    if (cd.get() == reinterpret_cast<void*>(-1)) return true;  // no conversion: drop
    char* in = const_cast<char*>(bytes.data());
    size_t in_left = bytes.size();
    char buf[16];
    char* o = buf;
    size_t o_left = sizeof buf;
    iconv_t d = static_cast<iconv_t>(cd.get());
    size_t r = iconv(d, &in, &in_left, &o, &o_left);
    iconv(d, nullptr, nullptr, nullptr, nullptr);
    if (r == static_cast<size_t>(-1) && errno == EINVAL) return false;
    if (r != static_cast<size_t>(-1)) out.assign(buf, static_cast<size_t>(o - buf));
    return true;  // converted, or no CP932 form (dropped)
  };
}


}  // namespace platform

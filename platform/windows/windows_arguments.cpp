/*
 * Converts wide arguments and environment values to UTF-8 and repairs or completes file names
 * typed on a command line. The functions share no state, but argument_pointers borrows its
 * strings, so the vector passed in must outlive the result unchanged.
 */
#include "platform/windows/windows_arguments.h"

#include <windows.h>

#include "platform/windows/windows_text.h"

namespace platform {

std::vector<std::string> utf8_arguments(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.push_back(bytes_from(argv[i], CP_UTF8));
  return args;
}

std::optional<std::string> environment_value(const char* ascii_name) {
  const std::wstring name(ascii_name, ascii_name + std::char_traits<char>::length(ascii_name));
  const wchar_t* v = _wgetenv(name.c_str());
  if (!v) return std::nullopt;
  return bytes_from(v, CP_UTF8);
}

std::vector<const char*> argument_pointers(const std::vector<std::string>& args) {
  std::vector<const char*> p;
  for (const std::string& a : args) p.push_back(a.c_str());
  p.push_back(nullptr);
  return p;
}

void quote_as_separator(std::string& argument) {
  size_t quote = argument.find('"');
  if (quote == std::string::npos) return;
  // `C:\Logs" /x` is cut to `C:\Logs`, then ends as `C:\Logs\`.
  argument.resize(quote);
  argument.push_back('\\');
}

namespace {

// A directory of that name counts too, as it also has attributes.
bool exists(const std::string& name) { return GetFileAttributesW(wide_name(name).c_str()) != INVALID_FILE_ATTRIBUTES; }

// The dot must come after the last separator: in `a.b\menu1` the dot is at 1 and the separator at
// 3, so there is no extension.
bool has_extension(const std::string& name) {
  size_t last = name.find_last_of("\\/:");
  size_t dot = name.rfind('.');
  return dot != std::string::npos && (last == std::string::npos || dot > last);
}

}  // namespace

std::string batch_file_name(const std::string& name) {
  if (name.empty() || exists(name) || has_extension(name)) return name;
  std::string candidate;
  for (std::string_view extension : {".BAT", ".CMD"}) {
    candidate.assign(name).append(extension);
    if (exists(candidate)) return candidate;
  }
  return name;
}

}  // namespace platform

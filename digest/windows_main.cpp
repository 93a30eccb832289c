// tobrin's entry on Windows: the command line read as wide characters, so
// that a folder named in any language reaches the log scan whole.
#include <string>
#include <string_view>

#include "digest/digest.h"
#include "digest/texts.h"
#include "platform/windows/windows_arguments.h"

int wmain(int argc, wchar_t** wide_argv) {
  std::vector<std::string> args = platform::utf8_arguments(argc, wide_argv);
  platform::StdoutConsole out;
  platform::StdoutConsole err(stderr);
  if (args.size() == 2 && args[1] == "--help") {
    // tobrin(1) means nothing on Windows: the read-me instead.
    std::string_view help = digest::texts::kHelp;
    out.text(help.substr(0, help.find("See tobrin(1).")));
    out.text("See README-Windows.txt beside tobrin.exe (the Windows section of README.md).\n");
    out.flush();
    return 0;
  }
  for (size_t i = 1; i < args.size(); ++i) platform::quote_as_separator(args[i]);
  std::vector<const char*> argv = platform::argument_pointers(args);
  return digest::run_tobrin(static_cast<int>(args.size()), argv.data(), platform::read_local_time(), out, err);
}

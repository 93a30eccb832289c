#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "launcher/core/check.h"
#include "launcher/core/run.h"
#include "launcher/core/user_environment.h"
#include "launcher/state/texts.h"
#include "platform/text_encoding.h"
#include "platform/windows/windows_arguments.h"
#include "platform/windows/windows_console_control.h"
#include "platform/windows/windows_platform.h"

// A test build notes what it did there; the real one nowhere.
#ifndef KARVEL_TEST_RECORD_DIR
#define KARVEL_TEST_RECORD_DIR ""
#endif

namespace {

// karvel(1) and a file called ./--help mean nothing on Windows: the help
// ends by pointing to the read-me instead.
std::string windows_help(bool japanese) {
  const std::string text = karvel::help_text(japanese);
  if (japanese) {
    // The last two lines name ./--help and karvel(1); here .\--help and the read-me.
    const size_t last = text.rfind('\n', text.size() - 2);
    const size_t before = text.rfind('\n', last - 1);
    return text.substr(0, before + 1) +
           platform::utf8_to_cp932("最初の引数がほかの語ならファイル名です：--help という名のメニューファイルは .\\--help。\n"
                                   "詳しくは karvel.exe の横の README-Windows.txt（README.md の Windows の節）を見てください。\n");
  }
  std::string_view help = text;
  help = help.substr(0, help.find("\nAny other first argument") + 1);
  return std::string(help) +
         "Any other first argument is a file name: a menu file called --help is .\\--help.\n"
         "See README-Windows.txt beside karvel.exe (the Windows section of README.md).\n";
}

// Wide, as the command line: KARVEL_LOG may name a folder in any language.
std::optional<std::string> variable(const char* name) { return platform::environment_value(name); }

}  // namespace

// The program's one way out on Windows: whatever ends the run, the console
// is restored here; Ctrl-Break or a closing console then ends the process
// as an unhandled Ctrl-Break would.
int wmain(int argc, wchar_t** wide_argv) {
  std::vector<std::string> args = platform::utf8_arguments(argc, wide_argv);
  const bool help = args.size() == 2 && args[1] == "--help";
  // The menu file only: the first argument, or the one after --check.
  const size_t menu_arg = args.size() >= 2 && args[1] == "--check" ? 2 : 1;
  if (args.size() > menu_arg && !help) args[menu_arg] = platform::batch_file_name(args[menu_arg]);
  std::vector<const char*> argv = platform::argument_pointers(args);
  int code = 255;
  bool ended_by_console = false;
  {
    platform::WindowsPlatform p(KARVEL_TEST_RECORD_DIR);
    if (help) {
      p.console().text(windows_help(karvel::read_user_environment(variable).japanese));
      p.console().flush();
      return 0;
    }
    try {
      code = karvel::run_karvel(static_cast<int>(args.size()), argv.data(), p, nullptr,
                                karvel::read_user_environment(variable));
    } catch (const platform::RunEnded& ended) {
      p.restore();
      ended_by_console = ended.cause != 0;
      if (!ended_by_console) p.console().text(std::string(ended.what()) + "\n");
    }
    p.restore();
    p.console().flush();
  }
  if (ended_by_console) platform::end_by_console_control();
  return code;
}

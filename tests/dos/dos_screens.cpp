// The expected side of the DOS screen tests, and their comparison.
//
//   dos_screens expect DIR     runs DIR/KEYS.TXT's program on the in-memory
//                              platform inside DIR, under the same key script
//                              as the DOS helper, and writes what the helper
//                              writes there: NAME.SCR dumps, RC.TXT,
//                              ALARMS.TXT, STDOUT.TXT
//   dos_screens compare EXPECTED ACTUAL
//                              every file of both folders byte for byte, the
//                              dumps cell by cell (character and attribute),
//                              programs and the runner's batch file aside
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "digest/digest.h"
#include "launcher/core/run.h"
#include "launcher/core/user_environment.h"
#include "platform/memory/memory_platform.h"
#include "tests/dos/key_script.h"
#include "tests/dos/probe.h"
#include "tests/sjis_helper.h"

namespace {

namespace fs = std::filesystem;

constexpr int kCols = 80, kRows = 25;

std::string read_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_bytes(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> w;
  std::istringstream in(line);
  for (std::string x; in >> x;) w.push_back(x);
  return w;
}

// The variables the scenario's batch file sets (";batch set NAME=VALUE"),
// as DOS hands them to the program: the name in capitals.
std::map<std::string, std::string> g_environment;

void read_batch_environment(const std::string& keys) {
  std::istringstream in(keys);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string prefix = ";batch set ";
    if (line.compare(0, prefix.size(), prefix) != 0) continue;
    std::string assignment = line.substr(prefix.size());
    const size_t eq = assignment.find('=');
    if (eq == std::string::npos) continue;
    std::string name = assignment.substr(0, eq);
    for (auto& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    g_environment[name] = assignment.substr(eq + 1);
  }
}

std::optional<std::string> batch_variable(const char* name) {
  auto v = g_environment.find(name);
  return v == g_environment.end() ? std::nullopt : std::optional<std::string>(v->second);
}

// DOS text: every line with CR LF.
std::string with_crlf(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    if (c == '\n' && (out.empty() || out.back() != '\r')) out.push_back('\r');
    out.push_back(c);
  }
  return out;
}

struct ScriptEnded : std::runtime_error {
  ScriptEnded() : std::runtime_error("the program waits for a key the script does not have") {}
};

// The in-memory platform driven by the key script exactly as the DOS helper
// drives a DOS program: the same polls see the same keys, dumps and clock.
class ScriptedPlatform : public platform::MemoryPlatform {
 public:
  explicit ScriptedPlatform(ks_script& s) : MemoryPlatform(kCols, kRows), script(s) {}

  // DOS's own handles 0-4, and the result line on standard output where
  // the batch file sent it.
  bool descriptor_writable(int fd) override { return fd >= 0 && fd <= 4; }
  bool write_descriptor(int fd, std::string_view bytes) override {
    if (fd != 1) return fd >= 0 && fd <= 4;
    out.bytes += with_crlf(bytes);
    return true;
  }
  bool append_to_file(const std::string& path, std::string_view bytes) override {
    std::ofstream f(path, std::ios::binary | std::ios::app);
    f << with_crlf(bytes);
    return static_cast<bool>(f);
  }
  void set_command_attr(uint8_t attr) override { command_attr = attr; }

  bool key_waiting() override {
    if (pending >= 0) return true;
    return poll() == KS_KEY;
  }

  uint8_t read_key_byte() override {
    if (pending >= 0) {
      uint8_t b = static_cast<uint8_t>(pending);
      pending = -1;
      return b;
    }
    for (;;) {
      if (poll() == KS_KEY) {
        ks_taken(&script);
        uint8_t al = offered & 0xff;
        if (al != 0 && al != 0xe0) return al;
        pending = offered >> 8;
        return 0;
      }
      ++now;
    }
  }

  bool wait_for_key(int timeout_ms) override {
    if (key_waiting()) return true;
    now += static_cast<unsigned long>(timeout_ms) * 182 / 10000 + 1;
    return false;
  }

  platform::LocalTime local_time() override {
    long s = ks_second(&script);
    platform::LocalTime t;
    t.year = script.year;
    t.month = script.month;
    t.day = script.day;
    t.hour = static_cast<int>(s / 3600);
    t.minute = static_cast<int>(s / 60 % 60);
    t.second = static_cast<int>(s % 60);
    return t;
  }

  // The DOS platform cancels a pending alarm before it sets one.
  void set_wake_alarm(uint8_t h, uint8_t m, uint8_t s) override {
    char line[32];
    std::snprintf(line, sizeof line, "cancel\r\nset %02x:%02x:%02x\r\n", h, m, s);
    alarm_log += line;
  }

  // The twins of the scenarios' wallpaper commands: "TYPE FILE > CON" writes
  // the file's lines from the top row (the cursor is there after the test
  // run's CLS); "NAME.BAT" is a batch file that clears the screen and types
  // NAME.TXT to CON.
  void run_command(const std::string& command_line, platform::NameText form) override {
    command_output.clear();
    std::vector<std::string> w = words(command_line);
    std::string file;
    if (w.size() == 4 && w[0] == "TYPE" && w[2] == ">" && w[3] == "CON") file = w[1];
    if (w.size() == 1 && w[0].size() > 4 && w[0].substr(w[0].size() - 4) == ".BAT") {
      file = w[0].substr(0, w[0].size() - 4) + ".TXT";
      grid.erase(0x07);
    }
    give_command_attr();
    std::istringstream in(read_bytes(file));
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      command_output.push_back(line);
    }
    MemoryPlatform::run_command(command_line, form);
    // The text a command writes keeps its cell's attribute, given before it ran.
    for (size_t r = 0; r < command_output.size() && r < static_cast<size_t>(kRows); ++r)
      put_attr_text(0, static_cast<int>(r), command_output[r].data(), command_output[r].size(), command_attr);
  }

  // What the text buffer shows, every attribute the command's: the DOS
  // platform's step before a command.
  void give_command_attr() {
    std::vector<platform::ScreenChar> shown;
    for (int r = 0; r < kRows; ++r) {
      grid.compose_row(r, shown);
      for (int c = 0; c < kCols; ++c) {
        const platform::ScreenChar& ch = shown[static_cast<size_t>(c)];
        using Part = platform::ScreenChar::Part;
        if (ch.part == Part::kRightHalf) continue;
        char bytes[2] = {static_cast<char>(ch.code >> 8), static_cast<char>(ch.code & 0xff)};
        if (ch.part == Part::kLeftHalf) {
          put_attr_text(c, r, bytes, 2, command_attr);
        } else {
          char one = ch.part == Part::kUnwritten ? ' ' : bytes[1];
          put_attr_text(c, r, &one, 1, command_attr);
        }
      }
    }
  }

  // The rows as the text buffer holds them: the grid's composed rows, a lone
  // half a blank in its own colours, a cell never written as the display
  // had it (blank after the test run's CLS).
  std::string text_buffer() const {
    std::string cells;
    std::vector<platform::ScreenChar> shown;
    for (int r = 0; r < kRows; ++r) {
      grid.compose_row(r, shown);
      for (const platform::ScreenChar& c : shown) {
        using Part = platform::ScreenChar::Part;
        char byte = c.part == Part::kUnwritten ? ' '
                    : c.part == Part::kLeftHalf ? static_cast<char>(c.code >> 8)
                    : c.part == Part::kRightHalf ? static_cast<char>(c.code & 0xff)
                                                : static_cast<char>(c.code);
        cells += byte;
        uint8_t attr = c.part == Part::kUnwritten ? 0x07 : c.attr;
        if (no_color && c.part != Part::kUnwritten) attr = attr == choice_attr ? 0x70 : 0x07;
        cells += static_cast<char>(attr);
      }
    }
    // While the program waits the BIOS cursor stands at the waiting place.
    const bool waiting = waiting_col >= 0 && !ended;
    cells += static_cast<char>(waiting ? waiting_col : cursor_col);
    cells += static_cast<char>(waiting ? waiting_row : cursor_row);
    return cells;
  }

  void pass_time() { ++now; }

  // Dumps left at the end show the screen the program left behind.
  void dump_what_is_left() {
    ended = true;
    while (script.pos < script.count && script.cmd[script.pos].kind == KS_DUMP) {
      write_bytes(std::string(script.cmd[script.pos].name) + ".SCR", text_buffer());
      ks_dumped(&script);
    }
  }

  std::string alarm_log;
  bool no_color = false;  // NO_COLOR: the choice reversed, every other cell 07
  bool ended = false;     // the program has ended: the cursor is where it left it
  uint8_t command_attr = 0x07;

 private:
  int poll() {
    for (;;) {
      int what = ks_poll(&script, now, &offered);
      if (what == KS_DUMP) {
        write_bytes(std::string(script.cmd[script.pos].name) + ".SCR", text_buffer());
        ks_dumped(&script);
        continue;
      }
      if (what == KS_END) throw ScriptEnded();
      return what;
    }
  }

  ks_script& script;
  unsigned long now = 0;   // ticks: they move only while the program waits
  unsigned short offered = 0;
  int pending = -1;        // the scan code after a 00
};

// The probe's calls, on the one scripted platform of this run.
ScriptedPlatform* probe_platform;

const probe_io probe_on_memory = {
    [](int col, int row, const char* text, int length, unsigned char attr) {
      probe_platform->put_attr_text(col, row, text, static_cast<size_t>(length), attr);
    },
    [](int col, int row) { probe_platform->set_cursor(col, row); },
    [] { return probe_platform->key_waiting() ? 1 : 0; },
    []() -> unsigned {
      uint8_t b = probe_platform->read_key_byte();
      return b != 0 ? b : 0xff00u | probe_platform->read_key_byte();
    },
    []() -> long {
      platform::LocalTime t = probe_platform->local_time();
      probe_platform->pass_time();  // a pass of the probe's loop takes time in DOS too
      return t.hour * 3600L + t.minute * 60 + t.second;
    },
};

int expect(const fs::path& dir) {
  fs::current_path(dir);
  static ks_script script;
  std::string text = read_bytes("KEYS.TXT");
  if (!ks_parse(&script, text.data(), static_cast<long>(text.size()))) {
    std::cerr << dir << "/KEYS.TXT: line " << script.error_line << " does not parse\n";
    return 2;
  }
  std::vector<std::string> args = words(script.run);
  // DOS paths in the native file system.
  for (auto& a : args)
    for (auto& c : a)
      if (c == '\\') c = '/';
  if (args.empty()) return 2;
  std::vector<const char*> argv;
  for (auto& a : args) argv.push_back(a.c_str());
  read_batch_environment(text);
  ScriptedPlatform p(script);
  // ";stdin FILE": the batch file's redirection of standard input.
  std::istringstream keys(text);
  for (std::string line; std::getline(keys, line);) {
    if (line.compare(0, 7, ";stdin ") != 0) continue;
    std::istringstream in(read_bytes(words(line.substr(7)).at(0)));
    for (std::string answer; std::getline(in, answer);) {
      if (!answer.empty() && answer.back() == '\r') answer.pop_back();
      p.input_lines.push_back(answer);
    }
  }
  int code = 0;
  try {
    if (args[0] == "KARVEL.EXE") {
      const karvel::UserEnvironment env = karvel::read_user_environment(batch_variable);
      p.no_color = env.no_color;
      code = karvel::run_karvel(static_cast<int>(argv.size()), argv.data(), p, nullptr, env);
    } else if (args[0] == "TOBRIN.EXE") {
      platform::StringConsole errors;  // DOS has one output for both
      code = digest::run_tobrin(static_cast<int>(argv.size()), argv.data(), p.local_time(), p.out, errors);
    } else if (args[0] == "PROBE.COM") {
      probe_platform = &p;
      code = probe_run(&probe_on_memory);
    } else if (args[0].size() >= 11 && args[0].substr(args[0].size() - 11) == "COMMAND.COM") {
      return 0;  // a batch file: what it leaves is written down beside the scenario
    } else {
      std::cerr << dir << ": no in-memory twin of " << args[0] << "\n";
      return 2;
    }
  } catch (const ScriptEnded& e) {
    write_bytes("STUCK.TXT", "the program waits for a key the script does not have\r\n");
    std::cerr << dir << ": " << e.what() << "\n";
    return 1;
  }
  p.dump_what_is_left();
  write_bytes("RC.TXT", std::to_string(code & 0xff) + "\r\n");
  if (!p.alarm_log.empty()) write_bytes("ALARMS.TXT", p.alarm_log);
  write_bytes("STDOUT.TXT", p.out.bytes);
  return 0;
}

// The runner's own files and the programs are not results.
bool is_result(const fs::path& p) {
  std::string ext = p.extension().string(), name = p.filename().string();
  return ext != ".EXE" && ext != ".COM" && name != "T.BAT" && name != "DOSBOX.CONF";
}

std::set<std::string> results_in(const fs::path& dir) {
  std::set<std::string> names;
  for (auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file() && is_result(e.path())) names.insert(e.path().filename().string());
  return names;
}

std::string shown(const std::string& cells, int row) {
  std::string text;
  for (int c = 0; c < kCols; ++c) {
    char b = cells[static_cast<size_t>((row * kCols + c) * 2)];
    text += b == 0 ? ' ' : b;
  }
  return utf8(text);
}

// Cell by cell; a row that differs is shown whole, then its cells.
bool same_screen(const std::string& name, const std::string& want, const std::string& got) {
  if (got.size() != want.size()) {
    std::cout << name << ": " << got.size() << " bytes, not " << want.size() << "\n";
    return false;
  }
  bool same = true;
  for (int r = 0; r < kRows; ++r) {
    std::string cells;
    for (int c = 0; c < kCols; ++c) {
      size_t at = static_cast<size_t>((r * kCols + c) * 2);
      if (want.compare(at, 2, got, at, 2) == 0) continue;
      char d[64];
      std::snprintf(d, sizeof d, " col %d: %02x/%02x not %02x/%02x", c, static_cast<unsigned char>(got[at]),
                    static_cast<unsigned char>(got[at + 1]), static_cast<unsigned char>(want[at]),
                    static_cast<unsigned char>(want[at + 1]));
      cells += d;
    }
    if (cells.empty()) continue;
    same = false;
    std::cout << name << " row " << r << ":\n  expected |" << shown(want, r) << "|\n  DOS      |" << shown(got, r)
              << "|\n " << cells.substr(0, 400) << "\n";
  }
  if (want.compare(4000, 2, got, 4000, 2) != 0) {
    same = false;
    std::cout << name << ": cursor at " << int(got[4000]) << "," << int(got[4001]) << ", not " << int(want[4000])
              << "," << int(want[4001]) << "\n";
  }
  return same;
}

int compare(const fs::path& expected, const fs::path& actual) {
  std::set<std::string> want = results_in(expected), got = results_in(actual);
  bool same = true;
  for (auto& n : want) {
    if (!got.count(n)) {
      std::cout << n << ": missing in DOS\n";
      same = false;
      continue;
    }
    std::string w = read_bytes(expected / n), g = read_bytes(actual / n);
    if (fs::path(n).extension() == ".SCR") {
      same = same_screen(n, w, g) && same;
    } else if (w != g) {
      same = false;
      std::cout << n << " differs:\n  expected |" << utf8(w.substr(0, 600)) << "|\n  DOS      |"
                << utf8(g.substr(0, 600)) << "|\n";
    }
  }
  for (auto& n : got) {
    if (want.count(n)) continue;
    same = false;
    std::cout << n << ": left by DOS, not expected";
    if (n == "STUCK.TXT") std::cout << " (the program waited for a key the script does not have)";
    std::cout << "\n";
  }
  return same ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  try {
    if (mode == "expect" && argc == 3) return expect(argv[2]);
    if (mode == "compare" && argc == 4) return compare(argv[2], argv[3]);
  } catch (const std::exception& e) {
    std::cerr << "dos_screens: " << e.what() << "\n";
    return 2;
  }
  std::cerr << "usage: dos_screens expect DIR | compare EXPECTED ACTUAL\n";
  return 2;
}

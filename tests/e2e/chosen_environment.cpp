/*
 * Builds a child process's environment in layers: a fixed base, a few variables taken over from
 * the current process, then the caller's entries, each layer overriding the one before. The result
 * becomes a shell prefix or, through pointer lists that own nothing, execve's arguments.
 */
#include "tests/e2e/chosen_environment.h"

#include <cstdlib>

namespace {

// What the suite's stages hand every process of a run, and nothing else.
constexpr const char* kTakenOver[] = {
    "HOME",                      // wine keeps its user folder there
    "TZ", "LD_PRELOAD", "KARVEL_TEST_CLOCK_OFFSET",  // the test clock
    "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS",
    "WINEPREFIX", "WINEDEBUG", "WINEDLLOVERRIDES",
};

// Without a '=', find gives npos and the whole entry counts as its name.
std::string name_of(const std::string& entry) { return entry.substr(0, entry.find('=')); }

void put(std::vector<std::string>& env, const std::string& entry) {
  const std::string name = name_of(entry);
  for (auto& e : env)
    if (name_of(e) == name) {
      e = entry;
      return;
    }
  env.push_back(entry);
}

}  // namespace

std::vector<std::string> chosen_environment(const std::vector<std::string>& set) {
  std::vector<std::string> env = {"PATH=/usr/local/bin:/usr/bin:/bin", "LANG=C.UTF-8", "LC_ALL=C.UTF-8", "TERM=xterm"};
  // An unset variable is skipped, but one set to nothing is still passed on, as NAME=.
  for (const char* name : kTakenOver)
    if (const char* value = std::getenv(name)) put(env, std::string(name) + "=" + value);
  for (const auto& e : set) put(env, e);
  return env;
}

std::string chosen_environment_command(const std::vector<std::string>& set) {
  std::string command = "env -i";
  for (const auto& e : chosen_environment(set)) {
    std::string quoted;
    // A single quote cannot stand inside single quotes, so it closes them, adds an escaped one and
    // reopens them: A=it's becomes 'A=it'\''s'.
    for (char c : e) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    command += " '" + quoted + "'";
  }
  return command;
}

std::vector<char*> environment_pointers(std::vector<std::string>& entries) {
  std::vector<char*> pointers;
  // Changing or growing entries after this can leave the pointers dangling.
  for (auto& e : entries) pointers.push_back(e.data());
  pointers.push_back(nullptr);
  return pointers;
}

std::vector<char*> argument_pointers(const std::vector<std::string>& argv) {
  std::vector<char*> pointers;
  for (const auto& a : argv) pointers.push_back(const_cast<char*>(a.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

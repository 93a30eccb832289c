// A program in a pseudo-terminal, its screen read by a real terminal
// emulator (libvterm), for end-to-end tests.
#pragma once
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

struct VTerm;
struct VTermScreen;

// How the emulated terminal answers questions (a cursor position request).
enum class Answers {
  kAtOnce,  // as a terminal does
  kHeld,    // kept until release_answers(), as over a slow line
  kNever,   // a terminal that does not answer
};

// Timeouts are only the point at which a test gives up: every wait ends as
// soon as its condition holds, and a loaded machine may take a while.
inline constexpr int kPatienceMs = 30000;

class PtySession {
 public:
  // Runs argv[0] with the arguments in an 80 x 25 (or cols x rows) pty;
  // env: NAME=value entries added to the environment the suite chose
  // (chosen_environment.h), the only one it gets.
  PtySession(const std::vector<std::string>& argv, int cols = 80, int rows = 25,
             const std::vector<std::string>& env = {}, Answers answers = Answers::kAtOnce);
  ~PtySession();

  void send(const std::string& bytes);
  void release_answers();
  // Reads output until cond holds or timeout_ms pass; true when it held.
  bool wait_until(const std::function<bool()>& cond, int timeout_ms = kPatienceMs);
  bool wait_for_text(int row, const std::string& utf8, int timeout_ms = kPatienceMs);
  // Exit status (0-255), or 128 + signal; -1 when the program did not end in
  // time. Every byte it wrote has been read when it returns.
  int wait_exit(int timeout_ms = kPatienceMs);
  void signal(int sig);

  std::string row_text(int row);         // UTF-8, trailing blanks dropped
  // The character drawn from the cell, UTF-8; "" for the right half of a wide one.
  std::string cell_text(int col, int row);
  int fg(int col, int row);              // colour index as shown (reverse video swapped), -1 for the default
  int bg(int col, int row);
  bool exited() const { return exited_; }
  const std::string& output() const { return output_; }  // every byte the program wrote
  // The pty and the emulator take the new size; the program gets SIGWINCH.
  void resize(int cols, int rows);
  // Bytes shown as if another program had written them to the terminal.
  void write_to_screen(const std::string& bytes);
  bool reverse(int col, int row);  // the cell is in reverse video
  int cursor_col();
  int cursor_row();
  bool cursor_visible() const { return cursor_visible_; }
  pid_t pid() const { return pid_; }

 private:
  void pump(int timeout_ms);
  static void on_output(const char* s, size_t len, void* self);
  static int on_property(int prop, void* value, void* self);

  pid_t pid_ = -1;
  int master_ = -1;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  std::string output_;
  Answers answers_;
  std::string held_answers_;
  std::string utf8_tail_;  // the start of a character whose rest is still to come
  bool drained_ = false;  // the pty reported the end of the program's output
  bool exited_ = false;
  bool cursor_visible_ = true;
  int status_ = -1;
};

/*
 * Runs a program as the child of a pseudo-terminal and keeps the screen a person would see, by
 * feeding the program's output to libvterm. Nothing moves on its own: pump() is what reads the
 * terminal, and the wait functions call it until their condition holds, so the row, cell, colour
 * and cursor queries tell only what has been pumped so far. Replies of the emulator travel the
 * other way, through on_output(), and may be held or dropped on request. The end of the child and
 * the end of its output are tracked apart, and wait_exit() needs both.
 */
#include "tests/e2e/pty_session.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <chrono>
#include <cstring>

#include "platform/cp932_unicode.h"
#include "tests/e2e/chosen_environment.h"

namespace {

// A steady clock, so that setting the machine's time cannot stretch or cut a deadline.
long long now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

PtySession::PtySession(const std::vector<std::string>& argv, int cols, int rows, const std::vector<std::string>& env,
                       Answers answers)
    : answers_(answers) {
  struct winsize ws {};
  ws.ws_col = static_cast<unsigned short>(cols);
  ws.ws_row = static_cast<unsigned short>(rows);
  // Built before the fork, so that the child has nothing left to do but execve.
  std::vector<std::string> environment = chosen_environment(env);
  std::vector<char*> envp = environment_pointers(environment);
  std::vector<char*> args = argument_pointers(argv);
  // The size goes in with the fork: the program finds it right from its first query.
  pid_ = forkpty(&master_, nullptr, nullptr, &ws);
  if (pid_ == 0) {
    execve(args[0], args.data(), envp.data());
    // Not exit(), which would run the test process's exit handlers and flush its copied buffers in
    // the child. A failed start shows up as exit code 127.
    _exit(127);
  }
  vt_ = vterm_new(rows, cols);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, &PtySession::on_output, this);
  screen_ = vterm_obtain_screen(vt_);
  // Static because libvterm keeps the pointer and not a copy.
  static const VTermScreenCallbacks callbacks = [] {
    VTermScreenCallbacks c{};
    c.settermprop = [](VTermProp prop, VTermValue* value, void* self) {
      return PtySession::on_property(prop, value, self);
    };
    return c;
  }();
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  vterm_screen_reset(screen_, 1);
}

int PtySession::on_property(int prop, void* value, void* self) {
  if (prop == VTERM_PROP_CURSORVISIBLE) static_cast<PtySession*>(self)->cursor_visible_ = static_cast<VTermValue*>(value)->boolean;
  return 1;
}

PtySession::~PtySession() {
  // Only a child not yet reaped is killed; after waitpid its number may belong to another process.
  if (!exited_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
  if (vt_) vterm_free(vt_);
}

// What the terminal answers (a cursor position report) goes back to the program.
void PtySession::on_output(const char* s, size_t len, void* self) {
  auto* session = static_cast<PtySession*>(self);
  if (session->answers_ == Answers::kNever) return;
  if (session->answers_ == Answers::kHeld) {
    session->held_answers_.append(s, len);
    return;
  }
  if (write(session->master_, s, len) < 0) return;
}

void PtySession::release_answers() {
  // Switched first, so later answers go straight through. After kNever this lets new answers pass
  // too, but the dropped ones stay lost.
  answers_ = Answers::kAtOnce;
  send(held_answers_);
  held_answers_.clear();
}

void PtySession::send(const std::string& bytes) {
  if (write(master_, bytes.data(), bytes.size()) < 0) return;
}

// One step: at most one read, then a look at whether the child has ended, without waiting for it.
void PtySession::pump(int timeout_ms) {
  struct pollfd fd {master_, POLLIN, 0};
  if (!drained_ && poll(&fd, 1, timeout_ms) > 0) {
    char buf[4096];
    ssize_t n = read(master_, buf, sizeof buf);
    if (n > 0) {
      output_.append(buf, static_cast<size_t>(n));
      // This libvterm shows a UTF-8 character split across two writes as
      // two replacement characters: an unfinished one waits for its rest.
      std::string chunk = std::move(utf8_tail_);
      utf8_tail_.clear();
      chunk.append(buf, static_cast<size_t>(n));
      size_t start = chunk.size();
      // Looks for the lead byte of the last character, at most three bytes back as the longest has
      // four. With E2 94 at the end, E2 is found at back 2 and needs 3, so both bytes wait; with
      // E2 94 8C, need equals back and all is written.
      for (size_t back = 1; back <= 3 && back <= chunk.size(); ++back) {
        auto b = static_cast<unsigned char>(chunk[chunk.size() - back]);
        if ((b & 0xc0) == 0x80) continue;  // a continuation byte: look further back
        const size_t need = b >= 0xf0 ? 4 : b >= 0xe0 ? 3 : b >= 0xc0 ? 2 : 1;
        if (need > back) start = chunk.size() - back;
        break;
      }
      utf8_tail_ = chunk.substr(start);
      vterm_input_write(vt_, chunk.data(), start);
    } else {
      drained_ = true;  // EIO: no process holds the terminal any more, and its output is read
    }
  } else if (drained_) {
    // A short sleep, or the wait for the child's end would spin.
    poll(nullptr, 0, 1);  // nothing more will come; the program is on its way out
  }
  if (!exited_ && waitpid(pid_, &status_, WNOHANG) == pid_) exited_ = true;
}

bool PtySession::wait_until(const std::function<bool()>& cond, int timeout_ms) {
  long long deadline = now_ms() + timeout_ms;
  while (!cond()) {
    long long left = deadline - now_ms();
    if (left <= 0) return false;
    // Slices of at most 50 ms, so that a condition outside the terminal, such as a file appearing,
    // is noticed while the program is silent.
    pump(static_cast<int>(left < 50 ? left : 50));
  }
  return true;
}

bool PtySession::wait_for_text(int row, const std::string& utf8, int timeout_ms) {
  return wait_until([&] { return row_text(row).find(utf8) != std::string::npos; }, timeout_ms);
}

int PtySession::wait_exit(int timeout_ms) {
  // The child can end before its last output is read, hence both flags. A timeout gives -1, and
  // death by SIGTERM gives 128 + 15 = 143.
  if (!wait_until([&] { return exited_ && drained_; }, timeout_ms)) return -1;
  if (WIFEXITED(status_)) return WEXITSTATUS(status_);
  if (WIFSIGNALED(status_)) return 128 + WTERMSIG(status_);
  return -1;
}

void PtySession::signal(int sig) { kill(pid_, sig); }

std::string PtySession::row_text(int row) {
  std::string s;
  int cols, rows;
  vterm_get_size(vt_, &rows, &cols);
  for (int c = 0; c < cols; ++c) {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen_, VTermPos{row, c}, &cell);
    if (cell.chars[0] == 0xffffffff) continue;  // right half of a wide glyph
    if (cell.chars[0]) {
      // A cell holds its combining marks and joined characters after the first.
      for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i]; ++i) platform::append_utf8(cell.chars[i], s);
    } else {
      s += " ";
    }
    // A wide glyph fills two columns but adds its text once.
    if (cell.width == 2) ++c;
  }
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string PtySession::cell_text(int col, int row) {
  VTermScreenCell cell;
  vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell);
  if (cell.chars[0] == 0xffffffff) return "";
  std::string s;
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i]; ++i) platform::append_utf8(cell.chars[i], s);
  return s.empty() ? " " : s;
}

// The colours a person sees: reverse video swaps them.
int PtySession::fg(int col, int row) {
  VTermScreenCell cell;
  vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell);
  const VTermColor& c = cell.attrs.reverse ? cell.bg : cell.fg;
  // Swapped by reverse, c may be either default, so both are tested. Defaults and RGB colours give
  // -1.
  if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c) || !VTERM_COLOR_IS_INDEXED(&c)) return -1;
  return c.indexed.idx;
}

int PtySession::bg(int col, int row) {
  VTermScreenCell cell;
  vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell);
  const VTermColor& c = cell.attrs.reverse ? cell.fg : cell.bg;
  if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c) || !VTERM_COLOR_IS_INDEXED(&c)) return -1;
  return c.indexed.idx;
}

void PtySession::resize(int cols, int rows) {
  // The emulator changes first, so it already has the new size when the program redraws on
  // SIGWINCH.
  vterm_set_size(vt_, rows, cols);
  struct winsize ws {};
  ws.ws_col = static_cast<unsigned short>(cols);
  ws.ws_row = static_cast<unsigned short>(rows);
  ioctl(master_, TIOCSWINSZ, &ws);
}

// Straight to the emulator: the program does not see these bytes, and output() does not record
// them.
void PtySession::write_to_screen(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

bool PtySession::reverse(int col, int row) {
  VTermScreenCell cell;
  vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell);
  return cell.attrs.reverse;
}

int PtySession::cursor_col() {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col;
}

int PtySession::cursor_row() {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row;
}

#include "platform/posix/posix_platform.h"

#include "platform/cp932_unicode.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

namespace {

// The signals that end the program: the handler only records the signal and
// wakes the loop through a pipe; the loop restores the terminal and ends.
volatile sig_atomic_t g_pending_signal = 0;
int g_signal_pipe[2] = {-1, -1};
constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGINT};
// The terminal our output goes to, while no command shares it. A signal makes
// it non-blocking: a write blocked on a terminal that has stopped reading
// returns, and so does every later one, even one begun just after the check
// for a pending signal.
volatile sig_atomic_t g_output_fd = -1;

void stop_blocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

void on_signal(int sig) {
  int saved = errno;
  g_pending_signal = sig;
  if (g_output_fd >= 0) stop_blocking(g_output_fd);
  if (g_signal_pipe[1] >= 0) (void)!::write(g_signal_pipe[1], "s", 1);
  errno = saved;
}

// Signals that do not end the program: a new size, a stop asked from
// outside, the return from a stop. Each only sets its flag and wakes the loop.
volatile sig_atomic_t g_resized = 0, g_stop_asked = 0, g_continued = 0;

void on_screen_signal(int sig) {
  if (sig == SIGWINCH) g_resized = 1;
  if (sig == SIGTSTP) g_stop_asked = 1;
  if (sig == SIGCONT) g_continued = 1;
  if (g_signal_pipe[1] >= 0) {
    int saved = errno;
    (void)!::write(g_signal_pipe[1], "w", 1);
    errno = saved;
  }
}

void install_signal_handlers(bool job_control) {
  if (g_signal_pipe[0] < 0 && ::pipe(g_signal_pipe) == 0) {
    for (int fd : g_signal_pipe) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    for (int fd : g_signal_pipe) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  struct sigaction sa {};
  sa.sa_handler = on_signal;
  sigemptyset(&sa.sa_mask);
  for (int sig : kEndingSignals) sigaction(sig, &sa, nullptr);
  sa.sa_handler = on_screen_signal;
  sigaction(SIGWINCH, &sa, nullptr);
  sigaction(SIGCONT, &sa, nullptr);
  if (job_control) sigaction(SIGTSTP, &sa, nullptr);
}

// Without job control (a shell that ignores SIGTSTP for its children)
// there is nobody to resume a stopped program.
// Stops here until SIGCONT. Ctrl-Z stops the whole job, as the terminal
// itself would, so that the script that started the launcher stops too and
// its shell takes the terminal; a SIGTSTP sent to the launcher alone stops it alone.
void stop_by_sigtstp(bool whole_job) {
  struct sigaction dfl {}, ours {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(SIGTSTP, &dfl, &ours);
  if (whole_job) {
    ::kill(0, SIGTSTP);
  } else {
    ::raise(SIGTSTP);
  }
  sigaction(SIGTSTP, &ours, nullptr);
}

bool sigtstp_ignored() {
  struct sigaction old {};
  sigaction(SIGTSTP, nullptr, &old);
  return old.sa_handler == SIG_IGN;
}

void drain_signal_pipe() {
  char buf[64];
  while (g_signal_pipe[0] >= 0 && ::read(g_signal_pipe[0], buf, sizeof buf) > 0) {
  }
}

long long now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

long long now_us() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

int from_bcd(uint8_t b) { return (b >> 4) * 10 + (b & 0x0f); }

}  // namespace

// Messages: standard output as ever; while the screen is up and standard
// output is that terminal, the screen is flushed first and line feeds get
// their carriage return (the terminal's output processing is off).
class PosixPlatform::Console : public ConsoleOut {
 public:
  explicit Console(PosixPlatform& p) : p_(p) {}
  void text(std::string_view cp932) override {
    if (!on_screen()) return out_.text(cp932);
    // The line ends as bytes: a conversion for the terminal shows a
    // carriage return as a control byte, "?", and the line would not end.
    // No second byte of a character is a line feed.
    size_t from = 0;
    for (size_t end; (end = cp932.find('\n', from)) != std::string_view::npos; from = end + 1) {
      out_.text(cp932.substr(from, end - from));
      out_.raw("\r\n");
    }
    out_.text(cp932.substr(from));
  }
  void raw(std::string_view bytes) override { out_.raw(on_screen() ? prepare(bytes) : std::string(bytes)); }
  void flush() override { out_.flush(); }
  void use_cluster_codes(const ClusterCodes* codes) override { out_.use_cluster_codes(codes); }

 private:
  // The screen's raw mode is on: its output takes a line feed as no more.
  bool on_screen() {
    if (!p_.screen_started_ || !isatty(STDOUT_FILENO)) return false;
    p_.flush(false);  // a message appears where the cursor is parked
    return true;
  }
  std::string prepare(std::string_view s) {
    std::string t;
    for (char c : s) {
      if (c == '\n') t.push_back('\r');
      t.push_back(c);
    }
    return t;
  }
  PosixPlatform& p_;
  StdoutConsole out_;
};

PosixPlatform::PosixPlatform(std::string wake_alarm_path) : wake_alarm_path_(std::move(wake_alarm_path)) {
  charset_ = locale_charset();
  console_ = std::make_unique<Console>(*this);
}

void PosixPlatform::take_display_switches(const DisplaySwitches& switches) {
  no_color_ = switches.no_color;
  mouse_ = switches.mouse;
  ambiguous_ = switches.ambiguous;
  if (screen_) screen_->set_no_color(no_color_);
}

PosixPlatform::~PosixPlatform() {
  restore();
  g_output_fd = -1;
  if (tty_ >= 0) ::close(tty_);
}

ConsoleOut& PosixPlatform::console() { return *console_; }

bool PosixPlatform::open_terminal() {
  if (tty_ >= 0) return true;
  tty_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  return tty_ >= 0;
}

void PosixPlatform::get_screen_size(int16_t& cols, int16_t& rows) {
  cols = 80;
  rows = 25;
  struct winsize ws {};
  if (open_terminal() && ::ioctl(tty_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    cols = static_cast<int16_t>(ws.ws_col > 32767 ? 32767 : ws.ws_col);
    rows = static_cast<int16_t>(ws.ws_row > 32767 ? 32767 : ws.ws_row);
  }
  if (screen_ && (cols != cols_ || rows != rows_)) screen_->resize(cols, rows);
  cols_ = cols;
  rows_ = rows;
}

void PosixPlatform::start_screen() {
  if (screen_started_) return;
  if (!open_terminal()) throw RunEnded(0, "karvel: no terminal: /dev/tty cannot be opened");
  g_output_fd = tty_;
  job_control_ = !sigtstp_ignored();
  install_signal_handlers(job_control_);
  screen_ = std::make_unique<TerminalScreen>(cols_, rows_, charset_.c_str());
  screen_->set_no_color(no_color_);
  screen_->set_cluster_codes(codes_);
  to_cp932_ = charset_to_cp932(charset_.c_str());
  decoder_ = new_decoder();
  enter_modes();
  screen_started_ = true;
  if (ambiguous_ >= 0) {
    decide_ambiguous_width(ambiguous_ == 1);  // the user knows better than the terminal's answer
  } else {
    screen_->set_ambiguous_width_unknown();  // until the probe's answer: decide_ambiguous_width
  }
}

// Only a UTF-8 terminal can show what the codes stand for; the ambiguous
// width is the user's word where given, else not known when the files are read.
void PosixPlatform::use_cluster_codes(ClusterCodes& codes) {
  if (!is_utf8_charset(charset_)) return;
  const int ambiguous = ambiguous_ >= 0 ? ambiguous_ : answered_ambiguous_;
  codes.enable(ambiguous == 0 ? ClusterCodes::Ambiguous::kNarrow
               : ambiguous == 1 ? ClusterCodes::Ambiguous::kWide
                                : ClusterCodes::Ambiguous::kUnknown);
  codes_ = &codes;
  if (screen_) screen_->set_cluster_codes(codes_);
  console_->use_cluster_codes(codes_);
}

// A UTF-8 file whose Greek or Cyrillic kept two-cell forms because it was
// read before the terminal said how it draws them: asked now, before the
// first drawing, with a glyph of that width (Greek capital epsilon) where
// the frame covers it, then erased. A terminal silent for kProbeSettleMs
// keeps the drawing that shows right at either width and is not asked
// again. A Shift-JIS or ASCII file never waits here.
bool PosixPlatform::settle_ambiguous_width(ClusterCodes& codes) {
  if (ambiguous_ >= 0 || answered_ambiguous_ >= 0 || probe_unanswered_ || codes_ != &codes) return false;
  start_screen();
  if (screen_->ambiguous_width_known()) return false;
  probe_awaiting_ = true;
  probe_col_ = 0;
  write_tty("\033[2H\xce\x95\033[6n\033[2H\033[K");
  screen_->forget();
  settle_width_probe();
  if (answered_ambiguous_ < 0) return false;
  codes.enable(answered_ambiguous_ == 1 ? ClusterCodes::Ambiguous::kWide : ClusterCodes::Ambiguous::kNarrow);
  return true;
}

void PosixPlatform::forget_cluster_codes() {
  if (!codes_) return;
  codes_ = nullptr;
  if (screen_) screen_->set_cluster_codes(nullptr);
  console_->use_cluster_codes(nullptr);
}

void PosixPlatform::enter_modes() {
  if (!modes_found_) modes_found_ = ::tcgetattr(tty_, &found_modes_) == 0;
  if (modes_found_) {
    // From the modes found at start, not from what a command left.
    struct termios raw = found_modes_;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    ::tcsetattr(tty_, TCSAFLUSH, &raw);
  }
  // The modes go out in one write: each write wakes the terminal once more.
  std::string modes = "\033[?7l";  // no automatic wrap: a write at the edge must not scroll
  undo_.push_back("\033[0m\033[?7h\033[?25h");
  if (mouse_) {
    modes += "\033[?1000h\033[?1006h";  // button presses, reported in the SGR form
    undo_.push_back("\033[?1006l\033[?1000l");
  }
  modes += "\033[?2004h";  // pasted text comes bracketed, to be dropped
  undo_.push_back("\033[?2004l");
  write_tty(modes);
}

// The terminal's modes first, by an ioctl that never waits for output to
// drain; then the reversals that are bytes, in one write. Ending by a
// signal, the frame may have been cut inside a sequence: CAN ends it, and
// the cursor goes back to its place.
void PosixPlatform::leave_modes(bool ending) {
  if (modes_found_) ::tcsetattr(tty_, TCSANOW, &found_modes_);
  if (undo_.empty()) return;
  std::string bytes;
  if (ending) {
    bytes = "\x18";
    if (park_known_) bytes += cursor_move(-1, -1, park_col_, park_row_);
  }
  while (!undo_.empty()) {
    bytes += undo_.back();
    undo_.pop_back();
  }
  cursor_hidden_ = false;
  if (ending) {
    write_tty_within(bytes, kRestoreMs);
  } else {
    write_tty(bytes);
  }
}

void PosixPlatform::restore() {
  if (!screen_started_) return;
  // Ending by a signal, the rest of the frame is of no use and may be what
  // the terminal refuses: only the restore goes out, and the terminal gets
  // a short while to take it.
  const bool ending = g_pending_signal != 0;
  if (!ending) flush(false);
  leave_modes(ending);
  screen_started_ = false;
}

void PosixPlatform::restore_dropping_frame() {
  if (!screen_started_) return;
  leave_modes(true);
  screen_started_ = false;
}

// The probe goes out with the first frame that shows an ambiguous glyph
// (flush_screen) and its answer is taken whenever it comes (pump): nothing
// waits for it, and a terminal that never answers keeps the drawing that
// shows right for either width.
void PosixPlatform::decide_ambiguous_width(bool wide) {
  if (probe_awaiting_) answered_ambiguous_ = wide ? 1 : 0;
  probe_awaiting_ = false;
  screen_->set_ambiguous_wide(wide);
}

void PosixPlatform::take_probe_answer() {
  int row = 0, col = 0;
  if (!decoder_->take_position_report(row, col) || !probe_awaiting_) return;
  // The column is 1-based: one cell after the glyph for a narrow terminal.
  decide_ambiguous_width(col - probe_col_ >= 3);
}

// Once a signal asks the program to end, output never waits: what the
// terminal does not take at once is dropped, and the next read ends the run.
void PosixPlatform::write_tty(const std::string& bytes) {
  if (g_pending_signal != 0) stop_blocking(tty_);  // the signal came while a command had the terminal
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(tty_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN) && g_pending_signal == 0) {
      if (errno == EAGAIN) wait_writable();
      continue;
    }
    return;  // a signal, or the terminal is gone; reading will say so
  }
}

// A terminal that reads slowly still gets all of it; one that has stopped
// reading keeps the program no longer than total_ms.
void PosixPlatform::write_tty_within(const std::string& bytes, int total_ms) {
  stop_blocking(tty_);
  const long long deadline = now_ms() + total_ms;
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(tty_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    long long left = deadline - now_ms();
    if (n == 0 || errno != EAGAIN || left <= 0) return;
    struct pollfd fd {tty_, POLLOUT, 0};
    ::poll(&fd, 1, static_cast<int>(left));
  }
}

// Until the terminal takes output again or a signal arrives.
void PosixPlatform::wait_writable() {
  struct pollfd fds[2] = {{tty_, POLLOUT, 0}, {g_signal_pipe[0], POLLIN, 0}};
  ::poll(fds, g_signal_pipe[0] >= 0 ? 2 : 1, -1);
}

void PosixPlatform::set_cursor(int col, int row) {
  start_screen();
  park_col_ = col;
  park_row_ = row;
  park_known_ = true;
}

void PosixPlatform::set_waiting_cursor(int col, int row, bool visible) {
  start_screen();
  waiting_col_ = col < 0 ? -1 : col;
  waiting_row_ = col < 0 ? -1 : row;
  hide_while_waiting_ = !visible;
}

void PosixPlatform::put_attr_text(int col, int row, const char* text, size_t length, uint8_t attr) {
  start_screen();
  screen_->put(col, row, text, length, attr);
}

void PosixPlatform::put_row_text(int row, const char* text, size_t length, size_t from, size_t count, uint8_t attr) {
  start_screen();
  screen_->put_row_text(row, text, length, from, count, attr);
}

void PosixPlatform::erase_screen() {
  start_screen();
  screen_->erase();
}

void PosixPlatform::flush_screen() { flush(true); }

void PosixPlatform::flush(bool waiting) {
  if (!screen_started_) return;
  const bool elsewhere = waiting && waiting_col_ >= 0;
  screen_->set_cursor(elsewhere ? waiting_col_ : park_col_, elsewhere ? waiting_row_ : park_row_);
  int probe_col = -1;
  bool ask = !screen_->ambiguous_width_known() && !probe_awaiting_ && !probe_unanswered_;
  std::string out = screen_->take_output(ask ? &probe_col : nullptr);
  if (probe_col >= 0) {
    probe_awaiting_ = true;
    probe_col_ = probe_col;
  }
  // Hidden before the drawing, shown after it: it never flickers across.
  const bool hide = waiting && hide_while_waiting_;
  if (hide != cursor_hidden_) {
    out = hide ? "\033[?25l" + out : out + "\033[?25h";
    cursor_hidden_ = hide;
  }
  if (!out.empty()) write_tty(out);
}

void PosixPlatform::check_signal() {
  int sig = g_pending_signal;
  if (sig != 0) throw RunEnded(sig, "karvel: ended by a signal");
}

int PosixPlatform::plain_signal_fd() {
  if (!plain_signals_) {
    install_signal_handlers(false);  // Ctrl-Z stops the plain mode as any program
    plain_signals_ = true;
  }
  drain_signal_pipe();  // before the test: a signal after it leaves its byte
  check_signal();
  return g_signal_pipe[0];
}

void PosixPlatform::pump(int timeout_ms) {
  check_signal();
  if (decoder_->waiting_for_sequence()) {
    int wait = decoder_->ms_until_decision();
    if (timeout_ms < 0 || timeout_ms > wait) timeout_ms = wait;
  }
  struct pollfd fds[2] = {{tty_, POLLIN, 0}, {g_signal_pipe[0], POLLIN, 0}};
  long long start = now_ms();
  int ready = ::poll(fds, g_signal_pipe[0] >= 0 ? 2 : 1, timeout_ms);
  int elapsed = static_cast<int>(now_ms() - start);
  check_signal();
  take_screen_signals();
  if (ready < 0) return;  // EINTR: the caller loops
  if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
    ssize_t n = read_burst();
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) throw RunEnded(0, "karvel: the terminal went away");
  } else {
    decoder_->elapse(elapsed > 0 ? elapsed : (ready == 0 ? timeout_ms : 0), keys_);
  }
  if (suspend_requested_) {
    suspend_requested_ = false;
    suspend(true);
  }
}

// A whole burst (a paste, a key's sequence with the probe's answer) in one
// read, into the decoder; what read returned, errno untouched when it failed.
ssize_t PosixPlatform::read_burst() {
  uint8_t buf[4096];
  ssize_t n = ::read(tty_, buf, sizeof buf);
  if (n <= 0) return n;
  for (ssize_t i = 0; i < n; ++i) decoder_->feed(buf[i], keys_);
  take_probe_answer();
  return n;
}

void PosixPlatform::take_screen_signals() {
  if (!g_pending_signal) drain_signal_pipe();  // before the flags, so that none is missed
  if (g_stop_asked) {
    g_stop_asked = 0;
    suspend(false);
  }
  if (g_resized || g_continued) {
    g_resized = 0;
    g_continued = 0;
    screen_changed_ = true;
  }
}

void PosixPlatform::suspend(bool whole_job) {
  flush(false);
  leave_modes();
  stop_by_sigtstp(whole_job);
  enter_modes();
  g_continued = 0;
  // What was on the screen comes back at once, also where only a key is
  // awaited (the exit prompt); the launcher paints it anew at the next pass.
  screen_->resend_erased();
  flush(true);
  screen_changed_ = true;
}

void PosixPlatform::on_input_event(const InputEvent& e) {
  if (e.kind == InputEvent::Kind::kSuspend) {
    suspend_requested_ = true;  // once the rest of this read is decoded
    return;
  }
  if (!mouse_) return;  // reports the terminal sends anyway answer nothing
  events_.push_back({keys_taken_ + keys_.size(), e});
}

bool PosixPlatform::event_first() const {
  return screen_changed_ || (!events_.empty() && events_.front().after_keys <= keys_taken_);
}

InputEvent PosixPlatform::take_event() {
  if (!screen_started_) return {};
  if (screen_changed_) {
    screen_changed_ = false;
    screen_->resend();  // the size is read again by the caller
    return {InputEvent::Kind::kScreenChanged};
  }
  if (!event_first()) return {};
  InputEvent e = events_.front().event;
  events_.pop_front();
  return e;
}

void PosixPlatform::forget_screen() {
  if (screen_started_) screen_->resend();
}

void PosixPlatform::set_choice_attr(uint8_t attr) {
  start_screen();
  screen_->set_choice_attr(attr);
}

bool PosixPlatform::key_waiting() {
  start_screen();
  if (keys_.empty() && !event_first()) pump(0);
  return !keys_.empty() && !event_first();
}

uint8_t PosixPlatform::read_key_byte() {
  start_screen();
  flush_screen();
  while (keys_.empty()) pump(-1);
  while (!events_.empty() && events_.front().after_keys <= keys_taken_) events_.pop_front();
  uint8_t b = keys_.front();
  keys_.pop_front();
  ++keys_taken_;
  return b;
}

bool PosixPlatform::wait_for_key(int timeout_ms) {
  start_screen();
  flush_screen();
  // In microseconds, the wait rounded up: a deadline kept in whole
  // milliseconds can end the wait up to one early, just before the clock's
  // second changes, and the clock then wakes a second time for it.
  long long deadline = now_us() + timeout_ms * 1000LL;
  while (keys_.empty() && events_.empty() && !screen_changed_) {
    long long left = deadline - now_us();
    if (left <= 0) break;
    pump(static_cast<int>((left + 999) / 1000));
  }
  return !keys_.empty() || !events_.empty() || screen_changed_;
}

void PosixPlatform::drop_typed_keys() {
  start_screen();
  // Read rather than tcflush: the probe's answer may be among the bytes.
  for (;;) {
    struct pollfd fd {tty_, POLLIN, 0};
    if (::poll(&fd, 1, 0) <= 0 || !(fd.revents & POLLIN) || read_burst() <= 0) break;
  }
  keys_.clear();
  events_.clear();
  decoder_ = new_decoder();  // half a key typed before is no key
}

std::unique_ptr<KeyDecoder> PosixPlatform::new_decoder() {
  auto decoder = std::make_unique<KeyDecoder>(to_cp932_, [this](const InputEvent& e) { on_input_event(e); });
  decoder->set_ctrl_z_suspends(job_control_);
  return decoder;
}

// The Linux RTC wake alarm: seconds since the epoch of the next time the
// clock shows that hour and minute, strictly after now.
void PosixPlatform::set_wake_alarm(uint8_t hour_bcd, uint8_t minute_bcd, uint8_t second_bcd) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  tm.tm_hour = from_bcd(hour_bcd);
  tm.tm_min = from_bcd(minute_bcd);
  tm.tm_sec = from_bcd(second_bcd);
  tm.tm_isdst = -1;
  std::time_t when = std::mktime(&tm);
  if (when <= now) {
    tm.tm_mday += 1;
    tm.tm_isdst = -1;
    when = std::mktime(&tm);
  }
  // The RTC refuses a new alarm while one is pending: this run's own earlier
  // one (a start time given up) is cleared first; anyone else's is left.
  if (wake_alarm_armed_) {
    int clear = ::open(wake_alarm_path_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (clear >= 0) {
      (void)!::write(clear, "0\n", 2);
      ::close(clear);
    }
  }
  int fd = ::open(wake_alarm_path_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return;  // no RTC, or no permission: the run goes on
  std::string value = std::to_string(static_cast<long long>(when)) + "\n";
  // A pending alarm refuses: ignored.
  wake_alarm_armed_ = ::write(fd, value.data(), value.size()) == static_cast<ssize_t>(value.size()) || wake_alarm_armed_;
  ::close(fd);
}

// An answer still owed to the width question would reach the command's
// terminal in its normal mode, echoed there and read as the command's input:
// it is waited for, briefly, and a terminal that let that pass is never
// asked again.
void PosixPlatform::settle_width_probe() {
  long long deadline = now_ms() + kProbeSettleMs;
  while (probe_awaiting_) {
    long long left = deadline - now_ms();
    if (left <= 0) {
      probe_awaiting_ = false;
      probe_unanswered_ = true;
      return;
    }
    pump(static_cast<int>(left));
  }
}

// SIGTERM or SIGHUP while the command runs (a closed SSH session, a
// shutdown) ends the command with the same signal, sent to its process
// alone: the launcher's process group holds the script that started it.
// A command that does not end in time is killed. Ctrl-Z while the command
// runs stopped the command: the launcher stops with it, so that the shell
// takes the terminal, and both go on together after fg.
void PosixPlatform::wait_for_command(pid_t pid) {
  long long kill_at = -1;  // when SIGKILL follows the signal passed on
  for (;;) {
    int status = 0;
    pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid || (done < 0 && errno != EINTR)) return;
    if (g_stop_asked) {
      g_stop_asked = 0;
      stop_by_sigtstp(false);
      ::kill(pid, SIGCONT);
    }
    int sig = g_pending_signal;
    if (sig != 0 && kill_at < 0) {
      ::kill(pid, sig);
      ::kill(pid, SIGCONT);  // a stopped command would not see it
      kill_at = now_ms() + kCommandGraceMs;
    }
    int timeout = -1;
    if (kill_at >= 0) {
      long long left = kill_at - now_ms();
      if (left <= 0) {
        ::kill(pid, SIGKILL);
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return;
      }
      timeout = static_cast<int>(left);
    }
    struct pollfd fd {g_signal_pipe[0], POLLIN, 0};
    ::poll(&fd, g_signal_pipe[0] >= 0 ? 1 : 0, timeout);
    drain_signal_pipe();  // the flags keep what it said
  }
}

// A command line is bytes to the shell, whatever they were written in.
void PosixPlatform::run_command(const std::string& command_line, NameText) {
  start_screen();
  flush(false);
  settle_width_probe();
  leave_modes();
  struct sigaction ignore {}, old_int {}, old_quit {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &old_int);
  sigaction(SIGQUIT, &ignore, &old_quit);
  // The command's end wakes the wait through the self-pipe, as a signal does.
  struct sigaction on_child {}, old_chld {};
  on_child.sa_handler = on_screen_signal;
  sigemptyset(&on_child.sa_mask);
  on_child.sa_flags = SA_NOCLDSTOP;
  sigaction(SIGCHLD, &on_child, &old_chld);
  g_output_fd = -1;  // the command writes to the same terminal and must be able to wait
  pid_t pid = ::fork();
  if (pid == 0) {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    for (int sig : kEndingSignals) sigaction(sig, &dfl, nullptr);
    ::dup2(tty_, 0);
    ::dup2(tty_, 1);
    ::dup2(tty_, 2);
    ::execl("/bin/sh", "sh", "-c", command_line.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  if (pid > 0) wait_for_command(pid);
  sigaction(SIGINT, &old_int, nullptr);
  sigaction(SIGQUIT, &old_quit, nullptr);
  sigaction(SIGCHLD, &old_chld, nullptr);
  g_output_fd = tty_;
  check_signal();  // the run ends: the way out sets the modes found at start
  enter_modes();
  screen_->forget();
  // The answer may have gone to the command or been flushed with its input:
  // ask again with the next frame.
  probe_awaiting_ = false;
  check_signal();
}

}  // namespace platform

// Answers read from standard input a piece at a time, on every platform:
// lines are taken from the front of what has come, and a line that never
// ends is kept short.
#pragma once
#include <string>
#include <string_view>

namespace platform {

// An answer is a few bytes: of a line that never ends, only this much is
// kept, so that no input holds more memory than that.
constexpr size_t kMaxAnswer = 4096;

// The first line of pending moved to line, without its LF or CR LF; once the
// input has ended, an unfinished last line counts as a line. False while no
// whole line has come.
inline bool take_answer_line(std::string& pending, bool ended, std::string& line) {
  const size_t lf = pending.find('\n');
  if (lf == std::string::npos && !(ended && !pending.empty())) return false;
  line = pending.substr(0, lf);
  pending.erase(0, lf == std::string::npos ? pending.size() : lf + 1);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

// A piece read, added to pending.
inline void append_answer_bytes(std::string& pending, std::string_view piece) {
  pending.append(piece);
  if (pending.size() > kMaxAnswer && pending.find('\n') == std::string::npos) pending.resize(kMaxAnswer);
}

}  // namespace platform

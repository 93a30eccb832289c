// Console output shared by both programs: Shift-JIS bytes as they stand when
// standard output is a file or a pipe, converted for a terminal that speaks
// another character set.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/cluster_codes.h"

namespace platform {

// CP932 to another character set (the platform's conversion). Keeps a double-byte
// character split between two calls, and turns every byte that cannot be
// converted and every control byte other than tab and line feed into one
// placeholder, so a capture log's escape sequences never reach the terminal.
class Cp932Converter {
 public:
  explicit Cp932Converter(const char* target_charset);
  ~Cp932Converter();
  Cp932Converter(const Cp932Converter&) = delete;
  Cp932Converter& operator=(const Cp932Converter&) = delete;

  bool ok() const { return by_table_ || cd_ != nullptr; }
  // Appends the converted form of in to out; a trailing lead byte waits.
  void convert(std::string_view in, std::string& out);
  // Ends the text: a lead byte still waiting becomes a placeholder.
  void finish(std::string& out);
  // A run's cluster codes (null: none): to UTF-8 they become the text they
  // stand for, to another set the Shift-JIS form that text has without them.
  void set_cluster_codes(const ClusterCodes* codes) { codes_ = codes; }

  static constexpr char kPlaceholder = '?';

 private:
  void convert_run(std::string_view run, bool final_run, std::string& out);
  void convert_run_by_table(std::string_view run, bool final_run, std::string& out);

  const ClusterCodes* codes_ = nullptr;
  bool by_table_ = false; // UTF-8 on POSIX: by the CP932 table, no iconv
  bool keeps_codes_ = false;  // UTF-8 shows every cluster: codes become their text
  void* cd_ = nullptr;    // iconv descriptor, null when the pair is unknown
  std::string pending_;   // bytes of a character cut by the end of a call
};

// Where a program's messages go.
class ConsoleOut {
 public:
  virtual ~ConsoleOut() = default;
  // The system's own Shift-JIS text: converted when the terminal needs it.
  virtual void text(std::string_view cp932) = 0;
  // Bytes printed as given, never converted (a path from the command line).
  virtual void raw(std::string_view bytes) = 0;
  virtual void flush() = 0;
  // Some of the output could not be written (a full disk, a closed pipe).
  virtual bool failed() const { return false; }
  // The run's cluster codes, for as long as the run lasts (null after):
  // text naming a caption of a UTF-8 file carries what the file holds, never
  // a code.
  virtual void use_cluster_codes(const ClusterCodes* /*codes*/) {}
};

// Collects everything byte for byte; for tests and for callers that do the
// writing themselves.
class StringConsole : public ConsoleOut {
 public:
  void text(std::string_view cp932) override { bytes.append(cp932); }
  void raw(std::string_view b) override { bytes.append(b); }
  void flush() override {}
  std::string bytes;
};

// Standard output. Converts only when it is a terminal whose locale
// character set is not Shift-JIS.
class StdoutConsole : public ConsoleOut {
 public:
  // Standard output, or another stream of the process (standard error).
  explicit StdoutConsole(std::FILE* stream = stdout);
  // Writes to out, converting to charset (null: bytes as they stand).
  StdoutConsole(std::FILE* out, const char* charset);
  ~StdoutConsole() override;
  void text(std::string_view cp932) override;
  void raw(std::string_view bytes) override;
  void flush() override;
  bool failed() const override { return failed_; }
  void use_cluster_codes(const ClusterCodes* codes) override;
  // Writes to a console as wide characters: text reaches it as UTF-8, and
  // so must raw bytes.
  bool wide() const { return wide_console_ != nullptr; }

 private:
  void write_out(std::string_view bytes);
  // Shift-JIS output with the codes as what they stand for; a lead byte
  // that ends a call waits for its trail byte.
  void write_without_codes(std::string_view cp932);
  void write_held();
  // Hands the buffer to the output; all=false may keep the bytes of a
  // character cut by the buffer's end for the next call.
  void emit(bool all);
  void send(std::string_view bytes);
  Cp932Converter* converter();
  Cp932Converter* converter_ = nullptr;  // null: bytes go out as they stand
  std::string wanted_charset_;           // the converter's, until it is made
  const ClusterCodes* codes_ = nullptr;
  std::string held_;  // a lead byte for write_without_codes
  std::FILE* out_ = stdout;
  std::string buffer_;
  bool failed_ = false;
  void* wide_console_ = nullptr;  // a console that takes UTF-16 text: buffer_ holds UTF-8 for it
};

// True when a locale character set name already is Shift-JIS / CP932.
bool is_sjis_charset(std::string_view name);

// The character set of the locale the environment names (LC_ALL, LC_CTYPE,
// LANG, in that order) when that is plainly UTF-8; else what the C
// library's locale says, which costs loading it.
std::string locale_charset();

}  // namespace platform

// Every service the launcher needs from the machine, behind one interface:
// the real terminal implements it, and so does an in-memory twin for tests.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/cluster_codes.h"
#include "platform/console_out.h"
#include "platform/file_open.h"
#include "platform/input_event.h"
#include "platform/local_time.h"

namespace platform {

class Platform {
 public:
  virtual ~Platform() = default;

  // The display's size in character cells.
  virtual void get_screen_size(int16_t& cols, int16_t& rows) = 0;
  // Where the text cursor stands; writes never move it. Every way out, a
  // stop and a command leave it there, shown.
  virtual void set_cursor(int col, int row) = 0;
  // How the cursor shows while the program waits for a key: at (col, row)
  // instead of set_cursor's place (col < 0: at that place), hidden when
  // !visible. Until it is called: at set_cursor's place, shown.
  virtual void set_waiting_cursor(int /*col*/, int /*row*/, bool /*visible*/) {}
  // length bytes of Shift-JIS text into consecutive cells from (col, row),
  // every cell with attr. 07, 08, 0A and 0D act on the write position and are
  // never stored; a write is clipped at the right and bottom edges.
  virtual void put_attr_text(int col, int row, const char* text, size_t length, uint8_t attr) = 0;
  // Bytes from .. from + count - 1 of a text that lies along row from
  // column 0 (byte i at column i), the background pattern. Written as
  // put_attr_text writes them, except that a double-byte character cut at
  // either end of the piece joins its other half where an earlier piece of
  // the same text left it: the pattern repainted in pieces shows whole.
  virtual void put_row_text(int row, const char* text, size_t length, size_t from, size_t count, uint8_t attr) {
    if (from >= length) return;
    put_attr_text(static_cast<int>(from), row, text + from, count < length - from ? count : length - from, attr);
  }
  // Every cell a blank in 07, whatever was there: before a repaint for a
  // new size, so that nothing of an earlier layout stays.
  virtual void erase_screen() {}
  // The end of a batch of output (one key handled, one clock second).
  virtual void flush_screen() {}
  // What the display shows is no longer known (another program wrote on
  // it): the next flush sends every cell again, changed or not.
  virtual void forget_screen() {}
  // The run's cluster codes, which the screen then shows as the text they
  // stand for: the platform enables them (with what it knows of the width
  // of ambiguous characters) when its screen can show any Unicode text, and
  // keeps a reference for the run. A screen that cannot leaves them off, and
  // a UTF-8 file's text converts as it always has.
  virtual void use_cluster_codes(ClusterCodes& /*codes*/) {}
  // The run that handed its codes over ends, and they with it: what is
  // written after (a message, the last frame) is the system's own text.
  virtual void forget_cluster_codes() {}
  // The screen is asked, with a short wait, how it shows characters of
  // ambiguous width: for a UTF-8 file whose text was read before that was
  // known (ClusterCodes::kept_ambiguous). True when the answer came; codes
  // then follow it, and the text is to be converted again.
  virtual bool settle_ambiguous_width(ClusterCodes& /*codes*/) { return false; }
  // The attribute of the selection bar: where colours are off, it is the one
  // shown in reverse video, so the choice never relies on colour alone.
  virtual void set_choice_attr(uint8_t /*attr*/) {}
  // What the user asked of the display (read once, where the program reads
  // its environment), before anything is drawn.
  struct DisplaySwitches {
    bool no_color = false;  // NO_COLOR: only the choice stands out
    bool mouse = true;      // KARVEL_MOUSE=off leaves the mouse to the terminal or console
    int ambiguous = -1;     // KARVEL_AMBIGUOUS: 0 narrow, 1 wide, -1 find out
  };
  virtual void take_display_switches(const DisplaySwitches& /*switches*/) {}
  // The attribute a command's text shows in where the display keeps each
  // cell's own attribute under new text (a PC text buffer): the cells get it
  // before the command runs, as a terminal gives a command's text its
  // default colours.
  virtual void set_command_attr(uint8_t /*attr*/) {}

  // A key byte can be read now; neither waits nor consumes it.
  virtual bool key_waiting() = 0;
  // The next key byte; waits for one. Keys without a character code arrive as
  // 00 and the scan code.
  virtual uint8_t read_key_byte() = 0;
  // Waits until a key byte or an event is waiting or timeout_ms have
  // passed; what was drawn is on the screen before it sleeps, as before
  // read_key_byte.
  virtual bool wait_for_key(int timeout_ms) = 0;
  // Drops every key typed so far, bytes of an unfinished key included;
  // answers the terminal owes the platform are kept.
  virtual void drop_typed_keys() {
    while (key_waiting()) read_key_byte();
  }
  // The event that stands before every waiting key byte, or kNone; never
  // waits. A screen change comes first, however many were merged into it.
  // read_key_byte drops mouse events in front of the byte it returns: they
  // answer nothing that only keys may answer.
  virtual InputEvent take_event() { return {}; }

  virtual LocalTime local_time() = 0;
  // What the clock will show `seconds` from now. A clock without a zone's
  // rules just moves on; one with them may jump at a daylight-saving switch.
  virtual LocalTime local_time_after(int seconds) { return moved_on(local_time(), seconds); }
  // The real-time clock's alarm, as packed BCD hour, minute and second.
  // The answer is not looked at.
  virtual void set_wake_alarm(uint8_t hour_bcd, uint8_t minute_bcd, uint8_t second_bcd) = 0;
  // Runs a command line through the command interpreter and waits for it;
  // form: what the file that holds it was written in.
  virtual void run_command(const std::string& command_line, NameText form) = 0;

  // Where messages go; in the plain mode, the menu and its prompt too.
  virtual ConsoleOut& console() = 0;
  // Standard error: where a failed run says which line of a file is at
  // fault, beside the message on standard output. Null where there is none.
  virtual ConsoleOut* error_console() { return nullptr; }
  // How a line of a report ends: CR LF where the system's pager needs it.
  virtual const char* report_line_end() { return "\n"; }

  // The plain mode's input: one line of standard input, its line end
  // removed, in Shift-JIS, waiting at most timeout_ms (-1: as long as it
  // takes), with no terminal mode changed. A last line without a line end is
  // a line too; kEnd once the input has ended.
  enum class LineRead { kLine, kTimeout, kEnd };
  // The plain mode begins: from here on an ending signal ends the run by the
  // way out (its log line written), also before the first answer is awaited.
  virtual void begin_plain_mode() {}
  virtual LineRead read_input_line(std::string& /*line*/, int /*timeout_ms*/) { return LineRead::kEnd; }
  // Whether an answer shows on the output as it is typed (a terminal echoes
  // it); a pipe's lines do not.
  virtual bool input_echoes() { return false; }
  // Whether descriptor fd is open for writing.
  virtual bool descriptor_writable(int /*fd*/) { return false; }
  // bytes on descriptor fd in one write; false when it failed or fell short.
  virtual bool write_descriptor(int /*fd*/, std::string_view /*bytes*/) { return false; }
  // A line of text on descriptor fd, Shift-JIS or (utf8) UTF-8: as it is,
  // unless the descriptor is a console that shows text in another form.
  virtual bool write_text_descriptor(int fd, std::string_view text, bool /*utf8*/) { return write_descriptor(fd, text); }
  // bytes appended in one write to the file at path, created when missing,
  // so that the lines of programs sharing the file never mix; false on failure.
  virtual bool append_to_file(const std::string& /*path*/, std::string_view /*bytes*/) { return false; }
  // How a line of a text file the program writes ends here.
  virtual const char* text_line_end() const { return "\n"; }
};

}  // namespace platform

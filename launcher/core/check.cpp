/*
 * Checks a menu file and, if one is given, a timer state file, prints what it finds as
 * PATH:LINE:COLUMN: lines, and turns the result into an exit code. run_check hangs a Checker on
 * the Launcher as its watch and calls read_menu_file, which hands the Checker each classified line
 * and each fault while it fills the item table. Findings that need one line are made on the spot;
 * the places of items, headers and start times are kept until both files are read, because
 * check_table and check_timeroff compare them with the finished table and with each other. The
 * findings are then sorted by place and printed. Errors come only from the reader's own faults, so
 * the exit code follows the reading and not the advice.
 */
#include "launcher/core/check.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <initializer_list>
#include <utility>
#include <string_view>
#include <vector>

#include "launcher/core/menu_file.h"
#include "launcher/core/settings.h"
#include "launcher/screen/sjis.h"
#include "launcher/state/formatted_input.h"
#include "launcher/state/keyword_compare.h"
#include "launcher/state/texts.h"
#include "launcher/state/utf8_input.h"
#include "launcher/timers/item_keys.h"
#include "platform/cluster_codes.h"
#include "platform/grapheme.h"
#include "platform/input_file.h"
#include "platform/text_encoding.h"

namespace karvel {

namespace {

// Each text in English and in Japanese; the Japanese one is kept here as
// UTF-8, readable in the source, and turned into Shift-JIS when it is used.
// "{}" stands for the next argument, Shift-JIS text from the file.
struct Text {
  const char* en;
  const char* ja;
};

// Fills the "{}" of one text from left to right with args. The form is turned into Shift-JIS
// before the arguments go in, because they are Shift-JIS already and a second conversion would
// garble them. Only the form is scanned, so a "{}" inside a caption from the file is copied as it
// stands. Once the arguments are used up, a further "{}" is printed literally.
std::string say(const Text& t, bool japanese, std::initializer_list<std::string_view> args = {}) {
  const std::string form = japanese ? platform::utf8_to_cp932(t.ja) : std::string(t.en);
  std::string out;
  auto arg = args.begin();
  for (size_t i = 0; i < form.size(); ++i) {
    // Both braces must be adjacent, so the '{ 0}' and '{ 1}' shown as examples in the texts pass
    // through untouched.
    if (form[i] == '{' && i + 1 < form.size() && form[i + 1] == '}' && arg != args.end()) {
      out.append(*arg++);
      ++i;
    } else {
      out.push_back(form[i]);
    }
  }
  return out;
}

// 24 bytes hold the longest 64-bit long, 20 characters with its sign, and the closing NUL.
std::string number(long n) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%ld", n);
  return buf;
}

// ":LINE:COLUMN: ", after a path.
std::string place_text(uint32_t line, uint32_t column) {
  std::string out(":");
  out.append(number(line)).append(":").append(number(column)).append(": ");
  return out;
}

namespace text {
// Both languages of a text must hold the same number of "{}", since one argument list serves the
// two. They also take the arguments in the same order, except in the texts that go through
// say_ordered. Limits written here in digits, such as the 500 of kLeftOut and the 21 of kTall, are
// not filled in from the code and have to be changed together with it.
constexpr Text kCannotOpen{"cannot open the file", "ファイルが開けません"};
constexpr Text kNoStart{"no line '{}' begins the menu (it must stand alone from the first column)",
                        "メニューの始まりの行 '{}' がありません（1 桁目から、その語だけで書きます）"};
constexpr Text kNoEnd{"the file ends before the line '{}'", "'{}' の行より前にファイルが終わっています"};
constexpr Text kIdBeforeItem{"'{}' before the first item line '[...]'", "最初の項目の行 '[...]' より前に '{}' があります"};
constexpr Text kWithoutNumber{"'{}' without a number it can read (a decimal from -32768 to 32767)",
                              "'{}' に読める番号がありません（-32768 から 32767 までの 10 進数）"};
constexpr Text kTooManyItems{"a 257th item: a menu file holds at most 256 items and separators",
                             "257 個目の項目です：項目と区切り線は合わせて 256 個までです"};
constexpr Text kUnknown{"'{}' is no keyword: the line has no effect", "'{}' はキーワードではありません：この行は働きません"};
constexpr Text kDidYouMean{"'{}' is no keyword: the line has no effect; did you mean '{}'?",
                           "'{}' はキーワードではありません：この行は働きません。'{}' のことですか？"};
constexpr Text kSettingTooLate{"'{}' after the first menu header has no effect: settings come before '{ 0}'",
                               "最初のメニュー見出しより後の '{}' は働きません：設定は '{ 0}' より前に書きます"};
constexpr Text kTrailingBlank{"trailing blank after the value of '{}': the run reads it as part of the value",
                              "'{}' の値の後に空白があります：値の一部として読まれます"};
constexpr Text kTrailingBlankOnOff{"trailing blank after the value of '{}': the value is then not 'on', so it is off",
                                   "'{}' の値の後に空白があります：値が 'on' でなくなり、オフになります"};
constexpr Text kTrailingKeyword{"trailing blank after '{}': the line is then no keyword and has no effect",
                                "'{}' の後に空白があります：キーワードでなくなり、この行は働きません"};
constexpr Text kBadPosition{"'{}' needs a column and a row ('{}10,2'): what cannot be read stays as it was",
                            "'{}' には桁と行が要ります（'{}10,2'）：読めない値は元のままです"};
constexpr Text kBadMax{"'{}' needs columns and rows ('{}80,25'): what cannot be read changes nothing",
                       "'{}' には桁数と行数が要ります（'{}80,25'）：読めない値は何も変えません"};
constexpr Text kBadOnOff{"'{}' takes on or off: '{}' switches it off", "'{}' の値は on か off です：'{}' はオフになります"};
constexpr Text kBadAttribute{"'{}' needs a hexadecimal attribute ('{}1f'): the attribute stays as it was",
                             "'{}' には 16 進の属性が要ります（'{}1f'）：属性は元のままです"};
constexpr Text kWideAttribute{"'{}' is more than two hexadecimal digits: only the low 8 bits reach the screen",
                              "'{}' が 16 進 2 桁を超えています：画面に届くのは下位 8 ビットだけです"};
constexpr Text kBadSeconds{"'{}' takes 1 to 3600 seconds: it stays as it was", "'{}' の値は 1 から 3600 秒です：元のままです"};
constexpr Text kItemKeyNoItem{"'{}' before the first item line belongs to no item: it has no effect",
                              "最初の項目の行より前の '{}' はどの項目のものでもありません：働きません"};
constexpr Text kKeyBeforeId{"'{}' before any 'ID=' line belongs to no item: it is skipped",
                            "'ID=' の行より前の '{}' はどの項目のものでもありません：読み飛ばされます"};
constexpr Text kBadAccel{"'{}' needs F1 to F12 or a hexadecimal scan code: the line is ignored",
                         "'{}' には F1 から F12 か 16 進のスキャンコードが要ります：この行は無視されます"};
constexpr Text kLowerF{"'{}' is read as the hexadecimal scan code {}, not as a function key: write F in upper case",
                       "'{}' は 16 進のスキャンコード {} と読まれ、ファンクションキーではありません：F は大文字で書きます"};
constexpr Text kBadCheck{"'{}' takes on, on+1 or off: '{}' is off", "'{}' の値は on、on+1、off のどれかです：'{}' はオフです"};
constexpr Text kUnreadableTime{"'{}' reads no time ('{}7:30'): it never fires", "'{}' の時刻が読めません（'{}7:30'）：起動しません"};
constexpr Text kUnreadableSeries{"'{}' needs first time, last time and interval ('{}7:00,9:00,30'): it never fires",
                                 "'{}' には最初の時刻、最後の時刻、間隔が要ります（'{}7:00,9:00,30'）：起動しません"};
constexpr Text kTimeOutOfRange{"'{}' names no time of day (hours 0-23, minutes 0-59): it never fires",
                               "'{}' は一日の時刻ではありません（時は 0-23、分は 0-59）：起動しません"};
constexpr Text kEmptyWindow{"'{}' has an empty window (its first and last time are the same): it never fires",
                            "'{}' の時間帯が空です（最初と最後の時刻が同じ）：起動しません"};
constexpr Text kBadInterval{"'{}' needs an interval above 0 minutes: it never fires", "'{}' の間隔は 1 分以上です：起動しません"};
constexpr Text kBadAfter{"'{}' takes 0 to 1439 minutes: it may never fire", "'{}' の値は 0 から 1439 分です：起動しないことがあります"};
constexpr Text kUnreadableAfter{"'{}' reads no number of minutes: it never fires", "'{}' の分数が読めません：起動しません"};
constexpr Text kBadDefault{"'{}' takes on or off: '{}' is off", "'{}' の値は on か off です：'{}' はオフです"};
constexpr Text kTimeroffLast{"'{}' comes after every start time: none of them fires",
                             "'{}' がすべての起動時刻より後にあります：どれも起動しません"};
constexpr Text kCaptionBlank{"trailing blank after ']': the run drops the blank instead and shows the ']'",
                             "']' の後に空白があります：空白の代わりに ']' が見出しに残ります"};
constexpr Text kCaptionNoBracket{"the item line does not end in ']': its last character is dropped",
                                 "項目の行が ']' で終わっていません：最後の文字が落ちます"};
constexpr Text kNoClusterCode{
    "'{}' and the characters after it that Shift-JIS has no form for show as '?': a run has codes for 1,880 of them",
    "'{}' 以降の Shift-JIS にない文字は '?' と表示されます：1 回の実行で表せるのは 1,880 字までです"};
constexpr Text kHotkeyOnCode{
    "the hotkey '{}' is a character Shift-JIS has no form for: typing it chooses the first item whose hotkey begins "
    "with the same byte",
    "ホットキー '{}' は Shift-JIS にない文字です：押すと、同じバイトで始まるホットキーの最初の項目が選ばれます"};
constexpr Text kLeftOut{"{} more findings are not shown: at most 500 are", "ほかに {} 件の指摘があります：表示するのは 500 件までです"};
constexpr Text kCaptionTab{"tab in a caption: write blanks", "見出しにタブがあります：空白で書いてください"};
constexpr Text kHeaderNoNumber{"'{}' reads no menu number (it starts at the third character, as in '{ 1}'): the menu stays as it was",
                               "'{}' からメニュー番号が読めません（番号は 3 文字目から、'{ 1}' のように）：メニューは変わりません"};
constexpr Text kNotUtf8{"this line is not UTF-8 while {} other lines are: the run reads the whole file as Shift-JIS",
                        "この行は UTF-8 ではありません（ほかの {} 行は UTF-8）：ファイル全体が Shift-JIS として読まれます"};
constexpr Text kNoIdItem{"'{}' selects no item: no item of the menu file has ID {}, so the lines under it are skipped",
                         "'{}' はどの項目も選びません：ID {} の項目がないので、その下の行は読み飛ばされます"};
constexpr Text kSeparatorCaption{"item '{}' has no ID= or SUB= (or ID=0): it is drawn as a separator and its caption is lost",
                                 "項目 '{}' に ID= も SUB= もありません（または ID=0）：区切り線として描かれ、見出しは消えます"};
constexpr Text kIdAbove255{"ID {} is above 255: a POSIX or DOS exit code carries only its low 8 bits ({}); KARVEL_RESULT_FD carries the whole number",
                           "ID {} は 255 を超えています：POSIX や DOS の終了コードは下位 8 ビット（{}）だけです。KARVEL_RESULT_FD なら番号全体が届きます"};
constexpr Text kDuplicateId{"duplicate ID {}: item '{}' on line {} has it too", "ID {} が重複しています：{} 行目の項目 '{}' と同じです"};
// The header example nests a placeholder in literal braces: in '{ {}}' the first brace is followed
// by a blank and is copied, the inner "{}" is replaced, and the last brace is copied. Menu 5 gives
// '{ 5}'.
constexpr Text kSubNoHeader{"'{}' opens menu {}, which no header line '{ {}}' defines", "'{}' はメニュー {} を開きますが、見出しの行 '{ {}}' がありません"};
constexpr Text kNoSub{"menu {} is opened by no 'SUB={}': its items cannot be reached", "メニュー {} を開く 'SUB={}' がありません：その項目は選べません"};
constexpr Text kBelowZero{"menu {} is below 0: its items are never shown", "メニュー {} は 0 より小さい番号です：その項目は表示されません"};
constexpr Text kNoItems{"menu {} has no items", "メニュー {} に項目がありません"};
constexpr Text kNoMenu{"item '{}' comes before the first menu header: it belongs to no menu and is never shown",
                       "項目 '{}' は最初のメニュー見出しより前にあります：どのメニューにも属さず、表示されません"};
constexpr Text kDuplicateHotkey{"hotkey '{}' is already item '{}' on line {} of this menu: this item cannot be chosen by its key",
                                "ホットキー '{}' はこのメニューの {} 行目の項目 '{}' が使っています：この項目はキーで選べません"};
constexpr Text kDuplicateAccel{"accelerator '{}' is already item '{}' on line {}: this item cannot be chosen by it",
                               "アクセラレータ '{}' は {} 行目の項目 '{}' が使っています：この項目はそのキーで選べません"};
constexpr Text kTall{"menu {} has {} lines: taller than 21, it scrolls on a 25-row screen",
                     "メニュー {} は {} 行あります：21 行を超えるので 25 行の画面ではスクロールします"};
constexpr Text kNoStateFile{"no such file: a run goes on without it, and does not create it",
                            "ファイルがありません：実行はこのファイルなしで進み、作りもしません"};
constexpr Text kUsage{"usage: karvel --check MENUFILE [STATEFILE]", "使い方: karvel --check メニューファイル [タイマー状態ファイル]"};
}  // namespace text

// The argument order of a few texts differs between the languages.
std::string say_ordered(const Text& t, bool japanese, std::string_view a, std::string_view b, std::string_view c) {
  // The Japanese texts name the line before the caption and the English ones the caption before
  // the line. Callers pass the English order (key, caption, line), and b and c trade places here
  // for Japanese.
  return japanese ? say(t, true, {a, c, b}) : say(t, false, {a, b, c});
}

// The wording of a reader's fault, shared by --check and by say_where_reading_stopped, so that
// both describe the same stop in the same words. A code without a text of its own comes out as its
// bare number.
std::string fault_text(const ReadFault& f, bool japanese) {
  switch (f.code) {
    case kCannotOpen: return say(text::kCannotOpen, japanese);
    case kNoEndMarker:
      // One code covers both missing markers. The reader puts the marker it looked for into
      // written, and that decides whether the start or the end is reported.
      return say(f.written == ":KARVEL_INI" ? text::kNoStart : text::kNoEnd, japanese, {f.written});
    case kIdBeforeItem:
    case kSubBeforeItem: return say(text::kIdBeforeItem, japanese, {f.written});
    case kIdWithoutNumber:
    case kSubWithoutNumber: return say(text::kWithoutNumber, japanese, {f.written});
    case kTooManyItems: return say(text::kTooManyItems, japanese);
    default: return number(f.code);
  }
}

// print uses the value as an index into its table of words, so the order here and the order there
// must stay the same.
enum class Severity { kError, kWarning, kNote };

// One line of the report. file also picks the path that print puts in front.
struct Finding {
  size_t order;  // when it was found, which decides among findings of one place
  int file;  // 0 menu file, 1 state file
  uint32_t line;
  uint32_t column;
  Severity severity;
  std::string text;  // Shift-JIS
};

// Where a line of one of the files is, to point back at it later.
struct Place {
  int file = 0;
  uint32_t line = 0;
  uint32_t column = 1;
};

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The column of byte offset in the line's own bytes: characters in a UTF-8
// file, as an editor counts them, bytes in a Shift-JIS one.
uint32_t column_at(const SeenLine& s, size_t offset) {
  // A column counts from 1 and includes the blanks the reader took off the front. With an indent
  // of 2, offset 3 in a Shift-JIS line is column 6.
  uint32_t column = s.indent + 1;
  if (!s.utf8) return column + static_cast<uint32_t>(offset);
  // Bytes of the form 10xxxxxx continue a UTF-8 character and do not count. After one three-byte
  // character without indent, offset 3 is column 2, not 4. An offset past the end of the line
  // stops at its end.
  for (size_t i = 0; i < offset && i < s.own.size(); ++i)
    if ((static_cast<unsigned char>(s.own[i]) & 0xC0) != 0x80) ++column;
  return column;
}

// A keyword or caption as the file writes it, short enough for one line.
std::string quoted(std::string_view sjis) { return std::string(sjis_cut(sjis, 40)); }

// Edits (insert, delete, change, swap of neighbours) from a to b, letters in any case.
size_t distance(std::string_view a, std::string_view b) {
  // d[i][j] is the number of edits between the first i characters of a and the first j of b. Row 0
  // and column 0 are pure inserts and deletes, and the answer stands in the last cell.
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i)
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t cost = ascii_upper(a[i - 1]) == ascii_upper(b[j - 1]) ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      // Two neighbours in swapped order count as one edit instead of two changes: "SBU=" against
      // "SUB=" takes d[1][1] + 1 = 1. The test for i and j above 1 keeps the indexes of the
      // earlier pair in range.
      if (i > 1 && j > 1 && ascii_upper(a[i - 1]) == ascii_upper(b[j - 2]) && ascii_upper(a[i - 2]) == ascii_upper(b[j - 1]))
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[a.size()][b.size()];
}

// The name of an accelerator key for a message. F1 to F10 are one run of codes, so 0xff3b gives 1
// and 0xff44 gives 10, while F11 and F12 lie outside it and have lines of their own. For any other
// key the low byte is shown in hexadecimal.
std::string key_name(uint16_t key) {
  if (key >= 0xff3b && key <= 0xff44) return std::string("F").append(number(key - 0xff3a));
  if (key == 0xff85) return "F11";
  if (key == 0xff86) return "F12";
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02X", key & 0xff);
  return std::string("scan code ") + buf;
}

// Collects the findings while the reader runs. The calls have an order: start_file before each
// file is read, check_cluster_codes after it, and check_table and check_timeroff when both files
// are done. It keeps a reference to the Launcher, whose table check_table reads, so the Launcher
// has to outlive it.
class Checker : public ReadWatch {
 public:
  Checker(Launcher& k, bool japanese) : k_(k), ja_(japanese) {}

  // Only the UTF-8 counts start afresh, because the encoding is a matter of one file. Item places,
  // headers, start times and timeroff lines carry over, since the state file refers to items of
  // the menu file.
  void start_file(int file) {
    file_ = file;
    utf8_good_ = utf8_bad_ = 0;
    first_not_utf8_ = 0;
  }

  void seen(const SeenLine& s) override {
    // Counted before the role is looked at, so that a line of any kind, also one no check looks
    // into, has its say about the encoding.
    count_utf8(s);
    switch (s.role) {
      case LineRole::kStartMarker: break;
      case LineRole::kEndMarker: break;
      case LineRole::kSetting: check_setting(s); break;
      case LineRole::kHeader: check_header(s); break;
      case LineRole::kSeparator: item_places_[static_cast<size_t>(s.item)].line = here(s); break;
      case LineRole::kItem: check_item(s); break;
      case LineRole::kId:
      case LineRole::kSub: check_id(s); break;
      case LineRole::kItemKey: check_item_key(s); break;
      case LineRole::kOther: check_other(s); break;
    }
  }

  void fault(const ReadFault& f) override {
    // Every later item is the same fault again: the first names it.
    if (f.code == kTooManyItems && too_many_told_) return;
    if (f.code == kTooManyItems) too_many_told_ = true;
    // The one place that adds an error; the other checks add warnings and notes. A new check that
    // adds an error would make --check fail on a file that a run reads without complaint.
    add({file_, f.line, f.column}, Severity::kError, fault_text(f, ja_));
  }

  void ended(int, uint32_t, bool utf8) override {
    // Warns only about a file that is mostly UTF-8 but was read as Shift-JIS. With 10 good lines
    // and 1 bad one the bad line is named; with 2 good and 5 bad ones the file is taken for real
    // Shift-JIS and nothing is said. At a tie it warns.
    if (utf8 || first_not_utf8_ == 0 || utf8_good_ == 0 || utf8_good_ < utf8_bad_) return;
    add({file_, first_not_utf8_, 1}, Severity::kWarning, say(text::kNotUtf8, ja_, {number(utf8_good_)}));
  }

  // After a file is read: the first cluster that got no code, on its line.
  void check_cluster_codes(const platform::ClusterCodes& codes) {
    // The flag is not reset between files. The codes are shared by both, so after the second file
    // the same cluster could be reported again, this time against the wrong file.
    if (codes.first_without_code().empty() || cluster_warned_) return;
    cluster_warned_ = true;
    warn({file_, static_cast<uint32_t>(codes.first_without_code_line()), 1},
         say(text::kNoClusterCode, ja_, {codes.first_without_code()}));
  }
  // A note and not an error, so that a state file that is not there leaves the exit code as it
  // was.
  void no_state_file() { add({1, 1, 1}, Severity::kNote, say(text::kNoStateFile, ja_)); }

  // What only the whole table shows, once both files are read.
  void check_table();
  void check_timeroff();

  // Handed out for changing: run_check sorts the list in place and appends the line about what was
  // left out.
  std::vector<Finding>& findings() { return findings_; }
  size_t left_out() const { return left_out_; }
  static constexpr size_t kMostFindings = 500;

 private:
  size_t left_out_ = 0;         // findings past kMostFindings, counted only
  bool error_kept_ = false;     // an error is among those kept
  bool cluster_warned_ = false; // the first cluster without a code is told
  // The offset counts bytes of s.own, the line as the file holds it, not of s.line, where
  // characters may have been turned into codes of another length.
  Place here(const SeenLine& s, size_t offset = 0) const { return {file_, s.number, column_at(s, offset)}; }
  // At most kMostFindings are kept, as a compiler stops after so many: the
  // memory a check takes stays bounded, as a run's does, on DOS too. The first
  // error is kept whatever came before it, so that the exit code tells.
  void add(Place p, Severity severity, std::string text) {
    // The first error gets in even when the list is full, so it can grow to 501 entries. After 500
    // warnings one error is still kept, and a second error is only counted in left_out_.
    const bool first_error = severity == Severity::kError && !error_kept_;
    if (findings_.size() >= kMostFindings && !first_error) {
      ++left_out_;
      return;
    }
    error_kept_ = error_kept_ || severity == Severity::kError;
    // The size before the push serves as the order of finding. The sort needs it to keep findings
    // of one place in the order they were made.
    findings_.push_back({findings_.size(), p.file, p.line, p.column, severity, std::move(text)});
  }
  void warn(Place p, std::string text) { add(p, Severity::kWarning, std::move(text)); }

  void count_utf8(const SeenLine& s) {
    if (s.utf8) return;
    // A line of plain ASCII reads the same in both encodings, so it counts neither for nor against
    // UTF-8.
    if (std::all_of(s.own.begin(), s.own.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) return;
    Utf8Evidence e;
    e.add(s.own);
    if (!e.well_formed) {
      ++utf8_bad_;
      if (first_not_utf8_ == 0) first_not_utf8_ = s.number;
    } else if (e.multi_byte) {
      ++utf8_good_;
    }
  }

  // A trailing blank after a value: true when told.
  bool trailing_blank(const SeenLine& s, std::string_view key, const Text& how) {
    // Looks at the file's own bytes and points at the last of the blanks. Callers stop when this
    // returns true, so that the same blank does not bring a second complaint about a bad value.
    if (s.own.empty() || !is_blank(s.own.back())) return false;
    warn(here(s, s.own.size() - 1), say(how, ja_, {quoted(key)}));
    return true;
  }

  // Looks at a setting the reader has already accepted as such. The key is quoted in the file's
  // own spelling, cut out of the line by the length of the matched keyword, and the rest of the
  // line is the value. At most one finding is made per line.
  void check_setting(const SeenLine& s) {
    const SettingMatch m = match_setting(s.line);
    const std::string_view written = s.line.substr(0, m.key.size());
    const std::string_view value = s.line.substr(m.key.size());
    const Place at_value = here(s, m.key.size());
    const bool on_off = m.value == SettingValue::kOnOff;
    // These settings have no value to look at. Only timeroff is remembered, for check_timeroff.
    if (m.value == SettingValue::kKeyword) {
      if (m.key == "timeroff") timeroffs_.push_back({file_, s.number, column_at(s, 0)});
      return;
    }
    if (trailing_blank(s, written, on_off ? text::kTrailingBlankOnOff : text::kTrailingBlank)) return;
    int16_t n[5] = {0, 0, 0, 0, 0};
    auto key = [&] { return quoted(written); };
    switch (m.value) {
      case SettingValue::kPosition:
        // "dcd" stands for number, separating character, number, so "10,2" gives three fields.
        // Fewer mean that a part is missing or cannot be read.
        if (scan_fields(value, "dcd", n) < 3) warn(at_value, say(text::kBadPosition, ja_, {key(), key()}));
        break;
      case SettingValue::kMax:
        if (scan_fields(value, "dcd", n) < 3) warn(at_value, say(text::kBadMax, ja_, {key(), key()}));
        break;
      case SettingValue::kOnOff:
        if (!same_any_case(value, "on") && !same_any_case(value, "off"))
          warn(at_value, say(text::kBadOnOff, ja_, {key(), quoted(value)}));
        break;
      case SettingValue::kAttribute:
        // Two different findings: a value without a hexadecimal number changes nothing, while one
        // such as 11f is read but only its low byte 1f reaches the screen.
        if (!scan_hex(value, n[0]))
          warn(at_value, say(text::kBadAttribute, ja_, {key(), key()}));
        else if (n[0] < 0 || n[0] > 0xff)
          warn(at_value, say(text::kWideAttribute, ja_, {quoted(s.line)}));
        break;
      case SettingValue::kSeconds:
        if (!scan_decimal(value, n[0]) || n[0] < 1 || n[0] > 3600) warn(at_value, say(text::kBadSeconds, ja_, {key()}));
        break;
      case SettingValue::kText:
      case SettingValue::kKeyword: break;
    }
  }

  void check_header(const SeenLine& s) {
    int16_t n;
    // The number is looked for from the third character on. '{ 1}' leaves "1}" and reads 1; '{1}'
    // leaves only "}" and is reported. The length test comes first, because substr must not start
    // past the end of the line.
    if (s.line.size() < 3 || !scan_decimal(s.line.substr(2), n)) {
      warn(here(s), say(text::kHeaderNoNumber, ja_, {quoted(s.line)}));
      return;
    }
    // Headers count only from the menu file, and a menu number is kept once, at its first line.
    // Findings about a whole menu therefore appear once, however often its header is repeated.
    if (file_ == 0 && !has_header(n)) headers_.push_back({n, here(s)});
  }

  void check_item(const SeenLine& s) {
    // Keeps the places that check_table points at later, then looks at the form of the line. The
    // last byte of the line is taken without a test, so an item line must hold at least one byte.
    ItemPlace& place = item_places_[static_cast<size_t>(s.item)];
    place.line = here(s);
    const size_t amp = s.own.find('&');
    // Findings about the hotkey point at the character after '&', or at the start of the line when
    // there is no '&'.
    place.hotkey = amp == std::string_view::npos ? place.line : here(s, amp + 1);
    const std::string_view own = s.own;
    // "[Edit] " holds a ']' before its blank, so the blank is named. "[Edit" has none at its end,
    // so its last character, which the run would drop, is named. A lone "[" falls under the second
    // case through the length test.
    if (is_blank(own.back()) && own.find(']') != std::string_view::npos) {
      warn(here(s, own.size() - 1), say(text::kCaptionBlank, ja_));
    } else if (own.size() < 2 || own.back() != ']') {
      size_t last = own.size() - 1;  // the first byte of the last character
      if (s.utf8)
        while (last > 0 && (static_cast<unsigned char>(own[last]) & 0xC0) == 0x80) --last;
      warn(here(s, last), say(text::kCaptionNoBracket, ja_));
    }
    const size_t tab = own.find('\t');
    // A tab that ends the line is left out here, because one of the two findings above has already
    // pointed at it.
    if (tab != std::string_view::npos && tab + 1 < own.size()) warn(here(s, tab), say(text::kCaptionTab, ja_));
    // The hotkey is one byte: a character that got a code of the run's own
    // shares its first byte with every other such character.
    const size_t hot = s.line.find('&');
    if (s.utf8 && hot != std::string_view::npos && hot + 1 < s.line.size() &&
        platform::is_cluster_code_byte(static_cast<uint8_t>(s.line[hot + 1]))) {
      // The quoted text includes the '&' itself: three bytes when a two-byte character follows it,
      // two otherwise.
      const size_t length = platform::is_sjis_first_byte(static_cast<unsigned char>(s.line[hot + 1])) ? 3 : 2;
      warn(place.hotkey, say(text::kHotkeyOnCode, ja_, {quoted(s.line.substr(hot, length))}));
    }
  }


  void check_id(const SeenLine& s) {
    if (s.mode == kMenuDefinition) {
      // Points at the number behind "SUB=" or "ID=", which are 4 and 3 bytes long.
      item_places_[static_cast<size_t>(s.item)].id = here(s, s.role == LineRole::kSub ? 4 : 3);
      return;
    }
    // Set also for an ID that selects no item. The keys under it are then not reported one by one,
    // since the finding on the ID line covers them.
    seen_state_id_ = true;
    if (s.item >= 0) return;
    int16_t n = 0;
    scan_decimal(s.line.substr(3), n);
    warn(here(s, 3), say(text::kNoIdItem, ja_, {quoted(s.line), number(n)}));
  }

  void check_item_key(const SeenLine& s) {
    const std::string_view key = item_key_name(item_key_number(s.line));
    // Quoted only for a finding: nearly every line of a long state file has none.
    const std::string_view as_written = s.line.substr(0, key.size());
    auto written = [&] { return quoted(as_written); };
    // A key without an item has three cases. In the menu file it stands before the first item; in
    // the state file it stands either before any ID= line, which is reported, or under an ID= that
    // matched nothing, which is passed over.
    if (s.item < 0) {
      if (s.mode == kMenuDefinition) warn(here(s), say(text::kItemKeyNoItem, ja_, {written()}));
      else if (!seen_state_id_) warn(here(s), say(text::kKeyBeforeId, ja_, {written()}));
      return;  // under an ID= that selects no item: told at that line
    }
    if (trailing_blank(s, s.line.substr(0, key.size()), text::kTrailingBlank)) return;
    const std::string_view value = s.line.substr(key.size());
    const Place at_value = here(s, key.size());
    int16_t n[5] = {0, 0, 0, 0, 0};
    if (key == "ACCEL=") {
      // An upper-case F is followed by a decimal number from 1 to 12; anything else is read as
      // hexadecimal. So "F1" is the function key, while "f1" is the value 0xF1. The latter gets a
      // warning but still counts as an accelerator, and its place is kept for the search for
      // duplicates.
      if (!value.empty() && value[0] == 'F') {
        if (!scan_decimal(value.substr(1), n[0]) || n[0] < 1 || n[0] > 12) {
          warn(at_value, say(text::kBadAccel, ja_, {written()}));
          return;
        }
      } else if (!scan_hex(value, n[0])) {
        warn(at_value, say(text::kBadAccel, ja_, {written()}));
        return;
      } else if (value[0] == 'f') {
        warn(at_value, say(text::kLowerF, ja_, {quoted(s.line), key_name(static_cast<uint16_t>(0xff00 + n[0]))}));
      }
      item_places_[static_cast<size_t>(s.item)].accel = here(s);
    } else if (key == "CHECK=") {
      if (!same_any_case(value, "on") && !same_any_case(value, "on+1") && !same_any_case(value, "off"))
        warn(at_value, say(text::kBadCheck, ja_, {written(), quoted(value)}));
    } else if (key == "DEFAULT=") {
      if (!same_any_case(value, "on") && !same_any_case(value, "off"))
        warn(at_value, say(text::kBadDefault, ja_, {written(), quoted(value)}));
    } else if (key == "STARTTIME=") {
      if (scan_fields(value, "dcd", n) < 3) return warn(at_value, say(text::kUnreadableTime, ja_, {written(), written()}));
      if (!time_of_day(n[0], n[1])) return warn(at_value, say(text::kTimeOutOfRange, ja_, {written()}));
      // Only lines that passed every test are kept, here and for the other two start keys. A start
      // time that cannot fire is thus not taken for one that a later timeroff drops.
      start_times_.push_back(here(s));
    } else if (key == "STARTTIMES=") {
      // "7:00,9:00,30" gives nine fields, of which the five numbers land in n as 7, 0, 9, 0, 30.
      // The separators count as fields but take no place in n.
      if (scan_fields(value, "dcdcdcdcd", n) < 9)
        return warn(at_value, say(text::kUnreadableSeries, ja_, {written(), written()}));
      if (!time_of_day(n[0], n[1]) || !time_of_day(n[2], n[3]))
        return warn(at_value, say(text::kTimeOutOfRange, ja_, {written()}));
      if (n[4] <= 0) return warn(at_value, say(text::kBadInterval, ja_, {written()}));
      // Only equal ends make the window empty. A last time earlier than the first, such as 23:00
      // to 1:00, gets no finding.
      if (n[0] == n[2] && n[1] == n[3]) return warn(at_value, say(text::kEmptyWindow, ja_, {written()}));
      start_times_.push_back(here(s));
    } else if (key == "AFTER=") {
      if (!scan_decimal(value, n[0])) return warn(at_value, say(text::kUnreadableAfter, ja_, {written()}));
      // 1440 minutes are a whole day, so 1439 is the highest value accepted.
      if (n[0] < 0 || n[0] >= 1440) return warn(at_value, say(text::kBadAfter, ja_, {written()}));
      start_times_.push_back(here(s));
    }
  }

  bool has_header(int16_t menu) const {
    return std::any_of(headers_.begin(), headers_.end(), [&](const auto& h) { return h.first == menu; });
  }

  static bool time_of_day(int16_t hour, int16_t minute) { return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59; }

  // Looks for the likeliest reason why a line has no effect, from the surest to the vaguest: a
  // setting below the first menu header, a keyword spoilt by a trailing blank, and last a misspelt
  // word. The first that fits is the only one reported.
  void check_other(const SeenLine& s) {
    if (s.line.empty()) return;
    // Applies to the menu file only. There a menu number of 0 or above tells that a header has
    // been read.
    if (s.mode == kMenuDefinition && s.menu >= 0) {
      if (const SettingMatch m = match_setting(s.line); !m.key.empty()) {
        warn(here(s), say(text::kSettingTooLate, ja_, {quoted(s.line.substr(0, m.key.size()))}));
        return;
      }
    }
    // A keyword that a trailing blank spoilt.
    std::string_view trimmed = s.line;
    while (!trimmed.empty() && is_blank(trimmed.back())) trimmed.remove_suffix(1);
    if (trimmed.size() < s.line.size() && !match_setting(trimmed).key.empty()) {
      warn(here(s, trimmed.size()), say(text::kTrailingKeyword, ja_, {quoted(trimmed)}));
      return;
    }
    const size_t eq = s.line.find('=');
    // The word to compare runs up to and including an '=' among the first 24 bytes, else up to the
    // first blank, else to the end of the line. The keywords carry their '=' too, so leaving it
    // out would cost an edit.
    const size_t end = eq != std::string_view::npos && eq < 24 ? eq + 1 : std::min(s.line.find(' '), s.line.size());
    const std::string_view word = s.line.substr(0, end);
    std::string_view best;
    // Starting at 3 admits only keywords at most two edits away. The comparison is strict, so of
    // several equally near ones the first in the list wins.
    size_t best_distance = 3;
    for (std::string_view keyword : keywords(s.mode)) {
      const size_t d = distance(word, keyword);
      if (d < best_distance) {
        best = keyword;
        best_distance = d;
      }
    }
    // Two edits are a slip in a long keyword, not in "max=".
    if (!best.empty() && best_distance * 4 > best.size()) best = {};
    warn(here(s), best.empty() ? say(text::kUnknown, ja_, {quoted(word)})
                               : say(text::kDidYouMean, ja_, {quoted(word), best}));
  }

  static std::vector<std::string_view> keywords(int mode) {
    std::vector<std::string_view> all = setting_keywords();
    // The list of item keys has no count: the first empty name ends it.
    for (int i = 0; !item_key_name(i).empty(); ++i) all.push_back(item_key_name(i));
    all.push_back("ID=");
    if (mode == kMenuDefinition) all.push_back("SUB=");
    return all;
  }

  // Where the lines of one item stand, so that findings made from the finished table can still
  // point into the file. A later ACCEL= line for the same item replaces the place of an earlier
  // one.
  struct ItemPlace {
    Place line, hotkey, id, accel;
  };

  Launcher& k_;
  bool ja_;
  int file_ = 0;
  std::vector<Finding> findings_;
  // Indexed by the item's position in the launcher's table, the same number that the reader gives
  // as s.item.
  std::array<ItemPlace, kMaxItems + 1> item_places_{};
  std::vector<std::pair<int16_t, Place>> headers_;  // the first header line of each menu number, in file order
  std::vector<Place> start_times_;    // lines that offer a start time
  std::vector<Place> timeroffs_;
  bool seen_state_id_ = false;
  bool too_many_told_ = false;
  uint32_t utf8_good_ = 0, utf8_bad_ = 0, first_not_utf8_ = 0;
};

// Of the items that share a key, the first in file order: for each item,
// the index of that first one (itself when it is the first). By sorting, so
// that a full table costs no more than its size.
template <typename Key>
std::vector<int> first_sharing(const ItemTable& t, Key key) {
  std::vector<std::pair<decltype(key(t.items[0])), int>> keyed;
  for (int i = 0; i < t.item_count; ++i) keyed.push_back({key(t.items[static_cast<size_t>(i)]), i});
  // Pairs sort by key and then by index, so items with one key stand side by side, the earliest
  // first. Each takes over the answer of its left neighbour: keys 5, 7, 5 sort to (5,0), (5,2),
  // (7,1) and give 0, 1, 0.
  std::sort(keyed.begin(), keyed.end());
  std::vector<int> first(static_cast<size_t>(t.item_count));
  for (size_t i = 0; i < keyed.size(); ++i)
    first[static_cast<size_t>(keyed[i].second)] = i > 0 && keyed[i - 1].first == keyed[i].first
                                                       ? first[static_cast<size_t>(keyed[i - 1].second)]
                                                       : keyed[i].second;
  return first;
}

// First goes through the items, then through the menus. The sign of an item's id tells its kind:
// above 0 a number to return, below 0 the menu a SUB= opens, and 0 a separator. Duplicates are
// reported at the later item and name the first one.
void Checker::check_table() {
  const ItemTable& t = k_.table;
  const auto first_with_id = first_sharing(t, [](const MenuItem& it) { return it.id; });
  // Hotkeys clash only within one menu, so the menu number is part of the key. Accelerators are
  // compared over the whole table.
  const auto first_with_hotkey = first_sharing(t, [](const MenuItem& it) { return std::pair(it.menu_no, it.hotkey); });
  const auto first_with_accel = first_sharing(t, [](const MenuItem& it) { return it.accel_key; });
  auto line_of = [&](int i) { return number(item_places_[static_cast<size_t>(i)].line.line); };
  auto caption_of = [&](int i) { return quoted(t.items[static_cast<size_t>(i)].caption); };
  for (int i = 0; i < t.item_count; ++i) {
    const size_t at = static_cast<size_t>(i);
    const MenuItem& it = t.items[at];
    const ItemPlace& p = item_places_[at];
    if (it.menu_no < 0 && !it.caption.empty()) warn(p.line, say(text::kNoMenu, ja_, {caption_of(i)}));
    if (it.id == 0 && !it.caption.empty()) warn(p.line, say(text::kSeparatorCaption, ja_, {caption_of(i)}));
    // The low 8 bits of the number: ID 300 would arrive as exit code 44.
    if (it.id > 255) warn(p.id, say(text::kIdAbove255, ja_, {number(it.id), number(it.id % 256)}));
    // Limited to ids above 0: several items may open the same menu, and separators all share 0.
    if (const int first = first_with_id[at]; it.id > 0 && first != i)
      warn(p.id, say_ordered(text::kDuplicateId, ja_, number(it.id), caption_of(first), line_of(first)));
    // The id of a SUB= item is the negated menu number, so -5 asks for the header of menu 5.
    if (it.id < 0 && !has_header(static_cast<int16_t>(-it.id))) {
      const std::string n = number(-it.id);
      warn(p.id, say(text::kSubNoHeader, ja_, {"SUB=" + n, n, n}));
    }
    // A separator has no hotkey; an item drawn as one is told of above.
    // A hotkey on a code of the run's own is told of where the item is.
    if (const int first = first_with_hotkey[at];
        it.hotkey != 0 && it.id != 0 && first != i && !(k_.outcome.captions_utf8 && platform::is_cluster_code_byte(it.hotkey)))
      warn(p.hotkey, say_ordered(text::kDuplicateHotkey, ja_, std::string(1, static_cast<char>(it.hotkey)),
                                 caption_of(first), line_of(first)));
    if (const int first = first_with_accel[at]; it.accel_key != 0 && first != i)
      warn(p.accel, say_ordered(text::kDuplicateAccel, ja_, key_name(static_cast<uint16_t>(it.accel_key)),
                                caption_of(first), line_of(first)));
  }
  for (const auto& [menu, place] : headers_) {
    const std::string n = number(menu);
    if (menu < 0) {
      warn(place, say(text::kBelowZero, ja_, {n}));
      continue;
    }
    int lines = 0;
    // Menu 0 is the top menu and needs no SUB= to be reached.
    bool opened = menu == 0;
    for (int i = 0; i < t.item_count; ++i) {
      // The comparison adds 1 for each item of this menu, separators included, since they take a
      // line as well.
      lines += t.items[static_cast<size_t>(i)].menu_no == menu;
      opened = opened || t.items[static_cast<size_t>(i)].id == -menu;
    }
    if (!opened) warn(place, say(text::kNoSub, ja_, {n, n}));
    if (lines == 0) warn(place, say(text::kNoItems, ja_, {n}));
    if (lines > 21) add(place, Severity::kNote, say(text::kTall, ja_, {n, number(lines)}));
  }
}

// A "timeroff" drops every start time offered before it.
void Checker::check_timeroff() {
  // Only the last timeroff matters. If a single start time stands after it, that one can still
  // fire and nothing is reported.
  if (timeroffs_.empty() || start_times_.empty()) return;
  const Place last = timeroffs_.back();
  // File first, then line: a timeroff in the state file comes after every start time of the menu
  // file, whatever their line numbers.
  auto before = [](const Place& a, const Place& b) { return a.file != b.file ? a.file < b.file : a.line < b.line; };
  for (const Place& p : start_times_)
    if (!before(p, last)) return;
  warn(last, say(text::kTimeroffLast, ja_, {"timeroff"}));
}

void print(platform::Platform& platform, const std::vector<Finding>& findings, const char* const* paths) {
  platform::ConsoleOut& out = platform.console();
  // In the order of Severity, whose value is the index.
  static constexpr const char* kSeverity[] = {"error", "warning", "note"};
  for (const Finding& f : findings) {
    out.raw(paths[f.file]);
    out.text(place_text(f.line, f.column) + kSeverity[static_cast<int>(f.severity)] + ": ");
    out.text(f.text);
    out.raw(platform.report_line_end());
  }
  out.flush();
}

// Whether the file is there is tested by opening it. run_check asks this before reading, because
// the reader would report a file it cannot open as an error, while a missing state file is only
// worth a note.
bool file_exists(const char* path) {
  std::FILE* f = platform::open_input_file(path, platform::InputFiles::regular_or_pipe);
  if (!f) return false;
  std::fclose(f);
  return true;
}

}  // namespace

int run_check(int argc, const char* const* argv, platform::Platform& platform, const UserEnvironment& environment) {
  // The count includes the program name and --check, so 3 means a menu file alone and 4 a state
  // file as well.
  if (argc < 3 || argc > 4) {
    // A platform may have no error console; the usage line then goes to the ordinary one.
    platform::ConsoleOut* err = platform.error_console();
    platform::ConsoleOut& out = err ? *err : platform.console();
    out.text(say(text::kUsage, environment.japanese));
    out.raw(platform.report_line_end());
    out.flush();
    return kCheckUsage;
  }
  Launcher k(platform);
  k.environment = environment;
  // As a UTF-8 terminal of the commonest kind shows the files: the codes
  // are counted as a run there hands them out (where the build can tell
  // the clusters apart).
  if (platform::unicode_version()) k.clusters.enable(platform::ClusterCodes::Ambiguous::kNarrow);
  // The console shows the codes as the clusters they stand for, until the
  // table goes with the run's context.
  k.platform.use_cluster_codes(k.clusters);
  // Declared after the launcher and so destroyed before it: the platform lets go of the codes
  // while they still exist, on whichever path the function is left.
  struct GiveBack {
    Launcher& k;
    ~GiveBack() { k.platform.forget_cluster_codes(); }
  } give_back{k};
  Checker checker(k, environment.japanese);
  // Must be set before the first read, since the reader reports lines only while it works through
  // the file. The launcher keeps just a pointer, so the checker has to live until the last read is
  // over.
  k.watch = &checker;
  checker.start_file(0);
  // Only a menu file that could not be opened leaves nothing to compare. After any other fault the
  // table holds what was read up to there, and it is still checked.
  const bool menu_read = read_menu_file(k, argv[2], kMenuDefinition) != kCannotOpen;
  checker.check_cluster_codes(k.clusters);
  if (argc == 4) {
    checker.start_file(1);
    if (!file_exists(argv[3]))
      checker.no_state_file();
    else
      read_menu_file(k, argv[3], kTimerState);
    checker.check_cluster_codes(k.clusters);
  }
  // Waits for the state file, whose lines can change items of the table, for instance their
  // accelerators.
  if (menu_read) checker.check_table();
  checker.check_timeroff();
  std::vector<Finding>& findings = checker.findings();
  // In place, by the order of finding among equals: the DOS runtime has no
  // buffer for a stable sort.
  std::sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) {
    if (a.file != b.file) return a.file < b.file;
    if (a.line != b.line) return a.line < b.line;
    return a.column != b.column ? a.column < b.column : a.order < b.order;
  });
  if (checker.left_out() > 0)
    findings.push_back({findings.size(), 0, 1, 1, Severity::kNote,
                        say(text::kLeftOut, environment.japanese, {number(static_cast<long>(checker.left_out()))})});
  // Indexed by a finding's file number. The empty string stands in when there is no state file,
  // and then no finding has file number 1.
  const char* const paths[] = {argv[2], argc == 4 ? argv[3] : ""};
  print(platform, findings, paths);
  // Dropping findings past the limit cannot hide a failure here, because the first error is kept
  // in any case.
  const bool faulty = std::any_of(findings.begin(), findings.end(), [](const Finding& f) { return f.severity == Severity::kError; });
  return faulty ? kCheckFaulty : kCheckClean;
}

// For an ordinary run: prints the fault the reader left in the launcher, in the same form as a
// line of --check. It prints nothing when there was no fault or the platform has no error console.
// The caller must pass the path of the file in which the fault occurred, since the fault holds
// only line and column.
void say_where_reading_stopped(Launcher& k, const char* path) {
  platform::ConsoleOut* err = k.platform.error_console();
  if (!err || k.read_fault.code == 0) return;
  err->raw(path);
  err->text(place_text(k.read_fault.line, k.read_fault.column) + "error: ");
  err->text(fault_text(k.read_fault, k.environment.japanese));
  err->raw(k.platform.report_line_end());
  err->flush();
}

// The English help is returned as it is stored; the Japanese one is kept as UTF-8 and converted on
// each call. The two are separate texts, so a new option has to be added to both.
std::string help_text(bool japanese) {
  if (!japanese) return texts::kHelp;
  return platform::utf8_to_cp932(
      "使い方: karvel メニューファイル [タイマー状態ファイル]\n"
      "メニューファイル（ふつうは呼び出したスクリプト自身）の :KARVEL_INI と\n"
      ":END_KARVEL_INI の行の間のメニューを表示し、選ばれた項目の番号を終了\n"
      "コードにして終わります：0 は終了、255 は使い方かファイルの誤りです。\n"
      "タイマー状態ファイルには、メニューファイルに優先する設定と項目キーを書きます。\n"
      "\n"
      "  --check    メニューファイル [タイマー状態ファイル] の誤りを行ごとに示す\n"
      "  --help     この説明を表示して終わる\n"
      "  --version  版を表示して終わる\n"
      "\n"
      "最初の引数がほかの語ならファイル名です：--help という名のメニューファイルは ./--help。\n"
      "詳しくは karvel(1) を見てください。\n");
}

}  // namespace karvel

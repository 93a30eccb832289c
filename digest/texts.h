// The Shift-JIS texts of the digest, as their exact bytes.
#pragma once

namespace digest::texts {

// --help: plain ASCII, so it reads the same in every locale.
inline constexpr char kHelp[] =
    "Usage: tobrin LOGFILE\n"
    "       tobrin LOGDIR/\n"
    "Prints the digest of a capture log: a header line, the weather forecasts\n"
    "that were read and one line per mail. LOGDIR/ (ending in / or \\) reads\n"
    "today's log #MMDD.log in that folder.\n"
    "Exit code: 1 mail, 0 no mail, 2 the digest could not be written or the\n"
    "log changed while it was read, 255 no argument.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "See tobrin(1).\n";

inline constexpr char kBanner[] = "Tobrin Ver 1.1\n";
// "ファイル名またはディレクトリ名を指定してください\n"
inline constexpr char kAskForPath[] =
    "\x83t\x83@\x83" "C\x83\x8b\x96\xbc\x82\xdc\x82\xbd\x82\xcd\x83" "f\x83" "B\x83\x8c\x83N\x83g\x83\x8a"
    "\x96\xbc\x82\xf0\x8ew\x92\xe8\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\n";
// "ｱｸｾｽﾀｲﾑ " (half-width katakana)
inline constexpr char kAccessTimeLabel[] = "\xb1\xb8\xbe\xbd\xc0\xb2\xd1 ";
// "メールが来ています\n"
inline constexpr char kMailArrived[] = "\x83\x81\x81[\x83\x8b\x82\xaa\x97\x88\x82\xc4\x82\xa2\x82\xdc\x82\xb7\n";
// "メールはありません\n"
inline constexpr char kNoMail[] = "\x83\x81\x81[\x83\x8b\x82\xcd\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1\n";

// "ダイジェストを書き出せませんでした\n": the digest could not be written (on standard error)
inline constexpr char kWriteFailed[] =
    "\x83_\x83" "C\x83W\x83" "F\x83X\x83g\x82\xf0\x8f\x91\x82\xab\x8fo\x82\xb9\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd\n";
// "読み込み中にログが変更されました\n": the log changed (was shortened) while it
// was read, so no digest of it holds together (on standard error)
inline constexpr char kLogChanged[] =
    "\x93\xc7\x82\xdd\x8d\x9e\x82\xdd\x92\x86\x82\xc9\x83\x8d\x83O\x82\xaa\x95\xcf\x8dX\x82\xb3\x82\xea\x82\xdc\x82\xb5\x82\xbd\n";
// "：ファイルもディレクトリもありません\n", after the path the argument names,
// when neither it nor the folder it would stand in is there (on standard error)
inline constexpr char kNoSuchPath[] =
    "\x81" "F\x83t\x83@\x83" "C\x83\x8b\x82\xe0\x83" "f\x83" "B\x83\x8c\x83N\x83g\x83\x8a\x82\xe0\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1\n";
// "ダイジェストが長すぎるため、一部を省略しました\n": the digest is too long, part
// of it was left out (on standard error)
inline constexpr char kPartLeftOut[] =
    "\x83_\x83" "C\x83W\x83" "F\x83X\x83g\x82\xaa\x92\xb7\x82\xb7\x82\xac\x82\xe9\x82\xbd\x82\xdf\x81" "A\x88\xea"
    "\x95\x94\x82\xf0\x8f\xc8\x97\xaa\x82\xb5\x82\xdc\x82\xb5\x82\xbd\n";

// "＞go wurban": the command that enters the weather area
inline constexpr char kGoWeather[] = "\x81\x84go wurban";
// "＞mail": the command that enters the mail system
inline constexpr char kEnterMail[] = "\x81\x84mail";
// "＞go": any command that leaves the weather area
inline constexpr char kGoAnywhere[] = "\x81\x84go";
// "　ご利用時間は、": a usage time line begins so (16 bytes)
inline constexpr char kUsageTime[] = "\x81@\x82\xb2\x97\x98\x97p\x8e\x9e\x8a\xd4\x82\xcd\x81" "A";
// "    題名：": the subject row of a mail (10 bytes)
inline constexpr char kSubjectRow[] = "    \x91\xe8\x96\xbc\x81" "F";
// "全国の天気": the nationwide overview row
inline constexpr char kNationwide[] = "\x91S\x8d\x91\x82\xcc\x93V\x8b" "C";
// "の天気": bytes 4 to 9 of a region row
inline constexpr char kRegionSuffix[] = "\x82\xcc\x93V\x8b" "C";
// "           降水確率(6H毎):" (eleven spaces, then the label)
inline constexpr char kRainLabel[] = "           \x8d~\x90\x85\x8am\x97\xa6(6H\x96\x88):";

}  // namespace digest::texts

// The launcher's Shift-JIS texts, as their exact bytes.
#pragma once

namespace karvel::texts {

inline constexpr char kBanner[] = "Karvel Ver 1.1\n";
// --help: plain ASCII, so it reads the same in every locale.
inline constexpr char kHelp[] =
    "Usage: karvel MENUFILE [TIMERSTATEFILE]\n"
    "Shows the menu held between the lines :KARVEL_INI and :END_KARVEL_INI of\n"
    "MENUFILE (usually the calling script itself) and ends with the chosen\n"
    "item's number as its exit code: 0 quit, 255 usage or file error.\n"
    "TIMERSTATEFILE holds settings and item keys that override the menu file.\n"
    "\n"
    "  --check    MENUFILE [TIMERSTATEFILE]: name every fault of the files as\n"
    "             PATH:LINE:COLUMN: error|warning|note: TEXT, run nothing\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Any other first argument is a file name: a menu file called --help is ./--help.\n"
    "See karvel(1).\n";
// "ファイル名を指定してください。\n"
inline constexpr char kAskForFile[] =
    "\x83t\x83@\x83" "C\x83\x8b\x96\xbc\x82\xf0\x8ew\x92\xe8\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81" "B\n";
// "ファイルが開けません\n"
inline constexpr char kCannotOpen[] = "\x83t\x83@\x83" "C\x83\x8b\x82\xaa\x8aJ\x82\xaf\x82\xdc\x82\xb9\x82\xf1\n";
// "アイテム数が多すぎます。\n"
inline constexpr char kTooManyItems[] =
    "\x83" "A\x83" "C\x83" "e\x83\x80\x90\x94\x82\xaa\x91\xbd\x82\xb7\x82\xac\x82\xdc\x82\xb7\x81" "B\n";
// "ファイルの記述エラーだよん。\n" (printed after the file's path)
inline constexpr char kFileError[] =
    "\x83t\x83@\x83" "C\x83\x8b\x82\xcc\x8bL\x8fq\x83G\x83\x89\x81[\x82\xbe\x82\xe6\x82\xf1\x81" "B\n";
// "タイマー状態ファイルがメニュー定義ファイルなので、書き換えません。\n"
inline constexpr char kStateFileIsMenu[] =
    "\x83^\x83" "C\x83}\x81[\x8f\xf3\x91\xd4\x83t\x83@\x83" "C\x83\x8b\x82\xaa\x83\x81\x83j\x83\x85\x81[\x92\xe8\x8b`"
    "\x83t\x83@\x83" "C\x83\x8b\x82\xc8\x82\xcc\x82\xc5\x81" "A\x8f\x91\x82\xab\x8a\xb7\x82\xa6\x82\xdc\x82\xb9\x82\xf1\x81" "B\n";
// "タイマー状態ファイルは他のユーザーのシンボリックリンクなので、書き換えません。\n"
inline constexpr char kStateFileIsPlantedLink[] =
    "\x83^\x83" "C\x83}\x81[\x8f\xf3\x91\xd4\x83t\x83@\x83" "C\x83\x8b\x82\xcd\x91\xbc\x82\xcc\x83\x86\x81[\x83U\x81[\x82\xcc\x83V\x83\x93\x83{\x83\x8a\x83" "b\x83N\x83\x8a\x83\x93\x83N\x82\xc8\x82\xcc\x82\xc5\x81" "A\x8f\x91\x82\xab\x8a\xb7\x82\xa6\x82\xdc\x82\xb9\x82\xf1\x81" "B\n";
// "行数が多すぎます。\n"
inline constexpr char kTooManyLines[] = "\x8ds\x90\x94\x82\xaa\x91\xbd\x82\xb7\x82\xac\x82\xdc\x82\xb7\x81" "B\n";
// "終了しますか(Yes/No)？" (22 bytes)
inline constexpr char kExitPrompt[] = "\x8fI\x97\xb9\x82\xb5\x82\xdc\x82\xb7\x82\xa9(Yes/No)\x81H";

// Frame and marker characters, two bytes and two columns each.
inline constexpr char kTopLeft[] = "\x84\xa1";      // ┌
inline constexpr char kHorizontal[] = "\x84\x9f";   // ─
inline constexpr char kTopRight[] = "\x84\xa2";     // ┐
inline constexpr char kTeeLeft[] = "\x84\xa5";      // ├
inline constexpr char kTeeRight[] = "\x84\xa7";     // ┤
inline constexpr char kVertical[] = "\x84\xa0";     // │
inline constexpr char kBottomLeft[] = "\x84\xa4";   // └
inline constexpr char kBottomRight[] = "\x84\xa3";  // ┘
inline constexpr char kSubmenuLeft[] = "\x81s";     // 《
inline constexpr char kSubmenuRight[] = "\x81t";    // 》
inline constexpr char kCheckMark[] = "\x83\xcb";    // ν
inline constexpr char kNoMarker[] = "  ";
// In the borders of a window taller than the screen: lines hidden above, below.
inline constexpr char kMoreAbove[] = "\x81\xa3";  // ▲
inline constexpr char kMoreBelow[] = "\x81\xa5";  // ▼
// Ends a caption cut at the window's widest.
inline constexpr char kEllipsis[] = "\x81\x63";   // …

}  // namespace karvel::texts

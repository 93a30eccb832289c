// Texts of what the user switches on from the environment: the plain mode's
// lines and the messages about the variables, as their exact Shift-JIS bytes.
#pragma once

namespace karvel::texts {

// " の記述エラーだよん。\n"
inline constexpr char kBadVariable[] = " \x82\xcc\x8bL\x8fq\x83G\x83\x89\x81[\x82\xbe\x82\xe6\x82\xf1\x81" "B\n";
// " の記述子が書き込み用に開いていません。\n"
inline constexpr char kDescriptorNotOpen[] = " \x82\xcc\x8bL\x8fq\x8eq\x82\xaa\x8f\x91\x82\xab\x8d\x9e\x82\xdd\x97p\x82\xc9\x8aJ\x82\xa2\x82\xc4\x82\xa2\x82\xdc\x82\xb9\x82\xf1\x81" "B\n";
// "番号かホットキーを入力してください（Enterだけで終了）："
inline constexpr char kPlainPrompt[] = "\x94\xd4\x8d\x86\x82\xa9\x83z\x83" "b\x83g\x83L\x81[\x82\xf0\x93\xfc\x97\xcd\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81iEnter\x82\xbe\x82\xaf\x82\xc5\x8fI\x97\xb9\x81j\x81" "F";
// "戻る"
inline constexpr char kPlainBack[] = "\x96\xdf\x82\xe9";
// "（サブメニュー）"
inline constexpr char kPlainSubmenu[] = "\x81i\x83T\x83u\x83\x81\x83j\x83\x85\x81[\x81j";
// "（チェック）"
inline constexpr char kPlainChecked[] = "\x81i\x83`\x83" "F\x83" "b\x83N\x81j";
// "その項目はありません。\n"
inline constexpr char kPlainNoSuchItem[] = "\x82\xbb\x82\xcc\x8d\x80\x96\xda\x82\xcd\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81" "B\n";
// "タイマーの時刻になりました："
inline constexpr char kPlainTimerCame[] = "\x83^\x83" "C\x83}\x81[\x82\xcc\x8e\x9e\x8d\x8f\x82\xc9\x82\xc8\x82\xe8\x82\xdc\x82\xb5\x82\xbd\x81" "F";
// "入力が終わりました。項目は選ばれていません。\n"
inline constexpr char kPlainInputEnded[] = "\x93\xfc\x97\xcd\x82\xaa\x8fI\x82\xed\x82\xe8\x82\xdc\x82\xb5\x82\xbd\x81" "B\x8d\x80\x96\xda\x82\xcd\x91I\x82\xce\x82\xea\x82\xc4\x82\xa2\x82\xdc\x82\xb9\x82\xf1\x81" "B\n";

// The plain mode's lines where the locale is not Japanese (the launcher's
// own texts, which the design does not fix; the design's messages never
// change with the locale).
inline constexpr char kPlainPromptEnglish[] = "Type a number or a hotkey (Enter alone quits): ";
inline constexpr char kPlainBackEnglish[] = "Back";
inline constexpr char kPlainSubmenuEnglish[] = " (submenu)";
inline constexpr char kPlainCheckedEnglish[] = " (checked)";
inline constexpr char kPlainNoSuchItemEnglish[] = "No such item.\n";
inline constexpr char kPlainTimerCameEnglish[] = "The start time has come: ";
inline constexpr char kPlainInputEndedEnglish[] = "The input ended; no item was chosen.\n";

}  // namespace karvel::texts

// The command line and file names as a Windows user gives them.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>

#include "platform/file_open.h"
#include "platform/file_replace.h"
#include "platform/windows/windows_arguments.h"
#include "platform/windows/windows_text.h"
#include "tests/sjis_helper.h"

namespace {

// A folder of the test's own under the temporary one, by its wide name.
std::string fresh_folder(const std::string& utf8_name) {
  std::string folder = temp_dir() + utf8_name + "\\";
  std::wstring wide = platform::wide_name(folder);
  CreateDirectoryW(wide.c_str(), nullptr);
  return folder;
}

void write_wide_named(const std::string& utf8_path, const std::string& bytes) {
  std::FILE* f = _wfopen(platform::wide_name(utf8_path).c_str(), L"wb");
  ASSERT_NE(f, nullptr) << utf8_path;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

std::string read_wide_named(const std::string& utf8_path) {
  std::string bytes;
  if (std::FILE* f = platform::open_for_reading(utf8_path)) {
    char chunk[256];
    while (size_t got = std::fread(chunk, 1, sizeof chunk, f)) bytes.append(chunk, got);
    std::fclose(f);
  }
  return bytes;
}

}  // namespace

TEST(WindowsArguments, AQuoteAfterAFolderNameStandsForTheSeparator) {
  struct Case {
    const char* arrived;  // what the C runtime made of the argument
    const char* meant;
  } cases[] = {
      {"C:\\My Logs\"", "C:\\My Logs\\"},                  // "C:\My Logs\"
      {"C:\\My Logs\" D:\\other", "C:\\My Logs\\"},        // the rest of the line swallowed by the open quote
      {"C:\\My Logs\\", "C:\\My Logs\\"},                  // written without the trap
      {"logs\\#1220.log", "logs\\#1220.log"},
      {"", ""},
  };
  for (const auto& c : cases) {
    std::string a = c.arrived;
    platform::quote_as_separator(a);
    EXPECT_EQ(a, c.meant) << c.arrived;
  }
}

TEST(WindowsArguments, TheWideCommandLineBecomesUtf8) {
  wchar_t arg0[] = L"karvel.exe";
  wchar_t arg1[] = L"Caf\u00e9\\\u30e1\u30cb\u30e5\u30fc\\m3.bat";
  wchar_t* argv[] = {arg0, arg1, nullptr};
  std::vector<std::string> args = platform::utf8_arguments(2, argv);
  ASSERT_EQ(args.size(), 2u);
  EXPECT_EQ(args[1], "Café\\メニュー\\m3.bat");
  std::vector<const char*> p = platform::argument_pointers(args);
  ASSERT_EQ(p.size(), 3u);
  EXPECT_STREQ(p[1], "Café\\メニュー\\m3.bat");
  EXPECT_EQ(p[2], nullptr);
}

TEST(WindowsArguments, AMenuFileNamedWithoutExtensionIsFoundAsTheCommandInterpreterFindsIt) {
  std::string dir = fresh_folder("Caf\u00e9 batch");
  write_wide_named(dir + "both.bat", "bat");
  write_wide_named(dir + "both.cmd", "cmd");
  write_wide_named(dir + "only.cmd", "cmd");
  write_wide_named(dir + "plain", "plain");
  write_wide_named(dir + "dotted.txt.bat", "bat");
  struct Case {
    std::string given, opened;  // opened: the file's content, "" for none
  } cases[] = {
      {"both", "bat"},           // .BAT before .CMD
      {"only", "cmd"},
      {"plain", "plain"},        // a file of that very name comes first
      {"dotted.txt", ""},        // a name with an extension is taken as it is
      {"absent", ""},
  };
  for (const auto& c : cases) {
    std::string name = platform::batch_file_name(dir + c.given);
    EXPECT_EQ(read_wide_named(name), c.opened) << c.given << " -> " << name;
  }
  EXPECT_EQ(platform::batch_file_name(dir + "absent"), dir + "absent") << "the name as typed, for the message";
}

TEST(WindowsFileNames, FilesInFoldersOfAnyLanguageOpenAndAreRewritten) {
  for (const char* folder : {"Caf\u00e9", "\u30e1\u30cb\u30e5\u30fc", "\u0417\u0430\u043f\u0438\u0441\u0438 \u8868"}) {
    std::string dir = fresh_folder(folder);
    write_wide_named(dir + "state.txt", "old\r\n");
    EXPECT_EQ(read_wide_named(dir + "state.txt"), "old\r\n") << folder;
    EXPECT_EQ(platform::replace_file_contents(dir + "state.txt", "ID=3\n"), platform::ReplaceResult::kReplaced)
        << folder;
    EXPECT_EQ(read_wide_named(dir + "state.txt"), "ID=3\n") << folder;
  }
}

TEST(WindowsFileNames, ANameFromAFileIsReadInThatFilesEncoding) {
  std::string dir = fresh_folder("\u30e1\u30e2");
  write_wide_named(dir + "\u60c5\u5831.txt", "info");
  const std::string utf8_name = dir + "\u60c5\u5831.txt";
  // The same name as a Shift-JIS file holds it: the folder part is ASCII
  // except for the two characters, so convert the whole name.
  const std::string sjis_name = sjis(utf8_name);
  std::FILE* from_utf8 = platform::open_for_reading(utf8_name, platform::NameText::kUtf8);
  std::FILE* from_sjis = platform::open_for_reading(sjis_name, platform::NameText::kShiftJis);
  EXPECT_NE(from_utf8, nullptr);
  EXPECT_NE(from_sjis, nullptr);
  if (from_utf8) std::fclose(from_utf8);
  if (from_sjis) std::fclose(from_sjis);
  EXPECT_EQ(platform::open_for_reading(sjis_name, platform::NameText::kUtf8), nullptr)
      << "Shift-JIS bytes are no UTF-8 name";
}

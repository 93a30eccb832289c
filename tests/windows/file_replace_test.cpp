// The state file's safe rewrite on Windows.
#include <gtest/gtest.h>
#include <windows.h>

#include <cerrno>

#include "platform/file_replace.h"
#include "tests/sjis_helper.h"

namespace {

// Runs platform::replace_file_contents on real files in the temporary directory and checks both
// its result and what the disk holds afterwards: after a success, a failed write, a missing target
// and a read-only one. failing_write goes in as the optional third argument and reports a full
// disk through -1 and errno, so the failure path runs without filling one.
long failing_write(int, const void*, size_t) {
  errno = ENOSPC;
  return -1;
}

}  // namespace

TEST(WindowsFileReplace, ReplacesThroughATemporaryFileAndLeavesNoneBehind) {
  std::string path = write_temp_file("state.txt", "old\r\n");
  EXPECT_EQ(platform::replace_file_contents(path, "ID=3\nSTARTTIME=10:00\n"), platform::ReplaceResult::kReplaced);
  EXPECT_EQ(read_file_bytes(path), "ID=3\nSTARTTIME=10:00\n");
  // The count covers the whole temporary directory, so a leftover temporary file would make it 2;
  // entries such as . and .. are directories and do not count.
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA((temp_dir() + "*").c_str(), &found);
  int files = 0;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++files;
  } while (FindNextFileA(h, &found));
  FindClose(h);
  EXPECT_EQ(files, 1);
}

TEST(WindowsFileReplace, AFailedWriteKeepsTheOldContent) {
  std::string path = write_temp_file("state.txt", "old\r\n");
  EXPECT_EQ(platform::replace_file_contents(path, "new\n", failing_write), platform::ReplaceResult::kFailed);
  EXPECT_EQ(read_file_bytes(path), "old\r\n");
}

TEST(WindowsFileReplace, AMissingFileIsNotCreatedAndAReadOnlyOneIsKept) {
  std::string missing = temp_dir() + "absent.txt";
  EXPECT_EQ(platform::replace_file_contents(missing, "x\n"), platform::ReplaceResult::kMissing);
  EXPECT_EQ(GetFileAttributesA(missing.c_str()), INVALID_FILE_ATTRIBUTES);
  std::string locked = write_temp_file("locked.txt", "old\n");
  SetFileAttributesA(locked.c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(platform::replace_file_contents(locked, "new\n"), platform::ReplaceResult::kFailed);
  // Windows refuses to delete a file that is still read-only, so the attribute goes before the
  // test ends.
  SetFileAttributesA(locked.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(read_file_bytes(locked), "old\n");
}

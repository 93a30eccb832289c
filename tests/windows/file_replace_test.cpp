// The state file's safe rewrite on Windows.
#include <gtest/gtest.h>
#include <windows.h>
#include <aclapi.h>

#include <cerrno>

#include "platform/file_replace.h"
#include "tests/sjis_helper.h"

namespace {

// Takes the place of the real write: it stores no bytes and reports a full disk through -1 and
// errno, so the failure path runs without filling a disk.
long failing_write(int, const void*, size_t) {
  errno = ENOSPC;
  return -1;
}

}  // namespace

TEST(WindowsFileReplace, ReplacesThroughATemporaryFileAndLeavesNoneBehind) {
  std::string path = write_temp_file("state.txt", "old\r\n");
  EXPECT_EQ(platform::replace_file_contents(path, "ID=3\nSTARTTIME=10:00\n"), platform::ReplaceResult::kReplaced);
  EXPECT_EQ(read_file_bytes(path), "ID=3\nSTARTTIME=10:00\n");
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA((temp_dir() + "*").c_str(), &found);
  int files = 0;
  // FindFirstFileA has already filled found with the first entry, so the body has to run before
  // FindNextFileA moves on.
  do {
    // The pattern also matches "." and "..", which are directories and are not counted. A leftover
    // temporary file would make the count 2.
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
  // This value is what a lookup of an absent path returns, so it shows that the failed call left
  // no new file behind.
  EXPECT_EQ(GetFileAttributesA(missing.c_str()), INVALID_FILE_ATTRIBUTES);
  std::string locked = write_temp_file("locked.txt", "old\n");
  SetFileAttributesA(locked.c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(platform::replace_file_contents(locked, "new\n"), platform::ReplaceResult::kFailed);
  // Windows refuses to delete a read-only file, so the flag goes once the call under test has
  // returned.
  SetFileAttributesA(locked.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(read_file_bytes(locked), "old\n");
}

// The file's own access list, and its attribute flags, stay with it: the
// move alone would give the new content what its folder hands down.
TEST(WindowsFileReplace, TheFilesAccessListAndFlagsAreKept) {
  std::string path = write_temp_file("state.txt", "old\r\n");
  // Everyone may read it, and nothing is inherited from the folder.
  EXPLICIT_ACCESS_W read_for_all{};
  read_for_all.grfAccessPermissions = GENERIC_READ | GENERIC_WRITE | DELETE;
  read_for_all.grfAccessMode = SET_ACCESS;
  read_for_all.Trustee.TrusteeForm = TRUSTEE_IS_NAME;
  read_for_all.Trustee.ptstrName = const_cast<LPWSTR>(L"EVERYONE");
  PACL acl = nullptr;
  // With no old list to merge, the new one holds just this entry, which is why a count of 1 is
  // expected later.
  ASSERT_EQ(SetEntriesInAclW(1, &read_for_all, nullptr, &acl), static_cast<DWORD>(ERROR_SUCCESS));
  std::wstring name(path.begin(), path.end());
  // The protected flag cuts off the folder's inheritable entries. The result is kept, not
  // asserted, because a refusal here only leads to the skip below.
  const DWORD set = SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT,
                                          DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                          nullptr, acl, nullptr);
  LocalFree(acl);
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_HIDDEN);
  // Gives -1 both for a failed query and for a file without a list, so neither passes for a count.
  // The list lies inside held and must be read before that is freed.
  auto own_entries = [&] {
    PACL now = nullptr;
    PSECURITY_DESCRIPTOR held = nullptr;
    if (GetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &now,
                              nullptr, &held) != ERROR_SUCCESS)
      return -1;
    const int count = now ? now->AceCount : -1;
    LocalFree(held);
    return count;
  };
  // Has to be settled before the replacement: measured afterwards, a list lost by the replacement
  // would look like a system without lists, and the test would skip instead of fail.
  const bool keeps_lists = set == ERROR_SUCCESS && own_entries() == 1;
  ASSERT_EQ(platform::replace_file_contents(path, "new\n"), platform::ReplaceResult::kReplaced);
  EXPECT_EQ(read_file_bytes(path), "new\n");
  EXPECT_TRUE(GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_HIDDEN);
  // wine keeps no access list it is given on a file of the host's.
  if (!keeps_lists) GTEST_SKIP() << "this system keeps no access lists on files: the flags alone are checked";
  PACL after = nullptr;
  PSECURITY_DESCRIPTOR sd = nullptr;
  ASSERT_EQ(GetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &after,
                                  nullptr, &sd),
            static_cast<DWORD>(ERROR_SUCCESS));
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  GetSecurityDescriptorControl(sd, &control, &revision);
  // The count alone could still be 1 if the folder handed down a single entry, so the protected
  // bit is checked too.
  EXPECT_TRUE(control & SE_DACL_PROTECTED) << "nothing inherited, as before";
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->AceCount, 1) << "the one entry of its own";
  // after points into sd, so this comes after its last use.
  LocalFree(sd);
}

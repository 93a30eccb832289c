// The state file's safe rewrite on Windows: a temporary file beside it,
// every write checked, FlushFileBuffers, then MoveFileExW with replace and
// write-through. The same fallbacks as elsewhere: in place when no temporary
// file can be made there or the file has more than one hard link.
#include <windows.h>
#include <aclapi.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "platform/file_replace.h"
#include "platform/windows/windows_text.h"

namespace platform {

namespace {

long system_write(int fd, const void* data, size_t size) {
  unsigned chunk = size > 0x40000000 ? 0x40000000u : static_cast<unsigned>(size);
  return ::_write(fd, data, chunk);
}

bool write_all(int fd, std::string_view content, WriteFunction write_fn) {
  size_t done = 0;
  while (done < content.size()) {
    long n = write_fn(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool flush_to_disk(int fd) {
  HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  return h != INVALID_HANDLE_VALUE && FlushFileBuffers(h);
}

// The file a path names, links and junctions followed; the full path, as
// some calls refuse a bare relative name.
std::wstring resolved_target(const std::wstring& path) {
  HANDLE h = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    wchar_t buf[MAX_PATH * 4];
    DWORD n = GetFinalPathNameByHandleW(h, buf, MAX_PATH * 4, FILE_NAME_NORMALIZED);
    CloseHandle(h);
    if (n > 0 && n < MAX_PATH * 4) return std::wstring(buf, n);
  }
  wchar_t full[MAX_PATH * 4];
  DWORD n = GetFullPathNameW(path.c_str(), MAX_PATH * 4, full, nullptr);
  return n > 0 && n < MAX_PATH * 4 ? std::wstring(full, n) : path;
}

size_t name_start(const std::wstring& path) {
  size_t sep = path.find_last_of(L"\\/");
  return sep == std::wstring::npos ? 0 : sep + 1;
}

DWORD link_count(const std::wstring& target) {
  HANDLE h = CreateFileW(target.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 1;
  BY_HANDLE_FILE_INFORMATION info{};
  BOOL ok = GetFileInformationByHandle(h, &info);
  CloseHandle(h);
  return ok ? info.nNumberOfLinks : 1;
}

ReplaceResult rewrite_in_place(const std::wstring& target, std::string_view content, WriteFunction write_fn) {
  int fd = ::_wopen(target.c_str(), _O_WRONLY | _O_TRUNC | _O_BINARY);
  if (fd < 0) return ReplaceResult::kFailed;
  bool ok = write_all(fd, content, write_fn) && flush_to_disk(fd);
  ok = ::_close(fd) == 0 && ok;
  return ok ? ReplaceResult::kRewritten : ReplaceResult::kFailed;
}

// A new file beside the target, named after it; -1 when none can be made.
int create_temp_beside(const std::wstring& target, std::wstring& temp) {
  std::wstring stem = target.substr(0, name_start(target)) + L"." + target.substr(name_start(target)) + L".";
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    temp = stem + std::to_wstring((GetTickCount() + GetCurrentProcessId() * 7919u + attempt) % 1000000u);
    int fd = ::_wopen(temp.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd >= 0) return fd;
    if (errno != EEXIST) return -1;
  }
  return -1;
}

bool file_information(const std::wstring& path, BY_HANDLE_FILE_INFORMATION& info) {
  HANDLE h = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  BOOL ok = GetFileInformationByHandle(h, &info);
  CloseHandle(h);
  return ok != 0;
}

uint64_t file_index(const BY_HANDLE_FILE_INFORMATION& info) {
  return (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
}

// The bytes of the open file h from its start, with their digest; false on a
// read error.
bool read_all(HANDLE h, std::string* bytes, ContentDigest& digest, uint64_t& size) {
  char buf[65536];
  size = 0;
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(h, buf, sizeof buf, &got, nullptr)) return false;
    if (got == 0) return true;
    digest.add(std::string_view(buf, got));
    if (bytes) bytes->append(buf, got);
    size += got;
  }
}

// Whether the file open as h is still the one read, with the same bytes;
// its bytes in original.
bool still_as_read(HANDLE h, const FileIdentity& read_as, std::string& original) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!read_as.known || !GetFileInformationByHandle(h, &info) || info.dwVolumeSerialNumber != read_as.device ||
      file_index(info) != read_as.index)
    return false;
  ContentDigest digest;
  uint64_t size = 0;
  return read_all(h, &original, digest, size) && size == read_as.size && digest.value() == read_as.digest;
}

// The file's own access list goes with the new content, which the move would
// otherwise give the one its folder hands down; its owner too, where the
// user may set it (else the user's, as for any file the user makes).
// Alternate data streams are not carried.
void copy_access(const std::wstring& from, const std::wstring& to) {
  PSID owner = nullptr;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (GetNamedSecurityInfoW(from.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                            &owner, nullptr, &dacl, nullptr, &sd) != ERROR_SUCCESS)
    return;
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  GetSecurityDescriptorControl(sd, &control, &revision);
  // Protected where the file was, so that it inherits what it inherited.
  const SECURITY_INFORMATION which = DACL_SECURITY_INFORMATION | ((control & SE_DACL_PROTECTED)
                                                                      ? PROTECTED_DACL_SECURITY_INFORMATION
                                                                      : UNPROTECTED_DACL_SECURITY_INFORMATION);
  std::wstring name = to;
  SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, which, nullptr, nullptr, dacl, nullptr);
  SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, owner, nullptr, nullptr, nullptr);
  LocalFree(sd);
}

}  // namespace

FileIdentity which_open_file(std::FILE* file) {
  FileIdentity id;
  HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  BY_HANDLE_FILE_INFORMATION info{};
  if (h == INVALID_HANDLE_VALUE || GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return id;
  id.known = true;
  id.device = info.dwVolumeSerialNumber;
  id.index = file_index(info);
  return id;
}

FileIdentity identify_open_file(std::FILE* file) {
  FileIdentity id = which_open_file(file);
  if (!id.known) return id;
  // A handle of its own, so that the stream's position stays where it is.
  HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  wchar_t name[MAX_PATH * 4];
  DWORD n = GetFinalPathNameByHandleW(h, name, MAX_PATH * 4, FILE_NAME_NORMALIZED);
  if (n == 0 || n >= MAX_PATH * 4) return FileIdentity{};
  HANDLE own = CreateFileW(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
  if (own == INVALID_HANDLE_VALUE) return FileIdentity{};
  BY_HANDLE_FILE_INFORMATION again{};
  ContentDigest digest;
  uint64_t size = 0;
  const bool ok = GetFileInformationByHandle(own, &again) && again.dwVolumeSerialNumber == id.device &&
                  file_index(again) == id.index && read_all(own, nullptr, digest, size);
  CloseHandle(own);
  if (!ok) return FileIdentity{};
  id.size = size;
  id.digest = digest.value();
  return id;
}

bool same_file(const std::string& a, const std::string& b) {
  BY_HANDLE_FILE_INFORMATION ia{}, ib{};
  return file_information(wide_name(a), ia) && file_information(wide_name(b), ib) &&
         ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber && ia.nFileIndexHigh == ib.nFileIndexHigh &&
         ia.nFileIndexLow == ib.nFileIndexLow;
}

// Windows has no sticky folders shared by everyone in the POSIX sense; its
// temporary folders are each user's own.
bool through_planted_link(const std::string&) { return false; }

ReplaceResult replace_file_contents(const std::string& path, std::string_view content, WriteFunction write_fn,
                                    const FileIdentity* read_as) {
  if (!write_fn) write_fn = system_write;
  std::wstring target = resolved_target(wide_name(path));
  DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD e = GetLastError();
    return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND ? ReplaceResult::kMissing : ReplaceResult::kFailed;
  }
  if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) return ReplaceResult::kFailed;
  // Checked with writers shut out, and kept shut out (no one may write,
  // replace or rename the file while this handle is open) until just before
  // the rename: the window left for a save is between the two calls. A save
  // by someone else since the read stays, and the next run compacts it.
  HANDLE guard = INVALID_HANDLE_VALUE;
  if (read_as) {
    guard = CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (guard == INVALID_HANDLE_VALUE) return ReplaceResult::kFailed;
    std::string original;
    const bool same = still_as_read(guard, *read_as, original);
    if (original == content || !same) {
      CloseHandle(guard);
      return original == content ? ReplaceResult::kUnchanged : ReplaceResult::kChanged;
    }
  }
  auto release_guard = [&] {
    if (guard != INVALID_HANDLE_VALUE) CloseHandle(guard);
    guard = INVALID_HANDLE_VALUE;
  };
  if (link_count(target) > 1) {
    release_guard();
    return rewrite_in_place(target, content, write_fn);
  }

  std::wstring temp;
  int fd = create_temp_beside(target, temp);
  if (fd < 0) {
    release_guard();
    return rewrite_in_place(target, content, write_fn);
  }
  bool ok = write_all(fd, content, write_fn) && flush_to_disk(fd);
  ok = ::_close(fd) == 0 && ok;
  // The hidden and system flags belong to the file, not to its content.
  DWORD kept = attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                             FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
  if (ok && kept) SetFileAttributesW(temp.c_str(), kept);
  if (ok) copy_access(target, temp);
  release_guard();
  if (ok && MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return ReplaceResult::kReplaced;
  SetFileAttributesW(temp.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileW(temp.c_str());
  return ReplaceResult::kFailed;
}

}  // namespace platform

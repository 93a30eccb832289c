// The state file's rewrite on DOS. A rename cannot replace a file there, so
// the switch takes several steps, each leaving a set of names from which the
// next start-up finds a complete content:
//   NAME.$$$  written and committed to disk (incomplete until renamed)
//   NAME.NEW  the temporary file renamed: complete
//   NAME.OLD  the old file renamed out of the way
//   NAME      NAME.NEW renamed; NAME.OLD deleted.
// Every DOS error is checked; a failure before the last rename leaves NAME
// with its old content.
#include <cstdint>
#include <cstring>

#include "platform/dos/dos_files.h"
#include "platform/dos/dos_services.h"
#include "platform/file_replace.h"

namespace platform {

namespace {

constexpr uint16_t kAttrReadOnly = 0x01, kAttrDirectory = 0x10, kAttrVolume = 0x08;
constexpr uint16_t kFileNotFound = 2, kPathNotFound = 3;

void point_ds_dx(dos::Regs& r, const std::string& s) {
  uint16_t seg, off;
  dos::far_pointer(s.c_str(), seg, off);
  r.ds = seg;
  r.edx = off;
}

// The attributes of a name, or the DOS error.
bool get_attributes(const std::string& path, uint16_t& attributes, uint16_t& error) {
  dos::Regs r;
  r.eax = 0x4300;
  point_ds_dx(r, path);
  dos::Regs out = dos::call(0x21, r);
  attributes = static_cast<uint16_t>(out.ecx);
  error = out.ax();
  return !out.carry();
}

bool set_attributes(const std::string& path, uint16_t attributes) {
  dos::Regs r;
  r.eax = 0x4301;
  r.ecx = attributes;
  point_ds_dx(r, path);
  return !dos::call(0x21, r).carry();
}

bool close_handle(uint16_t handle) {
  dos::Regs r;
  r.eax = 0x3e00;
  r.ebx = handle;
  return !dos::call(0x21, r).carry();
}

// Commit: the file's buffers and its directory entry on the disk. Before DOS
// 3.3 a duplicate handle closed does the same.
bool commit(uint16_t handle) {
  dos::Regs r;
  r.eax = 0x6800;
  r.ebx = handle;
  dos::Regs out = dos::call(0x21, r);
  if (!out.carry()) return true;
  if (out.ax() != 1) return false;  // 1: the function is unknown
  r.eax = 0x4500;
  out = dos::call(0x21, r);
  return !out.carry() && close_handle(out.ax());
}

long dos_write_function(int handle, const void* data, size_t size) {
  size_t written = 0;
  bool ok = dos::dos_write(static_cast<uint16_t>(handle), data, size, written);
  return ok || written > 0 ? static_cast<long>(written) : -1;
}

bool write_all(uint16_t handle, std::string_view content, WriteFunction write_fn) {
  size_t done = 0;
  while (done < content.size()) {
    long n = write_fn(handle, content.data() + done, content.size() - done);
    if (n <= 0) return false;  // a full disk writes less than asked
    done += static_cast<size_t>(n);
  }
  return true;
}

bool has_extension(const std::string& name, size_t from, const char* ext) {
  size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot < from) return false;
  std::string e = name.substr(dot + 1);
  for (char& c : e)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return e == ext;
}

// The canonical full name DOS gives a path (INT 21h 60h): the same for
// every spelling of one file. Empty when DOS cannot tell.
std::string true_name(const std::string& path) {
  char name[128] = {};
  dos::Regs r;
  r.eax = 0x6000;
  uint16_t seg, off;
  dos::far_pointer(path.c_str(), seg, off);
  r.ds = seg;
  r.esi = off;
  dos::far_pointer(name, seg, off);
  r.es = seg;
  r.edi = off;
  if (dos::call(0x21, r).carry()) return {};
  name[127] = 0;
  return name;
}

// Which file a name names: the drive and a digest of its canonical name
// (DOS has no file numbers to ask for); known false when DOS cannot tell.
FileIdentity name_identity(const std::string& path) {
  FileIdentity id;
  std::string canonical = true_name(path);
  if (canonical.empty() || !dos_file_exists(path)) return id;
  ContentDigest name_digest;
  name_digest.add(canonical);
  id.known = true;
  id.device = static_cast<unsigned char>(canonical[0]);
  id.index = name_digest.value();
  return id;
}

// A file's identity from its name, with its size and the digest of its
// bytes, read through a handle of its own. same, if wanted: whether the
// bytes are content's, told a chunk at a time, as the file may be larger
// than the memory below 640 KiB could hold beside the rest.
FileIdentity identify_by_name(const std::string& path, std::string_view content = {}, bool* same = nullptr) {
  FileIdentity id = name_identity(path);
  if (!id.known) return id;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return {};
  ContentDigest digest;
  char chunk[4096];
  size_t n;
  uint64_t size = 0;
  bool equal = true;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
    digest.add(std::string_view(chunk, n));
    equal = equal && size + n <= content.size() && std::memcmp(content.data() + size, chunk, n) == 0;
    size += n;
  }
  const bool ok = !std::ferror(f);
  std::fclose(f);
  if (!ok) return {};
  if (same) *same = equal && size == content.size();
  id.size = size;
  id.digest = digest.value();
  return id;
}

}  // namespace

FileIdentity identify_open_file(std::FILE* file) {
  const char* path = dos::opened_path(file);
  return path ? identify_by_name(path) : FileIdentity{};
}

FileIdentity which_open_file(std::FILE* file) {
  const char* path = dos::opened_path(file);
  return path ? name_identity(path) : FileIdentity{};
}

bool same_file(const std::string& a, const std::string& b) {
  if (!dos_file_exists(a) || !dos_file_exists(b)) return false;
  std::string ta = true_name(a), tb = true_name(b);
  return !ta.empty() && ta == tb;
}

bool dos_file_exists(const std::string& path) {
  uint16_t attributes, error;
  return get_attributes(path, attributes, error) && !(attributes & (kAttrDirectory | kAttrVolume));
}

bool dos_rename(const std::string& from, const std::string& to) {
  dos::Regs r;
  r.eax = 0x5600;
  point_ds_dx(r, from);
  uint16_t seg, off;
  dos::far_pointer(to.c_str(), seg, off);
  r.es = seg;
  r.edi = off;
  return !dos::call(0x21, r).carry();
}

bool dos_delete(const std::string& path) {
  dos::Regs r;
  r.eax = 0x4100;
  point_ds_dx(r, path);
  return !dos::call(0x21, r).carry();
}

bool state_file_names(const std::string& path, StateFileNames& names) {
  size_t name_from = path.find_last_of("\\/:");
  name_from = name_from == std::string::npos ? 0 : name_from + 1;
  for (const char* ext : {"$$$", "NEW", "OLD"})
    if (has_extension(path, name_from, ext)) return false;
  size_t dot = path.rfind('.');
  std::string stem = dot != std::string::npos && dot >= name_from ? path.substr(0, dot) : path;
  names.temporary = stem + ".$$$";
  names.fresh = stem + ".NEW";
  names.old = stem + ".OLD";
  return true;
}

// DOS has neither symbolic links nor other users.
bool through_planted_link(const std::string&) { return false; }

ReplaceResult replace_file_contents(const std::string& path, std::string_view content, WriteFunction write_fn,
                                    const FileIdentity* read_as) {
  if (!write_fn) write_fn = dos_write_function;
  uint16_t attributes, error;
  if (!get_attributes(path, attributes, error))
    return error == kFileNotFound || error == kPathNotFound ? ReplaceResult::kMissing : ReplaceResult::kFailed;
  if (attributes & (kAttrDirectory | kAttrVolume | kAttrReadOnly)) return ReplaceResult::kFailed;
  StateFileNames names;
  if (!state_file_names(path, names)) return ReplaceResult::kFailed;
  if (read_as) {
    // A save by someone else since the read stays as it is.
    bool same = false;
    FileIdentity now = identify_by_name(path, content, &same);
    if (now.known && same) return ReplaceResult::kUnchanged;
    if (!read_as->known || !now.known || now.device != read_as->device || now.index != read_as->index ||
        now.size != read_as->size || now.digest != read_as->digest)
      return ReplaceResult::kChanged;
  }

  // 1. The temporary file, written and committed.
  dos::Regs r;
  r.eax = 0x3c00;
  r.ecx = 0;
  point_ds_dx(r, names.temporary);
  dos::Regs out = dos::call(0x21, r);
  if (out.carry()) return ReplaceResult::kFailed;
  uint16_t handle = out.ax();
  bool ok = write_all(handle, content, write_fn) && commit(handle);
  ok = close_handle(handle) && ok;
  if (!ok) {
    dos_delete(names.temporary);
    return ReplaceResult::kFailed;
  }
  // 2. Complete: NAME.NEW (one left by an earlier failure goes first).
  dos_delete(names.fresh);
  if (!dos_rename(names.temporary, names.fresh)) {
    dos_delete(names.temporary);
    return ReplaceResult::kFailed;
  }
  // 3. The old content out of the way.
  dos_delete(names.old);
  if (!dos_rename(path, names.old)) {
    dos_delete(names.fresh);
    return ReplaceResult::kFailed;
  }
  // 4. The new content under the name.
  if (!dos_rename(names.fresh, path)) {
    if (!dos_rename(names.old, path)) return ReplaceResult::kFailed;  // the next start takes NAME.NEW
    dos_delete(names.fresh);
    return ReplaceResult::kFailed;
  }
  // The hidden, system and archive flags belong to the file, not to its content.
  if (attributes & 0x26) set_attributes(path, attributes & 0x26);
  // 5. The old content is no longer needed.
  dos_delete(names.old);
  return ReplaceResult::kReplaced;
}

void recover_state_file(const std::string& path) {
  StateFileNames names;
  if (!state_file_names(path, names)) return;
  dos_delete(names.temporary);
  if (dos_file_exists(path)) return;
  if (dos_file_exists(names.fresh)) {
    if (dos_rename(names.fresh, path)) dos_delete(names.old);
  } else if (dos_file_exists(names.old)) {
    dos_rename(names.old, path);
  }
}

std::string menu_file_name(const std::string& path) {
  if (path.empty() || dos_file_exists(path)) return path;
  size_t name_from = path.find_last_of("\\/:");
  name_from = name_from == std::string::npos ? 0 : name_from + 1;
  if (path.find('.', name_from) != std::string::npos) return path;
  std::string with_bat = path + ".BAT";
  return dos_file_exists(with_bat) ? with_bat : path;
}

}  // namespace platform

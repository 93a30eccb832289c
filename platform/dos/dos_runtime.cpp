// The part of the C and C++ libraries the programs use, on DOS calls: the
// heap in the memory block DOS gave, files through handles, the environment,
// the command line, formatted numbers, and the way out for what would throw.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <new>
#include <string>

#include "platform/dos/dos_heap.h"
#include "platform/dos/dos_services.h"

extern "C" {
// Only the addresses of these symbols matter, because the linker sets them: the heap begins at
// __heap_start, and the two array bounds frame the constructors that dos_main runs.
extern char __heap_start[];
extern void (*__init_array_start[])();
extern void (*__init_array_end[])();
extern uint32_t image_base;
}

// "メモリが足りません。"
static constexpr char kOutOfMemory[] =
    "\x83\x81\x83\x82\x83\x8a\x82\xaa\x91\xab\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81\x42";
// "内部エラーで終了しました："
static constexpr char kInternalError[] =
    "\x93\xe0\x95\x94\x83\x47\x83\x89\x81\x5b\x82\xc5\x8f\x49\x97\xb9\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x46";

// ---------------------------------------------------------------- memory
extern "C" {

void* malloc(size_t size) { return dos_heap::allocate(size); }
void free(void* p) { dos_heap::release(p); }
void* realloc(void* p, size_t size) { return dos_heap::reallocate(p, size); }
void* calloc(size_t n, size_t size) {
  // The product is checked before it is formed. In 32 bits, 0x20000 items of 0x10000 bytes would
  // wrap to 0 and give back a tiny block as if it were large enough.
  if (size && n > SIZE_MAX / size) return nullptr;
  void* p = malloc(n * size);
  if (p) memset(p, 0, n * size);
  return p;
}

void abort() { dos::fatal(kInternalError); }

// Both registrations report success but keep nothing, so no handler or static destructor runs at
// the end. What must be undone on the way out goes through dos::on_exit instead.
int atexit(void (*)()) { return 0; }
int __cxa_atexit(void (*)(void*), void*, void*) { return 0; }
void* __dso_handle = nullptr;
void __cxa_pure_virtual() { dos::fatal(kInternalError); }

}  // extern "C"

// ---------------------------------------------------------------- heap
namespace dos_heap {

namespace {

// Every block starts with its size (header included, a multiple of 16) and
// whether it is in use. Small blocks lie end to end from the heap's start up
// to top, large ones (file buffers, the state file's store) from the end of
// the memory block down to high: a small block allocated while a large one
// lives never sits above it, so that freeing the large one gives the top back
// and a child program gets what lies between the two.
struct Block {
  // The size is also the distance to the next block, so one wrong size breaks the walk over all
  // later blocks. The padding brings the header to 16 bytes, which gives the caller's bytes the
  // same 16-byte alignment as the block.
  uint32_t size;
  uint32_t used;
  uint32_t pad[2];
};
constexpr uint32_t kHeader = sizeof(Block);
constexpr uint32_t kLarge = 8192;

char* g_start = nullptr;
char* g_top = nullptr;    // the end of the last small block
char* g_high = nullptr;   // the start of the first large block
char* g_limit = nullptr;  // the end of the memory block DOS gave

void init() {
  if (g_start) return;
  g_start = g_top = __heap_start;
  g_high = g_limit = reinterpret_cast<char*>(dos::memory_block_end());
}

Block* at(char* p) { return reinterpret_cast<Block*>(p); }

// Neighbouring free blocks become one, so that a freed run can be reused
// whole; end: the end of b's region.
void merge_from(Block* b, char* end) {
  char* next = reinterpret_cast<char*>(b) + b->size;
  while (next < end && !at(next)->used) {
    b->size += at(next)->size;
    next = reinterpret_cast<char*>(b) + b->size;
  }
}

// Adds the header and rounds up to 16: 20 bytes need 20 + 16 + 15 = 51, cut down to 48. A size of
// 0 still takes a block of 16, the header alone.
uint32_t block_size(size_t size) { return static_cast<uint32_t>((size + kHeader + 15) & ~size_t{15}); }

// The first free block of [from, end) that holds need bytes, split when the
// rest is worth a block; null when none does.
char* first_fit(char* from, char* end, uint32_t need) {
  for (char* p = from; p < end; p += at(p)->size) {
    Block* b = at(p);
    if (b->used) continue;
    merge_from(b, end);
    if (b->size < need) continue;
    if (b->size - need >= 64) {
      Block* rest = at(p + need);
      rest->size = b->size - need;
      rest->used = 0;
      b->size = need;
    }
    b->used = 1;
    return p;
  }
  return nullptr;
}

// A free run at the start of the large blocks is no longer in use, nor a
// free block that ends the small ones (free blocks before it stay until the
// walk of top() or a first fit joins them).
void trim(char* freed) {
  if (freed && freed < g_top && freed + at(freed)->size == g_top) g_top = freed;
  while (g_high < g_limit && !at(g_high)->used) {
    merge_from(at(g_high), g_limit);
    g_high += at(g_high)->size;
  }
}

void* allocate_small(uint32_t need) {
  if (char* p = first_fit(g_start, g_top, need)) {
    trim(p + need < g_top && !at(p + need)->used ? p + need : nullptr);
    return p + kHeader;
  }
  if (static_cast<size_t>(g_high - g_top) < need) return nullptr;
  Block* b = at(g_top);
  b->size = need;
  b->used = 1;
  g_top += need;
  return reinterpret_cast<char*>(b) + kHeader;
}

void* allocate_large(uint32_t need) {
  if (char* p = first_fit(g_high, g_limit, need)) return p + kHeader;
  if (static_cast<size_t>(g_high - g_top) < need) return allocate_small(need);
  g_high -= need;
  Block* b = at(g_high);
  b->size = need;
  b->used = 1;
  return g_high + kHeader;
}

}  // namespace

void* allocate(size_t size) {
  init();
  if (size > 0x100000) return nullptr;
  uint32_t need = block_size(size);
  return need >= kLarge ? allocate_large(need) : allocate_small(need);
}

void release(void* p) {
  if (!p) return;
  char* b = static_cast<char*>(p) - kHeader;
  at(b)->used = 0;
  merge_from(at(b), b < g_top ? g_top : g_limit);
  trim(b);
}

void* reallocate(void* p, size_t size) {
  if (!p) return allocate(size);
  if (size > 0x100000) return nullptr;
  Block* b = at(static_cast<char*>(p) - kHeader);
  uint32_t need = block_size(size);
  if (need <= b->size) return p;
  char* end = reinterpret_cast<char*>(b) + b->size;
  // The last small block grows where it stands while it stays small.
  if (end == g_top && need < kLarge && static_cast<size_t>(g_high - reinterpret_cast<char*>(b)) >= need) {
    b->size = need;
    g_top = reinterpret_cast<char*>(b) + need;
    return p;
  }
  void* q = allocate(size);
  if (!q) return nullptr;
  memcpy(q, p, b->size - kHeader);
  release(p);
  return q;
}

// The whole walk: a run of free blocks at the end of the small ones is
// given back with them.
char* top() {
  init();
  char* run = nullptr;
  for (char* p = g_start; p < g_top; p += at(p)->size) run = at(p)->used ? nullptr : run ? run : p;
  if (run) g_top = run;
  return g_top;
}

char* high() {
  init();
  return g_high;
}

void set_limit(char* limit) {
  init();
  // Large blocks keep their places: only a heap without them moves its end.
  if (g_high != g_limit) return;
  g_high = g_limit = limit < g_top ? g_top : limit;
}

char* limit() {
  init();
  return g_limit;
}

}  // namespace dos_heap

// ---------------------------------------------------------------- C++
void* operator new(size_t size) {
  // A size of 0 is asked for as 1. Callers of this form need no null check, whereas the nothrow
  // forms return null and leave the failure to the caller, as fopen does.
  void* p = malloc(size ? size : 1);
  if (!p) dos::fatal(kOutOfMemory);
  return p;
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return malloc(size ? size : 1); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return malloc(size ? size : 1); }
void operator delete(void* p) noexcept { free(p); }
void operator delete[](void* p) noexcept { free(p); }
void operator delete(void* p, size_t) noexcept { free(p); }
void operator delete[](void* p, size_t) noexcept { free(p); }

// What libstdc++ would throw ends the run here, with a message: the
// programs never catch any of it.
namespace std {
void __throw_bad_alloc() { dos::fatal(kOutOfMemory); }
void __throw_bad_array_new_length() { dos::fatal(kOutOfMemory); }
void __throw_length_error(const char*) { dos::fatal(kOutOfMemory); }
void __throw_logic_error(const char*) { dos::fatal(kInternalError); }
void __throw_out_of_range(const char*) { dos::fatal(kInternalError); }
void __throw_out_of_range_fmt(const char*, ...) { dos::fatal(kInternalError); }
void __throw_invalid_argument(const char*) { dos::fatal(kInternalError); }
void __throw_bad_function_call() { dos::fatal(kInternalError); }
void __throw_runtime_error(const char*) { dos::fatal(kInternalError); }

namespace chrono {
inline namespace _V2 {
// The BIOS tick count, about 55 ms a step: enough for a give-up deadline.
// The count starts again at midnight: each time it is seen lower than
// before counts a day on, so that a deadline set before midnight still comes.
steady_clock::time_point steady_clock::now() noexcept {
  static uint32_t last = 0;
  static int64_t days = 0;
  uint32_t ticks = dos::peek32(0x46c);
  if (ticks < last) ++days;
  last = ticks;
  return time_point(duration((days * 0x1800b0 + static_cast<int64_t>(ticks)) * 54925439));
}
}  // namespace _V2
}  // namespace chrono

// The one instantiation the library would otherwise bring.
template class basic_string<char>;
}  // namespace std

// ---------------------------------------------------------------- files
namespace {

// One type serves both kinds of file, and each function tells them apart by a handle below 0. Size
// is the end of the data in memory, capacity what is allocated, and the position may lie past the
// size after a seek.
struct DosFile {
  int handle = -1;  // -1: a file in memory (tmpfile)
  std::string path;  // the name it was opened by
  bool eof = false;
  bool error = false;
  char* data = nullptr;  // in memory: the bytes, their count and the position
  size_t size = 0, capacity = 0, position = 0;
};

DosFile standard_file(int handle) {
  DosFile f;
  f.handle = handle;
  return f;
}

// These have no path, so opened_path gives null for them, and they are not on the heap, so fclose
// must not delete them.
DosFile g_stdin = standard_file(0), g_stdout = standard_file(1), g_stderr = standard_file(2);

DosFile* file_of(FILE* f) { return reinterpret_cast<DosFile*>(f); }

// Doubles from 4096 until n fits: 10000 bytes lead to 16384. Only the capacity changes here;
// fwrite moves the size. If the memory cannot be had, the old data stays in place.
bool memory_reserve(DosFile* f, size_t n) {
  if (n <= f->capacity) return true;
  size_t c = f->capacity ? f->capacity : 4096;
  while (c < n) c *= 2;
  char* grown = static_cast<char*>(realloc(f->data, c));
  if (!grown) return false;
  f->data = grown;
  f->capacity = c;
  return true;
}

}  // namespace

extern "C" {

FILE* stdin = reinterpret_cast<FILE*>(&g_stdin);
FILE* stdout = reinterpret_cast<FILE*>(&g_stdout);
FILE* stderr = reinterpret_cast<FILE*>(&g_stderr);

// Each branch only prepares the registers; the one call after them opens or creates the file. "r"
// needs an existing file, "w" creates or empties one. The letters b and t are not looked at.
FILE* fopen(const char* path, const char* mode) {
  bool plus = strchr(mode, '+') != nullptr;
  dos::Regs r;
  uint16_t seg, off;
  dos::far_pointer(path, seg, off);
  r.ds = seg;
  r.edx = off;
  if (mode[0] == 'r') {
    r.eax = plus ? 0x3d02 : 0x3d00;
  } else if (mode[0] == 'w') {
    r.eax = 0x3c00;
    r.ecx = 0;
  } else if (mode[0] == 'a') {
    // Opening tells whether the file exists. If it does not, it is created; if it does, this first
    // handle is closed and the common call below opens it again, so that both cases go on with
    // exactly one handle.
    r.eax = 0x3d02;
    dos::Regs out = dos::call(0x21, r);
    if (out.carry()) {
      r.eax = 0x3c00;
      r.ecx = 0;
    } else {
      r.eax = 0x3e00;
      r.ebx = out.ax();
      dos::call(0x21, r);
      dos::far_pointer(path, seg, off);
      r.ds = seg;
      r.edx = off;
      r.eax = 0x3d02;
    }
  } else {
    return nullptr;
  }
  dos::Regs out = dos::call(0x21, r);
  if (out.carry()) return nullptr;
  DosFile* f = new (std::nothrow) DosFile;
  if (!f) {
    // Without an object to hold it the handle could never be closed, and DOS has few of them, so
    // it goes back at once.
    r = {};
    r.eax = 0x3e00;
    r.ebx = out.ax();
    dos::call(0x21, r);
    return nullptr;
  }
  f->handle = out.ax();
  f->path = path;
  if (mode[0] == 'a') fseek(reinterpret_cast<FILE*>(f), 0, SEEK_END);
  return reinterpret_cast<FILE*>(f);
}

// The default object is already an empty file in memory; its buffer comes with the first write.
FILE* tmpfile() { return reinterpret_cast<FILE*>(new (std::nothrow) DosFile); }

int fclose(FILE* file) {
  DosFile* f = file_of(file);
  int result = 0;
  if (f->handle >= 0) {
    dos::Regs r;
    r.eax = 0x3e00;
    r.ebx = static_cast<uint32_t>(f->handle);
    if (dos::call(0x21, r).carry()) result = EOF;
  }
  free(f->data);
  if (f != &g_stdin && f != &g_stdout && f != &g_stderr) delete f;
  return result;
}

size_t fread(void* to, size_t size, size_t count, FILE* file) {
  DosFile* f = file_of(file);
  size_t want = size * count;
  // Also keeps a size of 0 away from the division at the end.
  if (want == 0) return 0;
  size_t got = 0;
  if (f->handle < 0) {
    // After a seek past the end nothing is left to read; a plain subtraction would wrap to a huge
    // count.
    got = f->position < f->size ? f->size - f->position : 0;
    if (got > want) got = want;
    memcpy(to, f->data + f->position, got);
    f->position += got;
  } else if (!dos::dos_read(static_cast<uint16_t>(f->handle), to, want, got)) {
    f->error = true;
  }
  if (got < want) f->eof = true;
  // Only whole items count, though the position moves by bytes: 10 bytes read as items of 4 return
  // 2.
  return got / size;
}

size_t fwrite(const void* from, size_t size, size_t count, FILE* file) {
  DosFile* f = file_of(file);
  size_t want = size * count;
  if (want == 0) return 0;
  size_t written = 0;
  if (f->handle < 0) {
    if (!memory_reserve(f, f->position + want)) {
      f->error = true;
      return 0;
    }
    memcpy(f->data + f->position, from, want);
    f->position += want;
    // Overwriting inside the file leaves its size alone; only a write that ends past the old end
    // extends it.
    if (f->position > f->size) f->size = f->position;
    written = want;
  } else if (!dos::dos_write(static_cast<uint16_t>(f->handle), from, want, written)) {
    f->error = true;
  }
  return written / size;
}

int fseek(FILE* file, long offset, int whence) {
  DosFile* f = file_of(file);
  if (f->handle < 0) {
    long base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<long>(f->position) : static_cast<long>(f->size);
    if (base + offset < 0) return -1;
    f->position = static_cast<size_t>(base + offset);
    f->eof = false;
    return 0;
  }
  dos::Regs r;
  // SEEK_SET, SEEK_CUR and SEEK_END are 0, 1 and 2, just as DOS numbers its origins. The offset
  // goes in two halves: 0x12345 is 1 in CX and 0x2345 in DX.
  r.eax = 0x4200 | static_cast<uint32_t>(whence & 3);
  r.ebx = static_cast<uint32_t>(f->handle);
  r.ecx = static_cast<uint32_t>(offset) >> 16;
  r.edx = static_cast<uint32_t>(offset) & 0xffff;
  if (dos::call(0x21, r).carry()) return -1;
  f->eof = false;
  return 0;
}

long ftell(FILE* file) {
  DosFile* f = file_of(file);
  if (f->handle < 0) return static_cast<long>(f->position);
  dos::Regs r;
  // A seek by nothing from the current position, which DOS answers with the position in DX:AX.
  r.eax = 0x4201;
  r.ebx = static_cast<uint32_t>(f->handle);
  dos::Regs out = dos::call(0x21, r);
  if (out.carry()) return -1;
  return static_cast<long>((out.edx & 0xffff) << 16 | (out.eax & 0xffff));
}

void rewind(FILE* file) {
  fseek(file, 0, SEEK_SET);
  file_of(file)->error = false;
}

// Nothing is held back for a flush: fwrite passes its bytes on within the call.
int fflush(FILE*) { return 0; }
int feof(FILE* file) { return file_of(file)->eof; }
int ferror(FILE* file) { return file_of(file)->error; }
int fileno(FILE* file) { return file_of(file)->handle; }

int fputs(const char* s, FILE* file) { return fwrite(s, 1, strlen(s), file) == strlen(s) ? 0 : EOF; }

int remove(const char* path) {
  dos::Regs r;
  uint16_t seg, off;
  dos::far_pointer(path, seg, off);
  r.eax = 0x4100;
  r.ds = seg;
  r.edx = off;
  return dos::call(0x21, r).carry() ? -1 : 0;
}

// ---------------------------------------------------------------- numbers
// %d %i %u %x %X %s %c %% with the flags 0 and -, a width and the length
// modifiers l and z.
int vsnprintf(char* out, size_t size, const char* format, va_list args) {
  size_t n = 0;
  // Counts every character but stores only those that leave room for the final 0. With a size of
  // 4, "hello" is stored as "hel" and 5 is returned, so the caller can tell that it was cut. A
  // size of 0 writes nothing.
  auto put = [&](char c) {
    if (n + 1 < size) out[n] = c;
    ++n;
  };
  for (const char* p = format; *p; ++p) {
    if (*p != '%') {
      put(*p);
      continue;
    }
    ++p;
    bool zero = false, left = false;
    for (;; ++p) {
      if (*p == '0') zero = true;
      else if (*p == '-') left = true;
      else break;
    }
    int width = 0;
    while (*p >= '0' && *p <= '9') width = width * 10 + (*p++ - '0');
    while (*p == 'l' || *p == 'z' || *p == 'h') ++p;
    char digits[24];
    int len = 0;
    bool negative = false;
    const char* text = digits;
    switch (*p) {
      case 'd':
      case 'i':
      case 'u':
      case 'x':
      case 'X': {
        unsigned long v;
        if (*p == 'd' || *p == 'i') {
          // int, long and size_t are all 32 bits wide here, which is why the length modifiers
          // could be skipped and one type reads them all.
          long s = va_arg(args, long);
          negative = s < 0;
          // Negated as an unsigned number, because the lowest long has no positive counterpart.
          v = negative ? 0ul - static_cast<unsigned long>(s) : static_cast<unsigned long>(s);
        } else {
          v = va_arg(args, unsigned long);
        }
        unsigned base = (*p == 'x' || *p == 'X') ? 16 : 10;
        const char* hex = *p == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
        char rev[24];
        int r = 0;
        // The digits come out lowest first and are turned round below. The loop runs at least
        // once, so that 0 prints as "0".
        do {
          rev[r++] = hex[v % base];
          v /= base;
        } while (v);
        if (negative) digits[len++] = '-';
        // Zeros go between sign and digits: %05d of -42 has two digits and a sign, so two zeros
        // make "-0042".
        int pad = width - r - len;
        if (zero && !left)
          for (; pad > 0; --pad) digits[len++] = '0';
        while (r) digits[len++] = rev[--r];
        break;
      }
      case 's':
        text = va_arg(args, const char*);
        if (!text) text = "(null)";
        len = static_cast<int>(strlen(text));
        break;
      case 'c':
        digits[0] = static_cast<char>(va_arg(args, int));
        len = 1;
        break;
      case '%':
        digits[0] = '%';
        len = 1;
        break;
      default:
        // A format that ends after the % steps back, so that the loop's own step lands on the
        // final 0 and not past it. Any other unknown letter is dropped without taking an argument.
        if (!*p) --p;
        continue;
    }
    // Zeros already count in len, so only spaces are left to add. They go before the text, or
    // after it with the - flag, since the first loop otherwise uses them up.
    int pad = width > len ? width - len : 0;
    if (!left)
      for (; pad > 0; --pad) put(' ');
    for (int i = 0; i < len; ++i) put(text[i]);
    for (; pad > 0; --pad) put(' ');
  }
  if (size) out[n < size ? n : size - 1] = 0;
  return static_cast<int>(n);
}

int snprintf(char* out, size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = vsnprintf(out, size, format, args);
  va_end(args);
  return n;
}

// ---------------------------------------------------------------- environment
// The environment block's strings, copied once into the heap.
char* getenv(const char* name) {
  // The result points into this copy, so it stays valid for the whole run. If the copy cannot be
  // allocated, the next call tries again.
  static char* block = nullptr;
  if (!block) {
    // The program segment prefix holds the environment's segment at 2Ch; a segment times 16 is its
    // linear address.
    uint16_t env = dos::peek16((uint32_t{dos::psp_segment()} << 4) + 0x2c);
    uint32_t at = uint32_t{env} << 4;
    size_t length = 0;
    while (length < 32768 && !(dos::peek8(at + length) == 0 && dos::peek8(at + length + 1) == 0)) ++length;
    block = static_cast<char*>(malloc(length + 2));
    if (!block) return nullptr;
    dos::read_linear(block, at, length + 2);
    // Two zeros end the list, and they are set here in case the search stopped at its bound
    // without finding them.
    block[length] = block[length + 1] = 0;
  }
  size_t n = strlen(name);
  for (char* e = block; *e; e += strlen(e) + 1) {
    // The = must follow at once, or PATH would also match PATHEXT. Upper and lower case differ.
    if (strncmp(e, name, n) == 0 && e[n] == '=') return e + n + 1;
  }
  return nullptr;
}

}  // extern "C"

// The pointer belongs to the open file and ends with fclose. Files in memory and the standard
// streams give null.
const char* dos::opened_path(FILE* file) {
  DosFile* f = file_of(file);
  return f->handle >= 0 && !f->path.empty() ? f->path.c_str() : nullptr;
}

// ---------------------------------------------------------------- start
int main(int argc, char** argv);

namespace {

// The program's path from behind the environment (DOS 3 and later), and the
// words of the command tail; a pair of double quotes keeps spaces in one word.
int split_command_line(char** argv, int max_args, char* storage) {
  int argc = 0;
  uint16_t env = dos::peek16((uint32_t{dos::psp_segment()} << 4) + 0x2c);
  uint32_t at = uint32_t{env} << 4;
  size_t i = 0;
  while (i < 32768 && !(dos::peek8(at + i) == 0 && dos::peek8(at + i + 1) == 0)) ++i;
  char* s = storage;
  argv[argc++] = s;
  // After the two zeros come a count word and then the path. With "A=1" and "B=2" the zeros are at
  // 7 and 8, the count at 9 and the path at 11.
  if (i < 32768 && dos::peek16(at + i + 2) >= 1) {
    uint32_t path = at + i + 4;
    for (size_t k = 0; k < 127; ++k) {
      char c = static_cast<char>(dos::peek8(path + k));
      if (!c) break;
      *s++ = c;
    }
  }
  *s++ = 0;
  uint32_t psp = uint32_t{dos::psp_segment()} << 4;
  // The tail's length stands at 80h of the prefix and its text from 81h.
  uint8_t length = dos::peek8(psp + 0x80);
  char tail[128];
  dos::read_linear(tail, psp + 0x81, 127);
  if (length > 126) length = 126;
  tail[length] = 0;
  char* p = tail;
  // One place in argv stays free for the null pointer that ends it.
  while (*p && *p != '\r' && argc < max_args - 1) {
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p || *p == '\r') break;
    argv[argc++] = s;
    bool quoted = false;
    while (*p && *p != '\r' && (quoted || (*p != ' ' && *p != '\t'))) {
      // Quotes are dropped and only switch whether blanks end the word: a"b c"d is the single word
      // ab cd, and "" alone gives an empty word.
      if (*p == '"') quoted = !quoted;
      else *s++ = *p;
      ++p;
    }
    *s++ = 0;
  }
  argv[argc] = nullptr;
  return argc;
}

}  // namespace

extern "C" [[noreturn]] void dos_main() {
  // Static objects need their constructors before main uses them; nothing else in this start runs
  // them.
  for (auto* f = __init_array_start; f != __init_array_end; ++f) (*f)();
  // Room for the path of up to 127 characters with its 0, and for the words of the tail with
  // theirs.
  static char storage[128 + 256];
  static char* argv[66];
  int argc = split_command_line(argv, 66, storage);
  dos::exit(main(argc, argv));
}

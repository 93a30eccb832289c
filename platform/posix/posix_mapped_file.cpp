#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

#include "platform/mapped_file.h"

namespace platform {

namespace {

size_t page_size() {
  static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return page;
}

// A file shortened by another process while it is mapped makes a read past
// its new end fault with SIGBUS, between two size checks as well. The fault
// handler gives such a page zeros and marks the mapping, and the reader is
// told at its next check: it then reads on with read(), which sees the end.
struct Watched {
  std::atomic<bool> taken{false};
  std::atomic<const char*> begin{nullptr};  // set last: the handler then finds its size
  std::atomic<size_t> size{0};
  std::atomic<bool> shortened{false};
};
Watched g_watched[8];  // files mapped at once; a ninth is read instead
struct sigaction g_before_bus;
size_t g_page;

void on_bus(int sig, siginfo_t* info, void* context) {
  const char* at = static_cast<const char*>(info->si_addr);
  for (Watched& w : g_watched) {
    const char* begin = w.begin.load();
    if (!begin || at < begin || at >= begin + w.size.load()) continue;
    uintptr_t page = reinterpret_cast<uintptr_t>(at) & ~static_cast<uintptr_t>(g_page - 1);
    if (mmap(reinterpret_cast<void*>(page), g_page, PROT_READ, MAP_FIXED | MAP_PRIVATE | MAP_ANONYMOUS, -1, 0) !=
        MAP_FAILED) {
      w.shortened = true;
      return;  // the read is made again, and finds zeros
    }
  }
  // Not a mapped file's: whatever was there before decides.
  if (g_before_bus.sa_flags & SA_SIGINFO) {
    if (g_before_bus.sa_sigaction) return g_before_bus.sa_sigaction(sig, info, context);
  } else if (g_before_bus.sa_handler != SIG_DFL && g_before_bus.sa_handler != SIG_IGN) {
    return g_before_bus.sa_handler(sig);
  }
  signal(SIGBUS, SIG_DFL);  // the fault comes again and ends the process as it would have
}

Watched* watch(const char* data, size_t size) {
  static const bool installed = [] {
    g_page = page_size();
    struct sigaction sa = {};
    sa.sa_sigaction = on_bus;
    sa.sa_flags = SA_SIGINFO;
    sigemptyset(&sa.sa_mask);
    return sigaction(SIGBUS, &sa, &g_before_bus) == 0;
  }();
  if (!installed) return nullptr;
  // Claimed before it is filled in: the size and the mark of a mapping in
  // use are never touched.
  for (Watched& w : g_watched) {
    if (w.taken.exchange(true)) continue;
    w.size = size;
    w.shortened = false;
    w.begin = data;
    return &w;
  }
  return nullptr;
}

class PosixMappedFile final : public MappedFile {
 public:
  PosixMappedFile(int fd, const char* data, size_t size, Watched* watched)
      : fd_(fd), data_(data), size_(size), watched_(watched) {}
  ~PosixMappedFile() override {
    watched_->begin = nullptr;
    watched_->taken = false;
    munmap(const_cast<char*>(data_), size_);
    close(fd_);
  }

  const char* data() const override { return data_; }
  size_t size() const override { return size_; }

  bool prepare(size_t, size_t) override {
    // Truncated, the pages past the new end fault with SIGBUS; grown, the
    // mapping misses the new bytes. Either way the caller reads instead.
    struct stat st;
    return !watched_->shortened && fstat(fd_, &st) == 0 && static_cast<size_t>(st.st_size) == size_;
  }

  bool lost_pages() const override { return watched_->shortened; }

  void release(size_t from, size_t to) override {
    const size_t page = page_size();
    from = (from + page - 1) / page * page;  // only pages wholly inside
    to = to / page * page;
    if (from < to) madvise(const_cast<char*>(data_) + from, to - from, MADV_DONTNEED);
  }

 private:
  int fd_;
  const char* data_;
  size_t size_;
  Watched* watched_;
};

}  // namespace

std::unique_ptr<MappedFile> map_file(std::FILE* file) {
  int fd = fileno(file);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) return nullptr;
  // Bytes the stream has already taken would be read twice.
  if (std::ftell(file) != 0) return nullptr;
  const size_t size = static_cast<size_t>(st.st_size);
  void* data = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (data == MAP_FAILED) return nullptr;
  // A descriptor of its own: the size checks stay valid however long the
  // caller keeps the stream.
  int own = dup(fd);
  Watched* watched = own < 0 ? nullptr : watch(static_cast<const char*>(data), size);
  if (!watched) {
    if (own >= 0) close(own);
    munmap(data, size);
    return nullptr;
  }
  return std::make_unique<PosixMappedFile>(own, static_cast<const char*>(data), size, watched);
}

int64_t regular_file_size(std::FILE* file) {
  struct stat st;
  int fd = fileno(file);
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<int64_t>(st.st_size);
}

}  // namespace platform

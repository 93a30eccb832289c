// The mapped file in windows, scanned by the reader and a helper thread, the
// places handed to the reader in file order.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/helper_thread.h"
#include "textscan/line_scan.h"
#include "platform/mapped_file.h"

namespace textscan {

// The places of one window of the mapped file, from one scan of it.
struct WindowPlaces {
  size_t index = SIZE_MAX;   // which window; SIZE_MAX before any scan
  bool ok = false;           // the file still had its size: the window may be read
  size_t origin = 0;         // places count from here
  std::vector<uint32_t> places;
  size_t next = 0;           // first place not yet passed by the reader
};

// The mapped path: the file in windows, each checked, scanned once and given
// back once the reader has passed it. The reader and a helper thread claim
// windows in file order and scan each into its slot; the reader takes the
// places slot by slot, so they arrive in file order whichever thread found
// them. While the helper finishes the window the reader needs, the reader
// scans the next one; a helper that gets no processor for a while costs one
// window scanned twice, never a wait.
struct MappedScan {
  static constexpr size_t kSlots = 4;  // windows scanned ahead of the reader, at most

  // One window's places, written by the thread that claimed it.
  struct Slot {
    std::atomic<size_t> done{SIZE_MAX};  // the window whose places are here
    std::atomic<bool> busy{false};       // held by the thread that writes it
    WindowPlaces places;
  };

  std::unique_ptr<platform::MappedFile> file;
  std::unique_ptr<platform::HelperThread> helper;  // null: one thread scans every window
  size_t window = 0;
  size_t windows = 0;
  WindowPlaces mine;                     // the window the reader is in
  Slot slots[kSlots];
  std::atomic<size_t> next_claim{0};     // windows before this are claimed, or passed by
  std::atomic<size_t> reader_window{0};  // the reader will not need one before this
  std::atomic<bool> stop{false};
  std::atomic<bool> helper_returned{true};
  bool helper_busy = false;              // its task was handed over and not waited for
  size_t released = 0;                   // memory before this offset was given back

  void stop_helper() {
    if (!helper_busy) return;
    stop = true;
    helper->wait();
    helper_busy = false;
  }
  ~MappedScan() { stop_helper(); }
};

// The scanned places of window index: from its slot, or scanned here.
WindowPlaces& places_of(MappedScan& m, BlockScan kernel, const WantedStarts& wanted, size_t index);

}  // namespace textscan

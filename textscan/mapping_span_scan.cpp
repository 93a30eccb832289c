#include "textscan/mapping_span_scan.h"

#include <algorithm>
#include <chrono>

namespace textscan {

namespace {

// Blocks before a window that a scan reads to know where lines start.
size_t lead_in(const WantedStarts& wanted) {
  size_t piece = wanted.buffer_size - 1;
  return ((piece + 2 * kScanBlock) / kScanBlock + 1) * kScanBlock;
}

void scan_window(MappedScan& m, BlockScan kernel, const WantedStarts& wanted, WindowPlaces& w, size_t index) {
  const char* data = m.file->data();
  const size_t size = m.file->size();
  const size_t start = index * m.window;
  const size_t stop = std::min(size, start + m.window);
  const size_t lead = lead_in(wanted);
  const size_t from = start > lead ? start - lead : 0;
  w.index = index;
  w.next = 0;
  w.origin = from;
  w.places.clear();
  w.ok = m.file->prepare(from, stop);
  if (!w.ok) return;
  bool line_start = from == 0 || data[from - 1] == '\n';
  scan_line_starts(kernel, wanted, data, from, stop, line_start, start, from, w.places, SIZE_MAX);
}

// Claims the next window within the slots' reach and scans it into its slot;
// false when there is none to claim.
bool claim_and_scan(MappedScan& m, BlockScan kernel, const WantedStarts& wanted) {
  size_t claim = m.next_claim;
  if (claim >= m.windows || claim >= m.reader_window + MappedScan::kSlots) return false;
  // The slot is held before the window is claimed: a thread kept off the
  // processor may still be writing it for a window passed by.
  MappedScan::Slot& slot = m.slots[claim % MappedScan::kSlots];
  if (slot.busy.exchange(true, std::memory_order_acq_rel)) return false;
  if (!m.next_claim.compare_exchange_strong(claim, claim + 1)) {
    slot.busy.store(false, std::memory_order_release);
    return true;  // taken meanwhile: try again
  }
  slot.done = SIZE_MAX;
  scan_window(m, kernel, wanted, slot.places, claim);
  slot.done.store(claim, std::memory_order_release);
  slot.busy.store(false, std::memory_order_release);
  return true;
}

// The helper's task: claim and scan until the end, or as far ahead as the
// slots reach; the reader wakes it again as it moves on.
void run_ahead(MappedScan& m, BlockScan kernel, const WantedStarts& wanted) {
  while (!m.stop && claim_and_scan(m, kernel, wanted)) {
  }
  m.helper_returned = true;
}

void wake_helper(MappedScan& m, BlockScan kernel, const WantedStarts& wanted) {
  if (!m.helper) return;
  if (m.helper_busy && m.helper_returned) {
    m.helper->wait();
    m.helper_busy = false;
  }
  if (m.helper_busy || m.next_claim >= m.windows) return;
  m.helper_returned = false;
  m.helper_busy = true;
  m.helper->start([&m, kernel, &wanted] { run_ahead(m, kernel, wanted); });
}

}  // namespace

WindowPlaces& places_of(MappedScan& m, BlockScan kernel, const WantedStarts& wanted, size_t index) {
  if (m.mine.index == index) return m.mine;
  // The windows before index are passed by; an unclaimed index is this thread's.
  size_t claim = m.next_claim;
  while (claim <= index && !m.next_claim.compare_exchange_weak(claim, index + 1)) {
  }
  bool here = claim <= index;
  MappedScan::Slot& slot = m.slots[index % MappedScan::kSlots];
  if (!here) {
    m.reader_window.store(index, std::memory_order_release);
    // Claimed: while it is being scanned, scan the next ones; a scan that
    // does not end within a few windows' time is the helper off the processor.
    auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(2);
    while (slot.done.load(std::memory_order_acquire) != index) {
      if (!claim_and_scan(m, kernel, wanted) && std::chrono::steady_clock::now() > give_up) {
        here = true;
        break;
      }
    }
  }
  if (here) {
    // The helper starts on the next window while this one is scanned.
    m.reader_window.store(index, std::memory_order_release);
    wake_helper(m, kernel, wanted);
    scan_window(m, kernel, wanted, m.mine, index);
  } else {
    std::swap(m.mine, slot.places);
    // Checked again here: the file may have shrunk since the helper looked.
    m.mine.ok = m.mine.ok && m.file->prepare(index * m.window, (index + 1) * m.window);
  }
  m.reader_window.store(index, std::memory_order_release);
  wake_helper(m, kernel, wanted);
  return m.mine;
}

}  // namespace textscan

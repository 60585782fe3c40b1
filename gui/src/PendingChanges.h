// PendingChanges: the registry entities whose records changed since the GUI
// last looked. Watcher calls on middleware threads mark a Guid with what
// happened to it (one hash look-up under a lock, nothing posted to the GUI);
// the main frame's drain timer takes the marks on the GUI thread, a bounded
// slice at a time, oldest first. Marks of one Guid merge into one entry that
// keeps the place of its first mark.
#pragma once

#include "Guid.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <utility>
#include <unordered_map>
#include <vector>

class PendingChanges {
public:
  enum Kind : uint8_t {
    kDiscovered = 1u << 0,
    kQosChanged = 1u << 1,
    kStatistics = 1u << 2,
    kDisposed = 1u << 3,
  };
  struct Change {
    Guid guid;
    uint8_t kinds;
  };

  // Any thread.
  void Mark(const Guid& guid, uint8_t kinds);
  // Moves at most `max` entries, oldest first, into `out` (cleared first);
  // true when entries are left.
  bool Take(size_t max, std::vector<Change>& out);
  // The drain of a page: takes `slice` entries at a time into `buffer` and
  // hands each to `apply`, then calls `afterSlice` (work a slice leaves,
  // paid for before the clock is looked at), until none is left or
  // `deadline` has passed; true when entries are left. GUI thread.
  template <class Apply, class AfterSlice>
  bool ApplyUntil(std::chrono::steady_clock::time_point deadline, size_t slice, std::vector<Change>& buffer,
                  Apply&& apply, AfterSlice&& afterSlice) {
    bool more = true;
    while (more) {
      more = Take(slice, buffer);
      for (const Change& change : buffer) apply(change);
      afterSlice();
      if (std::chrono::steady_clock::now() >= deadline) break;
    }
    return more;
  }
  template <class Apply>
  bool ApplyUntil(std::chrono::steady_clock::time_point deadline, size_t slice, std::vector<Change>& buffer,
                  Apply&& apply) {
    return ApplyUntil(deadline, slice, buffer, std::forward<Apply>(apply), [] {});
  }
  bool Empty() const;
  size_t Size() const;
  void Clear();

private:
  mutable std::mutex m_lock;
  // References into a deque stay valid under push_back and pop_front.
  std::deque<Change> m_order;
  std::unordered_map<Guid, Change*> m_index;
};

// MonitoringSamplePool: monitoring records whose loan was returned, kept for
// the next samples the event thread converts, so that a record costs no heap
// block of its own in steady state. Shared by a participant's event thread
// (which takes spares in batches) and its six monitoring readers (whose
// loans give their records back); bounded, the surplus is freed.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "MonitoringSample.h"

namespace vaduzedi {

class MonitoringSamplePool {
 public:
  explicit MonitoringSamplePool(size_t capacity) : m_capacity(capacity) {}

  // Moves kept records into `spares` until it holds `want` (one lock).
  void Refill(std::vector<std::unique_ptr<MonitoringSample>>& spares, size_t want);
  // Keeps the records (up to the capacity; the rest are freed) and empties
  // `samples`.
  void Give(std::vector<std::unique_ptr<MonitoringSample>>& samples);
  size_t Kept() const;

 private:
  const size_t m_capacity;
  mutable std::mutex m_mutex;
  std::vector<std::unique_ptr<MonitoringSample>> m_kept;
};

}  // namespace vaduzedi

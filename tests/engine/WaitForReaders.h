// The test writer processes wait for their readers before they write.
#pragma once

#include <dds/dds.h>

#include <chrono>
#include <cstdint>
#include <thread>

// Waits until the writer has at least one reader and no new one came for
// half a second (the readers of other processes are discovered one by one);
// false after 20 s, or when the status cannot be read.
inline bool WaitForReaders(dds_entity_t writer) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  uint32_t matched = 0;
  auto stable = std::chrono::steady_clock::now();
  for (;;) {
    dds_publication_matched_status_t m{};
    const auto now = std::chrono::steady_clock::now();
    if (dds_get_publication_matched_status(writer, &m) != 0) return false;
    if (m.current_count != matched) {
      matched = m.current_count;
      stable = now;
    }
    if (matched > 0 && now - stable > std::chrono::milliseconds(500)) return true;
    if (now > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

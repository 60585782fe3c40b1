// The marks that watcher calls leave for the GUI's drain.
#include "PendingChanges.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

namespace {

Guid G(uint8_t n, uint32_t entityId = 0) {
  Guid g;
  g.prefix[11] = n;
  g.entityId = entityId;
  return g;
}

TEST(PendingChanges, MarksOfOneGuidMergeAndKeepTheirFirstPlace) {
  PendingChanges pending;
  pending.Mark(G(1), PendingChanges::kDiscovered);
  pending.Mark(G(2), PendingChanges::kStatistics);
  pending.Mark(G(1), PendingChanges::kQosChanged);
  pending.Mark(G(3), PendingChanges::kDisposed);
  pending.Mark(G(2), PendingChanges::kDisposed);
  EXPECT_EQ(pending.Size(), 3u);

  std::vector<PendingChanges::Change> out;
  EXPECT_TRUE(pending.Take(2, out));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].guid, G(1));
  EXPECT_EQ(out[0].kinds, PendingChanges::kDiscovered | PendingChanges::kQosChanged);
  EXPECT_EQ(out[1].guid, G(2));
  EXPECT_EQ(out[1].kinds, PendingChanges::kStatistics | PendingChanges::kDisposed);

  // A Guid taken and marked again goes to the back as a new entry.
  pending.Mark(G(1), PendingChanges::kStatistics);
  EXPECT_FALSE(pending.Take(10, out));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].guid, G(3));
  EXPECT_EQ(out[1].guid, G(1));
  EXPECT_EQ(out[1].kinds, PendingChanges::kStatistics);
  EXPECT_TRUE(pending.Empty());

  pending.Mark(G(4), PendingChanges::kDiscovered);
  pending.Clear();
  EXPECT_FALSE(pending.Take(10, out));
  EXPECT_TRUE(out.empty());
  pending.Mark(G(4), PendingChanges::kStatistics);  // the index was cleared too
  EXPECT_EQ(pending.Size(), 1u);
}

// Marks from several threads while the drain takes slices: every Guid is
// seen with every kind it was marked with, and nothing is seen that was
// not marked.
TEST(PendingChanges, ConcurrentMarksAreAllTaken) {
  PendingChanges pending;
  constexpr int kThreads = 4;
  constexpr uint32_t kGuids = 2000;
  std::atomic<int> running{kThreads};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&pending, &running, t] {
      for (uint32_t i = 0; i < kGuids; ++i) pending.Mark(G(1, i), static_cast<uint8_t>(1u << t));
      running--;
    });
  }
  std::vector<std::vector<uint8_t>> seen(kGuids);
  std::vector<PendingChanges::Change> out;
  for (;;) {
    const bool done = running == 0;
    pending.Take(64, out);
    for (const auto& change : out) {
      ASSERT_LT(change.guid.entityId, kGuids);
      ASSERT_NE(change.kinds, 0);
      seen[change.guid.entityId].push_back(change.kinds);
    }
    if (done && pending.Empty()) break;
  }
  for (auto& thread : threads) thread.join();
  for (uint32_t i = 0; i < kGuids; ++i) {
    uint8_t all = 0;
    for (uint8_t kinds : seen[i]) all |= kinds;
    EXPECT_EQ(all, (1u << kThreads) - 1) << "guid " << i;
  }
}

}  // namespace

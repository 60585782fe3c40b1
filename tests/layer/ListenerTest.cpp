// Listener removal never waits for a running listener call; deleting the
// participant waits for it.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <mutex>
#include <thread>

#include "LayerTestSupport.h"

using namespace layertest;
using namespace std::chrono_literals;

namespace {

// The lock that the listener waits for and the test thread holds.
std::mutex g_lock;
// Counts listener calls that got past the context check; g_finished counts those that ran to the
// end, so the two differ exactly while a call is in flight.
std::atomic<int> g_entered{0};
std::atomic<int> g_finished{0};

void BlockingListener(_dds_DataReader* reader) {
  // With the context cleared, a call returns before it is counted, which is how the first test
  // tells a removed listener from a late call.
  if (!dds_DataReader_get_listener_context(reader)) return;
  g_entered++;
  {
    // Taking g_lock here is what blocks the listener while the test thread holds it.
    std::lock_guard<std::mutex> lock(g_lock);
    dds_DataSeq* data = dds_DataSeq_create(8);
    dds_SampleInfoSeq* infos = dds_SampleInfoSeq_create(8);
    if (dds_DataReader_take(reader, data, infos, 8, 0xffff, 0xffff, 0xffff) == 0)
      dds_DataReader_return_loan(reader, data, infos);
    dds_DataSeq_delete(data);
    dds_SampleInfoSeq_delete(infos);
  }
  // The pause after the lock is released keeps the call in flight longer, so a participant
  // deletion that did not wait for it would return first.
  std::this_thread::sleep_for(50ms);
  g_finished++;
}

_dds_DataReader* StatisticsReader(_dds_DomainParticipant* p) {
  return dds_Subscriber_get_contained_datareader_by_name(dds_DomainParticipant_get_builtin_subscriber(p),
                                                         "dds_DomainParticipantEntityStatistics");
}

void Attach(_dds_DataReader* reader) {
  dds_DataReaderListener l;
  std::memset(&l, 0, sizeof l);
  l.on_data_available = &BlockingListener;
  ASSERT_EQ(dds_DataReader_set_listener(reader, &l, dds_DATA_AVAILABLE_STATUS), 0);
  // Any non-null context will do, as the listener only tests it for null.
  ASSERT_EQ(dds_DataReader_set_listener_context(reader, &g_lock), 0);
}

bool WaitUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

// Fails the whole test process if a call deadlocks.
class Watchdog {
 public:
  explicit Watchdog(const char* what) {
    m_thread = std::thread([this, what] {
      // m_promise and m_done are declared before m_thread, so they already exist when this thread
      // starts waiting.
      if (m_done.wait_for(std::chrono::seconds(60)) == std::future_status::timeout) {
        std::fprintf(stderr, "deadlock: %s did not return\n", what);
        std::abort();
      }
    });
  }
  ~Watchdog() {
    m_promise.set_value();
    m_thread.join();
  }

 private:
  std::promise<void> m_promise;
  std::shared_future<void> m_done{m_promise.get_future().share()};
  std::thread m_thread;
};

}  // namespace

TEST(Listener, RemovalWhileTheListenerWaitsForTheRemoversLockDoesNotDeadlock) {
  constexpr int d = 30;
  Recorder monitor(d, false, "monitor");
  Recorder app(d, false, "app");  // publishes statistics every second
  _dds_DataReader* reader = StatisticsReader(monitor.Participant());
  ASSERT_NE(reader, nullptr);
  // The counters are globals shared by both tests.
  g_entered = g_finished = 0;
  {
    // The lock is taken before attaching, so the first listener call blocks inside it.
    std::unique_lock<std::mutex> held(g_lock);
    Attach(reader);
    ASSERT_TRUE(WaitUntil([] { return g_entered > 0; }, 60s));
    // The listener now waits for g_lock, which this thread holds.
    {
      Watchdog watchdog("dds_DataReader_set_listener");
      // The context is cleared first, so any call starting after this returns at its first line.
      EXPECT_EQ(dds_DataReader_set_listener_context(reader, nullptr), 0);
      EXPECT_EQ(dds_DataReader_set_listener(reader, nullptr, 0), 0);
    }
    // Zero finished calls shows that removal returned while the listener was still waiting for
    // g_lock.
    EXPECT_EQ(g_finished.load(), 0);
  }
  ASSERT_TRUE(WaitUntil([] { return g_finished == g_entered; }, 30s));
  // Removed: statistics keep arriving, the listener is not called again.
  const int calls = g_entered;
  std::this_thread::sleep_for(2500ms);
  EXPECT_EQ(g_entered.load(), calls);
}

TEST(Listener, DeletingTheParticipantWaitsForTheListenerInFlight) {
  constexpr int d = 31;
  Recorder monitor(d, false, "monitor");
  Recorder app(d, false, "app");
  _dds_DataReader* reader = StatisticsReader(monitor.Participant());
  ASSERT_NE(reader, nullptr);
  g_entered = g_finished = 0;
  std::unique_lock<std::mutex> held(g_lock);
  Attach(reader);
  ASSERT_TRUE(WaitUntil([] { return g_entered > 0; }, 60s));
  std::atomic<bool> returned{false};
  int finishedAtReturn = -1;
  std::thread deleter([&] {
    EXPECT_EQ(monitor.Delete(), 0);
    finishedAtReturn = g_finished;
    returned = true;
  });
  // Deletion should still be blocked on the listener that waits for g_lock.
  std::this_thread::sleep_for(300ms);
  EXPECT_FALSE(returned.load());
  held.unlock();
  deleter.join();
  // Equal counts mean Delete returned only after every entered call, its sleep included, had
  // finished.
  EXPECT_EQ(finishedAtReturn, g_entered.load());
}

/*
 * Checks how the Monitor hands each operation to its subscribed watchers: once per watcher, in
 * subscription order, and with Subscribe and Unsubscribe requests made during a dispatch either
 * waiting for it or held until the next one. The MonitorTest fixture drives each dispatch
 * directly, DiscoverWriter by announcing a writer and WriterStatistics by applying one statistics
 * record. The concurrency tests use RecordingWatcher's hook, which runs before a call is recorded,
 * to park a dispatch on a promise so another thread can act while it runs.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "EngineTestSupport.h"

namespace {

using namespace std::chrono_literals;

class DispatchTest : public MonitorTest {};

// Records the names of watchers in the order they are called.
struct NamedWatcher : RecordingWatcher {
  // The hook captures order and m by reference, so both must outlive every dispatch that can reach
  // this watcher; entries read as the name, a space, then the operation.
  NamedWatcher(std::string n, std::vector<std::string>& order, std::mutex& m) {
    hook = [this, n, &order, &m](std::string const& op, Guid const&) {
      std::lock_guard<std::mutex> lock(m);
      order.push_back(n + " " + op);
    };
  }
};

TEST_F(DispatchTest, WatchersAreCalledOnceInSubscriptionOrder) {
  std::vector<std::string> order;
  std::mutex m;
  NamedWatcher a("A", order, m), b("B", order, m), c("C", order, m);
  RecordingWatcher never;
  monitor->Subscribe(&a);
  monitor->Subscribe(&b);
  monitor->Subscribe(&a);  // already active: changes nothing
  monitor->Subscribe(&c);
  monitor->Unsubscribe(&never);  // never subscribed: harmless
  const Guid writer = MakeGuid(0x10, 0x102);
  DiscoverWriter(writer);
  // Three entries, not four: the second Subscribe of A left its single place before B unchanged.
  EXPECT_EQ(order, (std::vector<std::string>{"A DataWriterDiscovered", "B DataWriterDiscovered",
                                             "C DataWriterDiscovered"}));
  order.clear();
  monitor->Unsubscribe(&b);
  WriterStatistics(writer);
  // With B unsubscribed only A and C are called, still in their original order.
  EXPECT_EQ(order, (std::vector<std::string>{"A DataWriterStatUpdated", "C DataWriterStatUpdated"}));
  EXPECT_TRUE(never.Calls().empty());
}

TEST_F(DispatchTest, TwoOperationsGoToEveryWatcherOneAfterTheOther) {
  std::vector<std::string> order;
  std::mutex m;
  NamedWatcher a("A", order, m), b("B", order, m);
  monitor->Subscribe(&a);
  monitor->Subscribe(&b);
  DiscoverWriter(MakeGuid(0x10, 0x102), 0);  // first seen already gone
  // Each operation reaches every watcher before the next operation starts, instead of each watcher
  // getting both in turn.
  EXPECT_EQ(order, (std::vector<std::string>{"A DataWriterDiscovered", "B DataWriterDiscovered",
                                             "A DataWriterDisposed", "B DataWriterDisposed"}));
}

// Parks the first statistics dispatch inside the watcher's hook and expects an Unsubscribe from
// another thread to block until that dispatch is released.
TEST_F(DispatchTest, UnsubscribeWaitsForARunningDispatchAndNoCallFollows) {
  const Guid writer = MakeGuid(0x10, 0x102);
  DiscoverWriter(writer);
  RecordingWatcher parked;
  std::promise<void> entered, release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> first{true};
  parked.hook = [&](std::string const& op, Guid const&) {
    // first.exchange lets only the first statistics call park; any later one passes straight
    // through.
    if (op == "DataWriterStatUpdated" && first.exchange(false)) {
      entered.set_value();
      released.wait();
    }
  };
  monitor->Subscribe(&parked);
  std::thread middleware([&] { WriterStatistics(writer); });
  // Waits until the middleware thread is inside the hook, so the dispatch is known to be running
  // when Unsubscribe starts.
  entered.get_future().wait();

  std::atomic<bool> returned{false};
  std::thread gui([&] {
    monitor->Unsubscribe(&parked);
    returned = true;
  });
  // If Unsubscribe returns within these 100 ms, it did not wait for the parked dispatch.
  std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(returned.load()) << "Unsubscribe returned while the dispatch was still running";
  release.set_value();
  gui.join();
  middleware.join();
  EXPECT_TRUE(returned.load());
  // One call, the parked one; the two dispatches made after Unsubscribe returned add nothing.
  EXPECT_EQ(parked.Calls().size(), 1u);
  WriterStatistics(writer);
  DiscoverWriter(MakeGuid(0x20, 0x102));
  EXPECT_EQ(parked.Calls().size(), 1u);
}

// Races three threads of statistics dispatches against Unsubscribe for 50 rounds.
TEST_F(DispatchTest, NoCallReachesAWatcherAfterItsUnsubscribeReturned) {
  const Guid writer = MakeGuid(0x10, 0x102);
  DiscoverWriter(writer);
  for (int round = 0; round < 50; ++round) {
    struct Checked : AnyMonitorWatcher {
      std::atomic<bool> gone{false};
      std::atomic<int> late{0};
      void OnDataWriterStatUpdated(Guid const&) override {
        if (gone.load()) ++late;
      }
    } watcher;
    monitor->Subscribe(&watcher);
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < 3; ++i) {
      threads.emplace_back([&] {
        while (!stop.load()) WriterStatistics(writer);
      });
    }
    std::this_thread::sleep_for(1ms);
    monitor->Unsubscribe(&watcher);
    // Set only after Unsubscribe returned, so a call that still sees it set was made after that
    // return and is counted as late.
    watcher.gone = true;
    std::this_thread::sleep_for(1ms);
    stop = true;
    for (auto& t : threads) t.join();
    ASSERT_EQ(watcher.late.load(), 0) << "round " << round;
  }
}

TEST_F(DispatchTest, SelfUnsubscribeKeepsTheRestOfTheDispatchOnly) {
  RecordingWatcher self;
  self.hook = [&](std::string const& op, Guid const&) {
    if (op == "DataWriterDiscovered") monitor->Unsubscribe(&self);  // must not deadlock
  };
  RecordingWatcher other;
  monitor->Subscribe(&self);
  monitor->Subscribe(&other);
  const Guid writer = MakeGuid(0x10, 0x102);
  // Handle 0 makes one DiscoverWriter yield both Discovered and Disposed; self still gets the
  // Disposed of this dispatch after unsubscribing inside it.
  DiscoverWriter(writer, 0);
  EXPECT_EQ(self.Calls(), (std::vector<std::string>{Call("DataWriterDiscovered", writer),
                                                    Call("DataWriterDisposed", writer)}));
  DiscoverWriter(writer, 0);
  WriterStatistics(writer);
  // self's count stays at 2 through the later dispatches while other keeps receiving them.
  EXPECT_EQ(self.Calls().size(), 2u);
  EXPECT_EQ(other.Calls().size(), 4u);
}

// Parks a dispatch, subscribes another watcher meanwhile, and expects that watcher to miss the
// parked dispatch but receive the next one.
TEST_F(DispatchTest, SubscribeDuringADispatchTakesEffectAtTheNext) {
  const Guid writer = MakeGuid(0x10, 0x102);
  DiscoverWriter(writer);
  RecordingWatcher parked, late;
  std::promise<void> entered, release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> first{true};
  parked.hook = [&](std::string const&, Guid const&) {
    if (first.exchange(false)) {
      entered.set_value();
      released.wait();
    }
  };
  monitor->Subscribe(&parked);
  std::thread middleware([&] { WriterStatistics(writer); });
  entered.get_future().wait();
  monitor->Subscribe(&late);  // returns at once: the dispatch lock is busy
  release.set_value();
  middleware.join();
  EXPECT_TRUE(late.Calls().empty());
  WriterStatistics(writer);
  EXPECT_EQ(late.Calls(), (std::vector<std::string>{Call("DataWriterStatUpdated", writer)}));
}

// Requests made inside a watcher operation only queue; the next dispatch
// applies additions before removals.
TEST_F(DispatchTest, PendingRequestsResolveAdditionsFirst) {
  // Each case lists the requests the driver makes from inside one of its callbacks and whether
  // target should receive calls afterwards.
  struct Case {
    const char* name;
    bool activeBefore;
    std::vector<std::string> requests;  // "+" subscribe, "-" unsubscribe
    bool activeAfter;
  };
  // With additions applied first, "-" then "+" on an active watcher adds nothing and then removes
  // it, so it ends inactive.
  const Case cases[] = {
      {"subscribe then unsubscribe", false, {"+", "-"}, false},
      {"unsubscribe then subscribe of an active watcher", true, {"-", "+"}, false},
      {"subscribe from inside", false, {"+"}, true},
      {"unsubscribe from inside", true, {"-"}, false},
  };
  const Guid writer = MakeGuid(0x10, 0x102);
  DiscoverWriter(writer);
  for (const auto& c : cases) {
    RecordingWatcher target, driver;
    if (c.activeBefore) monitor->Subscribe(&target);
    // done limits the driver to one round of requests although it is called in both dispatches.
    bool done = false;
    driver.hook = [&](std::string const&, Guid const&) {
      if (done) return;
      done = true;
      for (auto& r : c.requests) r == "+" ? monitor->Subscribe(&target) : monitor->Unsubscribe(&target);
    };
    monitor->Subscribe(&driver);
    WriterStatistics(writer);  // the driver queues its requests
    // Drops whatever target received in the first dispatch, so only the second one decides the
    // check.
    target.Clear();
    WriterStatistics(writer);  // applied at the start of this one
    EXPECT_EQ(!target.Calls().empty(), c.activeAfter) << c.name;
    monitor->Unsubscribe(&driver);
    monitor->Unsubscribe(&target);
  }
}

}  // namespace

// A reader may be destroyed as soon as WaitForListenerCalls returns: the
// thread that ran the listener must not touch the reader after that. Under
// ThreadSanitizer this catches a listener thread that still signals the
// reader's condition after the waiter has gone on to delete it.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "Reader.h"

namespace {

class BareReader : public vaduzedi::Reader {
 public:
  BareReader() : Reader("bare", nullptr) {}
  int Take(dds_DataSeq*, dds_SampleInfoSeq*, int32_t, uint32_t, uint32_t, uint32_t) override {
    return dds_RETCODE_NO_DATA;
  }
};

std::atomic<bool> g_listenerReturning{false};

void Listener(_dds_DataReader*) { g_listenerReturning.store(true); }

TEST(ReaderLifetime, DeletedRightAfterWaitingForItsListener) {
  const dds_DataReaderListener listener{nullptr, nullptr, nullptr, nullptr, &Listener, nullptr, nullptr};
  for (int round = 0; round < 3000; ++round) {
    auto* reader = new BareReader;
    reader->SetListener(&listener, dds_DATA_AVAILABLE_STATUS);
    g_listenerReturning.store(false);
    std::atomic<bool> called{false};
    std::thread notifier([&] { called.store(reader->NotifyDataAvailable()); });
    while (!g_listenerReturning.load()) std::this_thread::yield();
    reader->WaitForListenerCalls();
    delete reader;
    notifier.join();
    ASSERT_TRUE(called.load()) << "round " << round;
  }
}

}  // namespace

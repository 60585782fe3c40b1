// A plain Cyclone program on the network writes participant statistics for
// 41 GUIDs that share one FNV-1a hash: more than a neighbourhood of Cyclone's
// instance tables holds. Cyclone files them in its receive thread, before
// the layer checks who sent them; the monitor's heap stays within its bound,
// its records stay right, and the foreign records are refused and counted.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "FnvCollisions.h"
#include "LoopbackSupport.h"
#include "RefusedRecords.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers' allocator interface (sanitizer/allocator_interface.h,
// which not every compiler installs).
extern "C" size_t __sanitizer_get_current_allocated_bytes(void);
#else
#include <malloc.h>
#endif

// Domain 225 is this test's own.
namespace {

using namespace std::chrono_literals;
using namespace loopback;

// Bytes the process's heap holds in use (the sanitizers' allocator where one
// runs): freed blocks that an allocator keeps do not count.
size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
#endif
}

// Watches the heap while the writer runs and keeps its peak. Once it has
// grown by more than `bound` from `base` it ends the child processes and
// this test process at once, failing the test rather than letting a table
// that doubles without end take the machine's memory.
class HeapGuard {
 public:
  HeapGuard(size_t base, size_t bound, std::vector<pid_t> children)
      : m_base(base), m_bound(bound), m_children(std::move(children)), m_thread([this] { Watch(); }) {}
  ~HeapGuard() {
    m_stop = true;
    m_thread.join();
  }
  size_t Peak() const { return m_peak; }

 private:
  void Watch() {
    while (!m_stop) {
      const size_t now = HeapInUse();
      m_peak = std::max<size_t>(m_peak, now);
      if (now > m_base + m_bound) {
        std::fprintf(stderr, "the heap grew by %zu KiB, past the bound of %zu KiB: stopping the test\n",
                     (now - m_base) >> 10, m_bound >> 10);
        for (pid_t child : m_children) kill(child, SIGKILL);
        std::_Exit(1);
      }
      std::this_thread::sleep_for(5ms);
    }
  }
  const size_t m_base;
  const size_t m_bound;
  const std::vector<pid_t> m_children;
  std::atomic<bool> m_stop{false};
  std::atomic<size_t> m_peak{0};
  std::thread m_thread;
};

Guid EngineGuid(const VaduzediMonitoring_Guid& key) {
  Guid g;
  std::memcpy(g.prefix, key.prefix, 12);
  g.entityId = key.entity_id;
  return g;
}

// What the registry held of an entity.
struct Held {
  Guid guid;
  bool disposed;
  uint32_t pid;
  std::string userData;
};

std::vector<Held> Snapshot(Monitor& monitor) {
  std::vector<Held> out;
  auto lock = monitor.LockEntities();
  for (auto& e : monitor.GetEntityList()) {
    auto p = std::dynamic_pointer_cast<ParticipantInfo>(e);
    out.push_back({e->m_guid, e->m_disposed, p ? p->m_processId : 0u, p ? UserDataOf(*p) : std::string()});
  }
  return out;
}

}  // namespace

TEST(CollidingKeys, KeysSharingAnUnkeyedHashLeaveTheMonitorsHeapAndRecordsAsTheyWere) {
  constexpr int kDomain = 225;
  constexpr int kKeys = 41;
  constexpr uint32_t kSeed = 2024;
  constexpr size_t kBound = size_t{64} << 20;
  CountingWatcher watcher;  // outlives the monitor, which calls it until it goes
  Monitor monitor;
  monitor.Subscribe(&watcher);
  ASSERT_TRUE(monitor.StartMonitoring(kDomain));
  Publisher publisher(kDomain, "genuine");
  ASSERT_GT(publisher.Pid(), 0);

  // The genuine participant, fully known and sending statistics.
  Guid genuine{};
  ASSERT_TRUE(WaitUntil([&] {
    auto p = FindPublisher(monitor, "genuine");
    if (!p) return false;
    auto lock = monitor.LockEntities();
    if (p->m_processId == 0 || watcher.Count("ParticipantStatUpdated", p->m_guid) == 0) return false;
    for (auto& ep : EndpointsOf(monitor, p->m_guid)) {
      auto w = std::dynamic_pointer_cast<WriterInfo>(ep);
      if (w && w->m_fullQos) {
        genuine = p->m_guid;
        return true;
      }
    }
    return false;
  })) << Describe(monitor, watcher);

  const std::vector<VaduzediMonitoring_Guid> keys = vaduzedi_test::FnvCollisions::Find(kKeys, kSeed);
  for (const auto& key : keys)
    ASSERT_EQ(vaduzedi_test::FnvCollisions::Fnv1a(key), vaduzedi_test::FnvCollisions::Fnv1a(keys[0]));
  const std::vector<Held> before = Snapshot(monitor);
  const uint64_t foreignBefore = vaduzedi::RefusedRecords().foreign;
  const size_t heapBefore = HeapInUse();

  const std::string d = std::to_string(kDomain), n = std::to_string(kKeys), s = std::to_string(kSeed);
  const pid_t writer = fork();
  if (writer == 0) {
    execl(VADUZEDI_COLLIDING_WRITER, VADUZEDI_COLLIDING_WRITER, d.c_str(), n.c_str(), s.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(writer, 0);
  size_t peak = 0;
  {
    HeapGuard guard(heapBefore, kBound, {writer, publisher.Pid()});
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "writer status " << status;
    // Every record was taken and refused: none came from its participant.
    EXPECT_TRUE(WaitUntil([&] { return vaduzedi::RefusedRecords().foreign >= foreignBefore + kKeys; }))
        << vaduzedi::RefusedRecords().foreign - foreignBefore;
    peak = guard.Peak();
  }
  EXPECT_EQ(vaduzedi::RefusedRecords().foreign, foreignBefore + kKeys);
  EXPECT_LT(peak, heapBefore + kBound);
  EXPECT_LT(HeapInUse(), heapBefore + kBound);

  // The monitor still learns: statistics of the genuine participant keep
  // coming.
  const int stats = watcher.Count("ParticipantStatUpdated", genuine);
  EXPECT_TRUE(WaitUntil([&] { return watcher.Count("ParticipantStatUpdated", genuine) > stats + 1; }));

  // What it held is as it was; none of the made-up participants is there.
  const std::vector<Held> after = Snapshot(monitor);
  for (const Held& h : before) {
    SCOPED_TRACE(GuidToStdString(h.guid));
    auto it = std::find_if(after.begin(), after.end(), [&](const Held& a) { return a.guid == h.guid; });
    ASSERT_NE(it, after.end());
    EXPECT_EQ(it->disposed, h.disposed);
    EXPECT_EQ(it->pid, h.pid);
    EXPECT_EQ(it->userData, h.userData);
  }
  {
    auto lock = monitor.LockEntities();
    for (const auto& key : keys) EXPECT_EQ(monitor.FindEntityByGuid(EngineGuid(key)), nullptr);
  }
  publisher.Stop();
}

// Feeds 1,000 participants and 10,000 endpoints through the discovery
// handlers, then their descriptions and a statistics record for every
// entity, and reports the time per event, how it changes as the registry
// grows, and the registry's heap memory.
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "AnyMonitorWatcher.h"
#include "FakeMiddleware.h"
#include "Monitor.h"

namespace {

using Clock = std::chrono::steady_clock;

// 1000 participants × 10 endpoints give 10,000 endpoints, and 11,000 entities counted with the
// participants.
constexpr int kParticipants = 1000;
constexpr int kEndpointsPerParticipant = 10;  // 5 writers, 5 readers

// The watcher counts every callback of the eight kinds it overrides; the total is printed next to
// the record count.
struct CountingWatcher : AnyMonitorWatcher {
  long calls = 0;
  void OnParticipantDiscovered(Guid const&) override { ++calls; }
  void OnDataWriterDiscovered(Guid const&) override { ++calls; }
  void OnDataReaderDiscovered(Guid const&) override { ++calls; }
  void OnDataWriterQosChanged(Guid const&) override { ++calls; }
  void OnDataReaderQosChanged(Guid const&) override { ++calls; }
  void OnParticipantStatUpdated(Guid const&) override { ++calls; }
  void OnDataWriterStatUpdated(Guid const&) override { ++calls; }
  void OnDataReaderStatUpdated(Guid const&) override { ++calls; }
};

// Bytes 0 and 1 of the prefix are fixed and bytes 4–7 hold the index in host byte order, so each
// participant index gets its own prefix.
Guid ParticipantGuid(int i) {
  Guid g;
  g.prefix[0] = 0x01;
  g.prefix[1] = 0x10;
  std::memcpy(g.prefix + 4, &i, sizeof i);
  return g;
}

// The endpoint keeps its participant's prefix; its entityId is (k + 1) << 8, with low byte 0x02
// for the writers k < 5 and 0x07 for the readers, for example k = 0 gives 0x102 and k = 6 gives
// 0x707.
Guid EndpointGuid(int participant, int k) {
  Guid g = ParticipantGuid(participant);
  g.entityId = static_cast<uint32_t>((k + 1) << 8) | (k < 5 ? 0x02 : 0x07);
  return g;
}

// Heap use is glibc's bytes allocated in the arena plus the bytes in mmap-backed blocks.
size_t HeapInUse() {
  struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

double Micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// Time per event of consecutive slices of a run, to see whether it grows.
struct Slices {
  std::vector<double> perSlice;
  void Print(const char* what, int perSliceEvents) const {
    std::printf("  %-34s", what);
    for (double us : perSlice) std::printf(" %6.2f", us / perSliceEvents);
    std::printf("  us/event per slice of %d\n", perSliceEvents);
  }
};

}  // namespace

int main() {
  // This is taken before the Monitor exists, so the first heap figure covers startup and
  // subscription only.
  const size_t heapBefore = HeapInUse();
  Monitor monitor;
  if (!monitor.StartMonitoring(0)) return 1;
  _dds_DomainParticipant* p = fake::ParticipantOf(0);
  CountingWatcher watcher;
  monitor.Subscribe(&watcher);
  const size_t heapStarted = HeapInUse();

  // The record is static because its address is passed as the handle to every participant event,
  // so it must outlive all of those calls.
  static dds_RemoteParticipantRecord remote{};
  remote.magic = dds_REMOTE_PARTICIPANT_RECORD_MAGIC;
  remote.ipv4[0] = 127;
  remote.ipv4[3] = 1;
  const unsigned long handle = static_cast<unsigned long>(reinterpret_cast<uintptr_t>(&remote));

  // 1. Participant discovery.
  auto t0 = Clock::now();
  for (int i = 0; i < kParticipants; ++i) {
    dds_ParticipantBuiltinTopicData data{};
    Guid g = ParticipantGuid(i);
    std::memcpy(data.key.value, g.prefix, 12);
    // The user data is copied without its terminating NUL; the size is sizeof − 1.
    const char userData[] = "name=bench;namespace=/bench;";
    std::memcpy(data.user_data.value, userData, sizeof userData - 1);
    data.user_data.size = sizeof userData - 1;
    monitor.OnRemoteParticipantChanged(p, data, handle);
  }
  auto t1 = Clock::now();

  // 2. Endpoint discovery, in slices of 1,000 to see the trend.
  Slices endpointSlices;
  char partition[] = "sensors";
  char* partitions[] = {partition};
  auto sliceStart = Clock::now();
  int n = 0;
  for (int i = 0; i < kParticipants; ++i) {
    for (int k = 0; k < kEndpointsPerParticipant; ++k) {
      Guid g = EndpointGuid(i, k);
      if (k < 5) {
        dds_PublicationBuiltinTopicData data{};
        data.key.value[0] = g.entityId;
        std::memcpy(data.participant_key.value, g.prefix, 12);
        // Writers use Topic0–Topic4 and readers use k − 5, so reader 5 shares Topic0 with writer
        // 0, and every participant reuses the same five topic names.
        std::snprintf(data.topic_name, sizeof data.topic_name, "Topic%d", k);
        std::snprintf(data.type_name, sizeof data.type_name, "bench::Type%d", k);
        data.partition.name = {1, 1, partitions};
        monitor.OnRemotePublicationChanged(p, data, 1);
      } else {
        dds_SubscriptionBuiltinTopicData data{};
        data.key.value[0] = g.entityId;
        std::memcpy(data.participant_key.value, g.prefix, 12);
        std::snprintf(data.topic_name, sizeof data.topic_name, "Topic%d", k - 5);
        std::snprintf(data.type_name, sizeof data.type_name, "bench::Type%d", k - 5);
        data.partition.name = {1, 1, partitions};
        monitor.OnRemoveSubscriptionChanged(p, data, 1);
      }
      // A slice is closed after every 1000 endpoint events, giving 10 slices for the 10,000
      // endpoints.
      if (++n % 1000 == 0) {
        auto now = Clock::now();
        endpointSlices.perSlice.push_back(Micros(now - sliceStart));
        sliceStart = now;
      }
    }
  }
  auto t2 = Clock::now();
  const size_t heapDiscovered = HeapInUse();

  // 3. Endpoint descriptions (full QoS and a type description each).
  const std::string meta(600, 'm');
  for (int i = 0; i < kParticipants; ++i) {
    for (int k = 0; k < kEndpointsPerParticipant; ++k) {
      Guid g = EndpointGuid(i, k);
      if (k < 5) {
        DDSMonitoring_DataWriterDescription d{};
        std::memcpy(&d.guid, &g, sizeof g);
        d.type_name = "bench::Type";
        d.topic_name = "Topic";
        d.meta_string = meta.c_str();
        monitor.DataProcess(0, d);
      } else {
        DDSMonitoring_DataReaderDescription d{};
        std::memcpy(&d.guid, &g, sizeof g);
        d.type_name = "bench::Type";
        d.topic_name = "Topic";
        d.meta_string = meta.c_str();
        monitor.DataProcess(0, d);
      }
    }
  }
  auto t3 = Clock::now();
  const size_t heapDescribed = HeapInUse();

  // 4. One statistics record for every entity.
  for (int i = 0; i < kParticipants; ++i) {
    DDSMonitoring_SimpleDomainParticipantEntityStatistics ps{};
    Guid pg = ParticipantGuid(i);
    std::memcpy(ps.guid_prefix, pg.prefix, 12);
    ps.sent_samples.count = 1;
    monitor.DataProcess(0, ps);
    for (int k = 0; k < kEndpointsPerParticipant; ++k) {
      Guid g = EndpointGuid(i, k);
      if (k < 5) {
        DDSMonitoring_SimpleDataWriterEntityStatistics ws{};
        std::memcpy(&ws.guid, &g, sizeof g);
        ws.sent_samples.count = 1;
        monitor.DataProcess(0, ws);
      } else {
        DDSMonitoring_SimpleDataReaderEntityStatistics rs{};
        std::memcpy(&rs.guid, &g, sizeof g);
        rs.recv_samples.count = 1;
        monitor.DataProcess(0, rs);
      }
    }
  }
  auto t4 = Clock::now();

  // 5. For comparison: the same look-ups as a linear search of the
  // registry in its order (what each event would cost without the index).
  auto list = monitor.GetEntityList();
  Slices linearSlices;
  auto l0 = Clock::now();
  size_t found = 0;
  for (int i = 0; i < kParticipants; ++i) {
    for (int k = 0; k < kEndpointsPerParticipant; ++k) {
      const Guid g = EndpointGuid(i, k);
      auto it = std::find_if(list.begin(), list.end(), [&](auto const& e) { return e->m_guid == g; });
      found += it != list.end();
    }
    if ((i + 1) % 100 == 0) {
      auto now = Clock::now();
      linearSlices.perSlice.push_back(Micros(now - l0));
      l0 = now;
    }
  }

  // The number of entities is 1000 × (1 + 10) = 11,000.
  const double entities = kParticipants * (1 + kEndpointsPerParticipant);
  std::printf("Registry of %d participants and %d endpoints (%zu records, %ld watcher calls)\n", kParticipants,
              kParticipants * kEndpointsPerParticipant, list.size(), watcher.calls);
  std::printf("  participant discovery              %8.2f us/event\n", Micros(t1 - t0) / kParticipants);
  std::printf("  endpoint discovery                 %8.2f us/event\n",
              Micros(t2 - t1) / (kParticipants * kEndpointsPerParticipant));
  endpointSlices.Print("endpoint discovery, by slice", 1000);
  std::printf("  endpoint descriptions              %8.2f us/event\n",
              Micros(t3 - t2) / (kParticipants * kEndpointsPerParticipant));
  std::printf("  statistics (all entities)          %8.2f us/event\n", Micros(t4 - t3) / entities);
  linearSlices.Print("linear search instead, by slice", 1000);
  // The differences are computed in double, so a heap that shrank prints a negative number instead
  // of wrapping.
  const double discovered = static_cast<double>(heapDiscovered) - static_cast<double>(heapStarted);
  const double described = static_cast<double>(heapDescribed) - static_cast<double>(heapStarted);
  std::printf("  heap: monitor started %.0f B; registry after discovery %.0f B (%.0f B/record); after descriptions "
              "%.0f B (%.0f B/record with a %zu-byte type description)\n",
              static_cast<double>(heapStarted) - static_cast<double>(heapBefore), discovered, discovered / entities,
              described, described / entities, meta.size());
  // The watcher is destroyed before the monitor because it was declared later, so it is
  // unsubscribed first.
  monitor.Unsubscribe(&watcher);
  // The program exits with 0 only if all 10,000 endpoint GUIDs were found by the linear search.
  return found == static_cast<size_t>(kParticipants * kEndpointsPerParticipant) ? 0 : 1;
}

// Captures a 1 kHz stream of 1 KiB samples from another process for 10
// seconds and reports samples lost, the CPU time the capturing process used,
// and the time to decode and render one sample.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <dds/dds.h>

#include "BenchTypes.h"
#include "DataCaptureManager.h"
#include "MetaString.h"

using namespace std::chrono;

namespace {

constexpr int kDomain = 90;
constexpr int kRate = 1000;
constexpr int kSeconds = 10;
constexpr size_t kPayload = 1024 - 8;

const char* const kLoopbackXml =
    "<General><Interfaces><NetworkInterface name=\"lo\"/></Interfaces><AllowMulticast>false</AllowMulticast>"
    "</General><Discovery><ParticipantIndex>auto</ParticipantIndex><MaxAutoParticipantIndex>50"
    "</MaxAutoParticipantIndex><Peers><Peer address=\"127.0.0.1\"/></Peers></Discovery>";

// The writing process: waits for the capture reader, then writes at 1 kHz.
int Writer() {
  // This is set in the forked writer before it creates its participant, so it applies to that
  // process alone.
  setenv("CYCLONEDDS_URI", kLoopbackXml, 1);
  dds_entity_t pp = dds_create_participant(kDomain, nullptr, nullptr);
  dds_entity_t topic = dds_create_topic(pp, &capbench_Blob_desc, "BenchBlob", nullptr, nullptr);
  dds_qos_t* q = dds_create_qos();
  dds_qset_reliability(q, DDS_RELIABILITY_RELIABLE, DDS_SECS(1));
  // The writer keeps the last 64 samples for retransmission to the reliable reader.
  dds_qset_history(q, DDS_HISTORY_KEEP_LAST, 64);
  dds_entity_t w = dds_create_writer(pp, topic, q, nullptr);
  dds_delete_qos(q);
  // The writer waits at most 2000 × 10 ms = 20 s for the capture reader to match, then writes
  // whether or not one has.
  for (int i = 0; i < 2000; ++i) {
    dds_publication_matched_status_t st;
    if (dds_get_publication_matched_status(w, &st) == 0 && st.current_count > 0) break;
    std::this_thread::sleep_for(milliseconds(10));
  }
  std::vector<uint8_t> payload(kPayload, 0x5a);
  capbench_Blob blob{};
  blob.payload._length = blob.payload._maximum = static_cast<uint32_t>(payload.size());
  blob.payload._buffer = payload.data();
  // The writer sleeps to absolute deadlines 1000000 / 1000 = 1000 µs apart, so a late write does
  // not push back the ones after it; 10 × 1000 = 10,000 samples go out in total.
  auto next = steady_clock::now();
  for (int i = 0; i < kRate * kSeconds; ++i) {
    blob.counter = static_cast<uint64_t>(i);
    dds_write(w, &blob);
    next += microseconds(1000000 / kRate);
    std::this_thread::sleep_until(next);
  }
  // This pause gives the last reliable samples time to reach the reader before the participant is
  // deleted.
  std::this_thread::sleep_for(milliseconds(500));
  dds_delete(pp);
  return 0;
}

// CPU time is user plus system time of this process only; the forked writer's time is not
// included.
double CpuSeconds() {
  rusage ru;
  getrusage(RUSAGE_SELF, &ru);
  return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
         static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

// This sink for the text dump adds each chunk's length to the size_t behind `context`, so the text
// is measured but never stored.
int Discard(void* context, const char*, int length) {
  *static_cast<size_t*>(context) += static_cast<size_t>(length);
  return 1;
}

}  // namespace

// The writer is forked before this process creates any middleware entity, so the child starts with
// no shared middleware state; `_exit` hands Writer's return value to the parent as the exit
// status.
int main() {
  const pid_t child = fork();
  if (child == 0) _exit(Writer());

  auto store = std::make_unique<DataCaptureManager>();
  std::atomic<uint64_t> notifications{0};
  store->SetDataReceivedHandler([&](CaptureStorageId) { ++notifications; });
  const std::string meta = vaduzedi::MetaString::FromDescriptor(&capbench_Blob_desc)->Format();
  dds_DataReaderQos qos{};
  dds_DataReaderQos_copy(&qos, dds_DATAREADER_QOS_DEFAULT);
  qos.reliability.kind = dds_RELIABLE_RELIABILITY_QOS;
  qos.history.kind = dds_KEEP_LAST_HISTORY_QOS;
  // The capture reader keeps the latest 16 samples.
  qos.history.depth = 16;
  // The baselines are taken before StartCapture, so the capture's setup counts toward the reported
  // CPU and wall time.
  const double cpuStart = CpuSeconds();
  const auto wallStart = steady_clock::now();
  const CaptureStorageId id = store->StartCapture(kDomain, "BenchBlob", "capbench::Blob", meta, qos);
  dds_DataReaderQos_finalize(&qos);
  if (id.IsNone()) {
    std::fprintf(stderr, "capture_bench: capture did not start\n");
    return 1;
  }
  int status = 0;
  // This blocks until the writer exits, that is, after its match wait, the 10 s of writes and its
  // 500 ms pause.
  waitpid(child, &status, 0);
  const double wall = duration<double>(steady_clock::now() - wallStart).count();
  const double cpu = CpuSeconds() - cpuStart;

  // Samples stored = the running index of the newest sample.
  const CapturedData latest = store->GetLatestData(id);
  const uint64_t sent = static_cast<uint64_t>(kRate) * kSeconds;
  const uint64_t stored = latest.GetIndex();

  _dds_TypeSupport* ts = store->GetTypeSupport(id);
  cdr_meta* cm = dds_TypeSupport_get_cdr_meta(ts);
  // The decode-and-render cost is the average over 2000 rounds on the same newest sample, each
  // round freeing its decoded object.
  constexpr int kRounds = 2000;
  size_t bytes = 0;
  const auto t0 = steady_clock::now();
  for (int i = 0; i < kRounds; ++i) {
    void* obj = dds_TypeSupport_deserialize(ts, latest.GetRawData(), latest.GetRawDataSize());
    if (obj == nullptr) {
      std::fprintf(stderr, "capture_bench: sample does not decode\n");
      return 1;
    }
    cdr_dump_data_v2(cm, obj, Discard, &bytes, 3);
    dds_TypeSupport_free(ts, obj);
  }
  const double perSample = duration<double, std::micro>(steady_clock::now() - t0).count() / kRounds;

  std::printf("samples sent:            %llu (1 kHz, %zu-byte samples, %d s)\n",
              static_cast<unsigned long long>(sent), static_cast<size_t>(latest.GetRawDataSize()), kSeconds);
  std::printf("samples stored:          %llu\n", static_cast<unsigned long long>(stored));
  // Clamping avoids an unsigned wrap: if stored exceeded sent, for example 10,005 against 10,000,
  // the figure is 0 and not a huge value.
  std::printf("samples lost:            %llu\n", static_cast<unsigned long long>(sent > stored ? sent - stored : 0));
  std::printf("notifications:           %llu\n", static_cast<unsigned long long>(notifications.load()));
  // For example, 1.2 s of CPU over 12 s of wall time prints 10.0%.
  std::printf("CPU used:                %.2f s in %.2f s wall (%.1f%% of one core)\n", cpu, wall, 100.0 * cpu / wall);
  std::printf("decode + render, 1 KiB:  %.1f us per sample (%zu bytes of text)\n", perSample, bytes / kRounds);
  store.reset();
  return 0;
}

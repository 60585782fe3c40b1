// A plain Cyclone DDS program (no layer) that writes, with the generated
// type, one participant statistics sample for each of COUNT participant
// GUIDs that all share one FNV-1a hash (FnvCollisions with SEED), none of
// them its own: well-formed records that any peer can send. Usage:
//   vaduzedi-colliding-writer DOMAIN COUNT SEED
// Exits 0 once every sample is acknowledged by the matched readers.
#include <dds/dds.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "FnvCollisions.h"
#include "Monitoring.h"
#include "MonitoringTopics.h"
#include "WaitForReaders.h"

using vaduzedi::MonitoringTopic;

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s DOMAIN COUNT SEED\n", argv[0]);
    return 2;
  }
  const int domain = std::atoi(argv[1]);
  const long count = std::atol(argv[2]);
  const auto seed = static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10));
  if (count <= 0 || count > 1000) return 2;
  const std::vector<VaduzediMonitoring_Guid> keys =
      vaduzedi_test::FnvCollisions::Find(static_cast<size_t>(count), seed);

  const dds_entity_t pp = dds_create_participant(domain, nullptr, nullptr);
  if (pp <= 0) return 1;
  const MonitoringTopic topic = MonitoringTopic::ParticipantStatistics;
  dds_qos_t* q = vaduzedi::MonitoringTopicQos(topic);
  const dds_entity_t t = dds_create_topic(pp, vaduzedi::MonitoringTopicDescriptor(topic),
                                          vaduzedi::MonitoringTopicName(topic), q, nullptr);
  const dds_entity_t writer = t > 0 ? dds_create_writer(pp, t, q, nullptr) : t;
  dds_delete_qos(q);
  if (writer <= 0) return 1;

  if (!WaitForReaders(writer)) return 3;

  for (size_t i = 0; i < keys.size(); i++) {
    VaduzediMonitoring_ParticipantStatistics s;
    std::memset(&s, 0, sizeof s);
    s.guid = keys[i];
    s.duration.sec = 1;
    s.physical_memory_bytes = 1000 + i;
    s.total_memory_bytes = 2000 + i;
    if (dds_write(writer, &s) != DDS_RETCODE_OK) return 4;
  }
  return dds_wait_for_acks(writer, DDS_SECS(20)) == DDS_RETCODE_OK ? 0 : 5;
}

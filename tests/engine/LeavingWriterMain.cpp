// A layer application that leaves as soon as it has described one writer:
// a layer participant (user data "name=NAME;namespace=/engine/test;") waits
// until a monitor reads its writer descriptions, makes a writer of its own
// (reliable, KEEP_LAST 7, 70 samples at most), waits until the layer has
// written that writer's description, and deletes the participant either at
// once ("written") or once the monitor acknowledged the description
// ("acknowledged"), and ends.
// Usage: vaduzedi-leaving-writer DOMAIN NAME written|acknowledged
#include <dds/dds.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Monitoring.h"
#include "vaduzedi.h"
#include "vaduzedi_cyclone.h"

namespace {

using Clock = std::chrono::steady_clock;

// The layer's writer of the writer descriptions, found by its topic.
dds_entity_t DescriptionWriter(dds_entity_t pp) {
  std::vector<dds_entity_t> groups(64), children(64);
  const dds_return_t ng = dds_get_children(pp, groups.data(), groups.size());
  for (dds_return_t g = 0; g < ng && g < static_cast<dds_return_t>(groups.size()); ++g) {
    const dds_return_t nc = dds_get_children(groups[g], children.data(), children.size());
    for (dds_return_t c = 0; c < nc && c < static_cast<dds_return_t>(children.size()); ++c) {
      char name[64] = {0};
      if (dds_get_name(dds_get_topic(children[c]), name, sizeof name) >= 0 &&
          std::strcmp(name, "dds_DataWriterDescription") == 0)
        return children[c];
    }
  }
  return 0;
}

bool WaitUntil(bool (*done)(dds_entity_t), dds_entity_t e) {
  const auto end = Clock::now() + std::chrono::seconds(30);
  while (!done(e)) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 || (std::strcmp(argv[3], "written") != 0 && std::strcmp(argv[3], "acknowledged") != 0)) {
    std::fprintf(stderr, "usage: %s DOMAIN NAME written|acknowledged\n", argv[0]);
    return 2;
  }
  const bool waitForAcks = std::strcmp(argv[3], "acknowledged") == 0;
  dds_DomainParticipantFactory* factory = dds_DomainParticipantFactory_get_instance();
  dds_DomainParticipantQos pq;
  std::memset(&pq, 0, sizeof pq);
  dds_DomainParticipantQos_copy(&pq, dds_PARTICIPANT_QOS_DEFAULT);
  const std::string userData = std::string("name=") + argv[2] + ";namespace=/engine/test;";
  pq.user_data.size = static_cast<uint32_t>(userData.size());
  std::memcpy(pq.user_data.value, userData.data(), userData.size());
  const dds_Property none[] = {{nullptr, nullptr}};
  _dds_DomainParticipant* participant =
      dds_DomainParticipantFactory_create_participant_w_props(factory, std::atoi(argv[1]), &pq, nullptr, 0, none);
  dds_DomainParticipantQos_finalize(&pq);
  if (participant == nullptr) return 1;
  const dds_entity_t pp = vaduzedi_DomainParticipant_get_cyclone_participant(participant);
  const dds_entity_t descriptions = DescriptionWriter(pp);
  if (descriptions <= 0) return 1;

  // A monitor reads the descriptions.
  if (!WaitUntil(
          [](dds_entity_t w) {
            dds_publication_matched_status_t st{};
            return dds_get_publication_matched_status(w, &st) == DDS_RETCODE_OK && st.current_count > 0;
          },
          descriptions))
    return 1;

  const dds_entity_t topic = dds_create_topic(pp, &VaduzediMonitoring_Guid_desc, "LeavingTopic", nullptr, nullptr);
  dds_qos_t* q = dds_create_qos();
  dds_qset_reliability(q, DDS_RELIABILITY_RELIABLE, DDS_MSECS(100));
  dds_qset_history(q, DDS_HISTORY_KEEP_LAST, 7);
  dds_qset_resource_limits(q, 70, DDS_LENGTH_UNLIMITED, DDS_LENGTH_UNLIMITED);
  const dds_entity_t writer = topic > 0 ? dds_create_writer(pp, topic, q, nullptr) : topic;
  dds_delete_qos(q);
  if (writer <= 0) return 1;

  // The layer describes the writer on its next scan: the description's
  // instance then exists in the layer's writer.
  dds_guid_t g;
  if (dds_get_guid(writer, &g) != DDS_RETCODE_OK) return 1;
  static VaduzediMonitoring_DataWriterDescription key;
  std::memset(&key, 0, sizeof key);
  std::memcpy(key.guid.prefix, g.v, 12);
  key.guid.entity_id = (uint32_t{g.v[12]} << 24) | (uint32_t{g.v[13]} << 16) | (uint32_t{g.v[14]} << 8) | g.v[15];
  static char empty[] = "";
  key.type_name = key.topic_name = empty;
  if (!WaitUntil([](dds_entity_t w) { return dds_lookup_instance(w, &key) != DDS_HANDLE_NIL; }, descriptions)) return 1;
  if (waitForAcks && dds_wait_for_acks(descriptions, DDS_SECS(20)) != DDS_RETCODE_OK) return 1;
  const int rc = dds_DomainParticipantFactory_delete_participant(factory, participant);
  // Cyclone's orderly end sends the participant's last words (its
  // departure) before the process goes.
  dds_delete(DDS_CYCLONEDDS_HANDLE);
  return rc == 0 ? 0 : 1;
}

// A plain Cyclone DDS program (no layer) that describes itself on the
// monitoring topics with the generated types, as any Cyclone program built
// from the layer's IDL could: its participant (process id and user data),
// one data writer of its own (with a meta string) and that writer's
// statistics, once a second. The participant's description and the
// statistics go out in the given XCDR version; endpoint descriptions always
// in XCDR2 (their optional member needs it).
// Usage: vaduzedi-plain-writer DOMAIN XCDR SECONDS
#include <dds/dds.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "Monitoring.h"
#include "MonitoringTopics.h"

using vaduzedi::MonitoringTopic;

namespace {

dds_entity_t Writer(dds_entity_t pp, MonitoringTopic topic, int xcdr) {
  dds_qos_t* q = vaduzedi::MonitoringTopicQos(topic);
  const dds_entity_t t = dds_create_topic(pp, vaduzedi::MonitoringTopicDescriptor(topic),
                                          vaduzedi::MonitoringTopicName(topic), q, nullptr);
  const dds_data_representation_id_t rep = xcdr == 1 ? DDS_DATA_REPRESENTATION_XCDR1 : DDS_DATA_REPRESENTATION_XCDR2;
  dds_qset_data_representation(q, 1, &rep);
  const dds_entity_t w = t > 0 ? dds_create_writer(pp, t, q, nullptr) : t;
  dds_delete_qos(q);
  return w;
}

VaduzediMonitoring_Guid Wire(const dds_guid_t& g) {
  VaduzediMonitoring_Guid w;
  std::memcpy(w.prefix, g.v, 12);
  w.entity_id = (uint32_t{g.v[12]} << 24) | (uint32_t{g.v[13]} << 16) | (uint32_t{g.v[14]} << 8) | g.v[15];
  return w;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s DOMAIN XCDR SECONDS\n", argv[0]);
    return 2;
  }
  const int domain = std::atoi(argv[1]);
  const int xcdr = std::atoi(argv[2]) == 1 ? 1 : 2;
  const int seconds = std::atoi(argv[3]);
  std::string userData = "name=plain-xcdr" + std::to_string(xcdr) + ";namespace=/engine/test;";
  dds_qos_t* pq = dds_create_qos();
  dds_qset_userdata(pq, userData.data(), userData.size());
  const dds_entity_t pp = dds_create_participant(domain, pq, nullptr);
  dds_delete_qos(pq);
  if (pp <= 0) return 1;
  const dds_entity_t participantWriter = Writer(pp, MonitoringTopic::ParticipantDescription, xcdr);
  const dds_entity_t endpointWriter = Writer(pp, MonitoringTopic::WriterDescription, 2);
  const dds_entity_t statsWriter = Writer(pp, MonitoringTopic::WriterStatistics, xcdr);
  // The described writer: an ordinary topic of a generated type.
  const dds_entity_t topic = dds_create_topic(pp, &VaduzediMonitoring_Guid_desc, "PlainTopic", nullptr, nullptr);
  const dds_entity_t own = topic > 0 ? dds_create_writer(pp, topic, nullptr, nullptr) : topic;
  if (participantWriter <= 0 || endpointWriter <= 0 || statsWriter <= 0 || own <= 0) return 1;
  dds_guid_t pg, wg;
  dds_get_guid(pp, &pg);
  dds_get_guid(own, &wg);

  char host[] = "plain-host";
  char process[] = "plain-process";
  char typeName[] = "VaduzediMonitoring::Guid";
  char topicName[] = "PlainTopic";
  char meta[] = "plain-meta-string";
  const auto start = std::chrono::steady_clock::now();
  for (int round = 0; std::chrono::steady_clock::now() - start < std::chrono::seconds(seconds); round++) {
    VaduzediMonitoring_ParticipantDescription p;
    std::memset(&p, 0, sizeof p);
    p.guid = Wire(pg);
    p.guid.entity_id = 0x1c1;
    p.process_id = static_cast<uint32_t>(getpid());
    p.user_data._buffer = reinterpret_cast<uint8_t*>(&userData[0]);
    p.user_data._length = p.user_data._maximum = static_cast<uint32_t>(userData.size());
    p.host_name = host;
    p.process_name = process;
    dds_write(participantWriter, &p);

    VaduzediMonitoring_DataWriterDescription d;
    std::memset(&d, 0, sizeof d);
    d.guid = Wire(wg);
    d.participant_guid = p.guid;
    d.domain_id = domain;
    d.type_name = typeName;
    d.topic_name = topicName;
    d.meta_string = meta;
    d.qos.reliability.kind = 2;
    d.qos.history.depth = 5;
    dds_write(endpointWriter, &d);

    VaduzediMonitoring_DataWriterStatistics s;
    std::memset(&s, 0, sizeof s);
    s.guid = Wire(wg);
    s.duration.sec = round;
    s.sent_samples.count = 0x0100000000ull + static_cast<uint64_t>(round);  // beyond 32 bits
    s.sent_samples.bytes = 0x0200000000ull;
    s.publication_matched.count1 = 3;
    dds_write(statsWriter, &s);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  dds_delete(pp);
  return 0;
}

// The writing side of the topic page benchmark: a participant on the layer
// (so that its writer's monitoring description carries the type's meta
// string) that waits for a matched reader and then writes ~1 KiB samples at
// a fixed rate.
//
// Usage: topic_page_publisher DOMAIN RATE_HZ SECONDS
#include <dds/dds.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "BenchTypes.h"
#include "vaduzedi.h"
#include "vaduzedi_cyclone.h"

using namespace std::chrono;

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s DOMAIN RATE_HZ SECONDS\n", argv[0]);
    return 2;
  }
  const int domain = std::atoi(argv[1]);
  const int rate = std::atoi(argv[2]);
  const int seconds = std::atoi(argv[3]);
  if (rate <= 0 || seconds <= 0) return 2;

  dds_DomainParticipantFactory* factory = dds_DomainParticipantFactory_get_instance();
  dds_DomainParticipantQos pq;
  std::memset(&pq, 0, sizeof pq);
  dds_DomainParticipantQos_copy(&pq, dds_PARTICIPANT_QOS_DEFAULT);
  const std::string userData = "name=publisher;namespace=/bench;";
  pq.user_data.size = static_cast<uint32_t>(userData.size());
  std::memcpy(pq.user_data.value, userData.data(), userData.size());
  const dds_Property noProps[] = {{nullptr, nullptr}};
  _dds_DomainParticipant* participant =
      dds_DomainParticipantFactory_create_participant_w_props(factory, domain, &pq, nullptr, 0, noProps);
  dds_DomainParticipantQos_finalize(&pq);
  if (participant == nullptr) {
    std::fprintf(stderr, "topic_page_publisher: cannot join domain %d\n", domain);
    return 1;
  }
  const dds_entity_t pp = vaduzedi_DomainParticipant_get_cyclone_participant(participant);
  const dds_entity_t topic = dds_create_topic(pp, &capbench_Blob_desc, "BenchBlob", nullptr, nullptr);
  dds_qos_t* q = dds_create_qos();
  dds_qset_reliability(q, DDS_RELIABILITY_RELIABLE, DDS_SECS(1));
  dds_qset_history(q, DDS_HISTORY_KEEP_LAST, 64);
  const dds_entity_t writer = dds_create_writer(pp, topic, q, nullptr);
  dds_delete_qos(q);
  if (topic < 0 || writer < 0) {
    std::fprintf(stderr, "topic_page_publisher: cannot create the writer\n");
    return 1;
  }

  // Up to 120 s for the monitor to discover the writer and subscribe.
  bool matched = false;
  for (int i = 0; i < 12000 && !matched; ++i) {
    dds_publication_matched_status_t st;
    matched = dds_get_publication_matched_status(writer, &st) == 0 && st.current_count > 0;
    if (!matched) std::this_thread::sleep_for(milliseconds(10));
  }
  if (!matched) {
    std::fprintf(stderr, "topic_page_publisher: no reader matched\n");
    dds_DomainParticipantFactory_delete_participant(factory, participant);
    return 1;
  }

  std::vector<uint8_t> payload(1024 - 8, 0x5a);
  capbench_Blob blob{};
  blob.payload._length = blob.payload._maximum = static_cast<uint32_t>(payload.size());
  blob.payload._buffer = payload.data();
  auto next = steady_clock::now();
  const int total = rate * seconds;
  for (int i = 0; i < total; ++i) {
    blob.counter = static_cast<uint64_t>(i);
    if (dds_write(writer, &blob) == DDS_RETCODE_OK)
      vaduzedi_DomainParticipant_count_written(participant, writer, 1, 1024);
    next += microseconds(1000000 / rate);
    std::this_thread::sleep_until(next);
  }
  // Let the last samples be acknowledged before the writer goes.
  dds_wait_for_acks(writer, DDS_SECS(5));
  std::this_thread::sleep_for(milliseconds(500));
  dds_DomainParticipantFactory_delete_participant(factory, participant);
  return 0;
}

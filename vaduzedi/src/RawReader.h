// RawReader: a reader of a user topic that keeps the samples serialised.
// Its serialised take lends out the bytes as they came, with the writer's
// GUID (cached per publication handle when the writer matches, so that it
// stays known after the writer has gone) and the writer's RTPS sequence
// number. The QoS's time-based filter is applied here: per writer and
// instance, a sample that arrives sooner than the minimum separation after
// the last accepted one is dropped.
#pragma once

#include <dds/dds.h>

#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "Reader.h"
#include "UserTopic.h"

namespace vaduzedi {

class UserSubscriber;

class RawReader : public Reader {
 public:
  // Null when Cyclone refuses the reader.
  static std::shared_ptr<RawReader> Create(UserSubscriber* subscriber, std::shared_ptr<UserTopic> topic,
                                           const dds_DataReaderQos& qos);
  ~RawReader() override;

  int Take(dds_DataSeq* data, dds_SampleInfoSeq* infos, int32_t max_samples, uint32_t sample_states,
           uint32_t view_states, uint32_t instance_states) override;
  // Serialised take of at most max_samples samples (all when <= 0).
  int RawTake(dds_DataSeq* data, dds_SampleInfoSeq* infos, dds_UnsignedLongSeq* lengths, int32_t max_samples,
              uint32_t sample_states, uint32_t view_states, uint32_t instance_states);
  int RawReturnLoan(dds_DataSeq* data, dds_SampleInfoSeq* infos, dds_UnsignedLongSeq* lengths);

  // Deletes the Cyclone reader; returns once no listener call runs.
  void Close();
  UserTopic& Topic() const { return *m_topic; }
  void GetQos(dds_DataReaderQos& out) const;

 private:
  RawReader(UserSubscriber* subscriber, std::shared_ptr<UserTopic> topic, const dds_DataReaderQos& qos);
  static void OnDataAvailable(dds_entity_t reader, void* arg);
  static void OnSubscriptionMatched(dds_entity_t reader, const dds_subscription_matched_status_t status, void* arg);
  void CacheWriter(dds_entity_t reader, dds_instance_handle_t publication);
  dds_Guid_t WriterGuid(dds_instance_handle_t publication);

  const std::shared_ptr<UserTopic> m_topic;
  dds_DataReaderQos m_qos{};
  dds_duration_t m_minimumSeparation = 0;
  dds_entity_t m_reader = 0;

  std::mutex m_writersMutex;
  std::unordered_map<dds_instance_handle_t, dds_Guid_t> m_writers;

  std::mutex m_takeMutex;
  std::map<std::pair<dds_instance_handle_t, dds_instance_handle_t>, int64_t> m_lastAccepted;
};

}  // namespace vaduzedi

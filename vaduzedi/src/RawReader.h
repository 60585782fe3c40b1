// RawReader: a reader of a user topic that keeps the samples serialised.
// Its serialised take lends out the bytes as they came, with the writer's
// GUID (cached per publication handle when the writer matches, so that it
// stays known after the writer has gone) and the writer's RTPS sequence
// number. The QoS's time-based filter is applied here: per writer and
// instance, a sample that arrives sooner than the minimum separation after
// the last accepted one is dropped. The raw sertype puts every sample of a
// topic in one Cyclone instance, so the instance of a keyed topic's sample
// is told by the values of its key members, decoded from its bytes.
#pragma once

#include <dds/dds.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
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
  // True on a thread that is inside this reader's listener (where deleting
  // the reader would wait for itself).
  bool InOwnListener() const;
  UserTopic& Topic() const { return *m_topic; }
  // The Cyclone reader (0 once closed).
  dds_entity_t Cyclone() {
    std::lock_guard<std::mutex> lock(m_takeMutex);
    return m_reader;
  }
  void GetQos(dds_DataReaderQos& out) const;

 private:
  RawReader(UserSubscriber* subscriber, std::shared_ptr<UserTopic> topic, const dds_DataReaderQos& qos);
  static void OnDataAvailable(dds_entity_t reader, void* arg);
  static void OnSubscriptionMatched(dds_entity_t reader, const dds_subscription_matched_status_t status, void* arg);
  void CacheWriter(dds_entity_t reader, dds_instance_handle_t publication);
  dds_Guid_t WriterGuid(dds_instance_handle_t publication);
  // The instance of a sample: the values of its key members as bytes;
  // empty for a keyless topic or a sample that does not decode.
  std::string InstanceKey(const void* bytes, uint32_t size) const;

  const std::shared_ptr<UserTopic> m_topic;
  dds_DataReaderQos m_qos{};
  dds_duration_t m_minimumSeparation = 0;
  dds_entity_t m_reader = 0;

  std::mutex m_writersMutex;
  std::unordered_map<dds_instance_handle_t, dds_Guid_t> m_writers;

  std::mutex m_takeMutex;
  // Arrival time of the last accepted sample, per writer and instance; a
  // bounded table (remote writers choose the keys): when full it starts
  // afresh, which can only let a sample through.
  std::map<std::pair<dds_instance_handle_t, std::string>, int64_t> m_lastAccepted;
};

}  // namespace vaduzedi

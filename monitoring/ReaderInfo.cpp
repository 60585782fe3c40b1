#include "ReaderInfo.h"

#include <cstring>

namespace {
void ClampPayload(dds_UserDataQosPolicy& payload) {
  if (payload.size > sizeof payload.value) payload.size = sizeof payload.value;
}
}  // namespace

ReaderInfo::ReaderInfo() {
  std::memset(&m_qos, 0, sizeof m_qos);
  std::memset(&m_sedp, 0, sizeof m_sedp);
}

ReaderInfo::~ReaderInfo() { dds_DataReaderQos_finalize(&m_qos); }

void ReaderInfo::SetQos(dds_DataReaderQos const& qos) {
  dds_DataReaderQos_finalize(&m_qos);
  std::memset(&m_qos, 0, sizeof m_qos);
  dds_DataReaderQos_copy(&m_qos, &qos);
  ClampPayload(m_qos.user_data);
}

void ReaderInfo::SetSedp(dds_SubscriptionBuiltinTopicData const& sedp) {
  m_sedp = sedp;
  ClampPayload(m_sedp.user_data);
  ClampPayload(m_sedp.topic_data);
  ClampPayload(m_sedp.group_data);
  // The copy's partition sequence belongs to the caller: keep none of it.
  std::memset(&m_sedp.partition, 0, sizeof m_sedp.partition);
  SetPartitions(sedp.partition.name);
}

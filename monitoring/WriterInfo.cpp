#include "WriterInfo.h"

#include <cstring>

namespace {
void ClampPayload(dds_UserDataQosPolicy& payload) {
  if (payload.size > sizeof payload.value) payload.size = sizeof payload.value;
}
}  // namespace

WriterInfo::WriterInfo() {
  std::memset(&m_qos, 0, sizeof m_qos);
  std::memset(&m_sedp, 0, sizeof m_sedp);
}

WriterInfo::~WriterInfo() { dds_DataWriterQos_finalize(&m_qos); }

void WriterInfo::SetQos(dds_DataWriterQos const& qos) {
  dds_DataWriterQos_finalize(&m_qos);
  std::memset(&m_qos, 0, sizeof m_qos);
  dds_DataWriterQos_copy(&m_qos, &qos);
  ClampPayload(m_qos.user_data);
  CountQosChange();
}

void WriterInfo::SetSedp(dds_PublicationBuiltinTopicData const& sedp) {
  dds_PublicationBuiltinTopicData copy;
  std::memcpy(&copy, &sedp, sizeof copy);
  ClampPayload(copy.user_data);
  ClampPayload(copy.topic_data);
  ClampPayload(copy.group_data);
  // The copy's partition sequence belongs to the caller: keep none of it.
  std::memset(&copy.partition, 0, sizeof copy.partition);
  // Byte for byte, as the record is kept: discovery hands a known
  // endpoint's unchanged record again.
  if (std::memcmp(&copy, &m_sedp, sizeof copy) != 0) {
    std::memcpy(&m_sedp, &copy, sizeof m_sedp);
    CountQosChange();
  }
  SetPartitions(sedp.partition.name);
}

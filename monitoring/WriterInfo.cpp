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
}

void WriterInfo::SetSedp(dds_PublicationBuiltinTopicData const& sedp) {
  m_sedp = sedp;
  ClampPayload(m_sedp.user_data);
  ClampPayload(m_sedp.topic_data);
  ClampPayload(m_sedp.group_data);
  // The copy's partition sequence belongs to the caller: keep none of it.
  std::memset(&m_sedp.partition, 0, sizeof m_sedp.partition);
  SetPartitions(sedp.partition.name);
}

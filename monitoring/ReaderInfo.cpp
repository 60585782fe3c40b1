/*
 * Keeps a reader's QoS and discovery record. The QoS is zeroed at construction, so the first
 * finalize never meets indeterminate pointers, and each replacement releases the previous copy
 * first.
 */
#include "ReaderInfo.h"

#include <cstring>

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
  CountQosChange();
}

void ReaderInfo::SetSedp(dds_SubscriptionBuiltinTopicData const& sedp) { KeepSedp(m_sedp, sedp); }

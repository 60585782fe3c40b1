/*
 * Writer counterpart of ReaderInfo.cpp: a zeroed QoS at construction, and on each SetQos the old
 * QoS is released, then copied anew, clamped and counted.
 */
#include "WriterInfo.h"

#include <cstring>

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

void WriterInfo::SetSedp(dds_PublicationBuiltinTopicData const& sedp) { KeepSedp(m_sedp, sedp); }

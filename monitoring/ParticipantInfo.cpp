/*
 * Keeps a participant's QoS in a zeroed buffer that is finalized before each copy and at
 * destruction, capping user data to its buffer.
 */
#include "ParticipantInfo.h"

#include <cstring>

ParticipantInfo::ParticipantInfo() { std::memset(&m_qos, 0, sizeof m_qos); }

ParticipantInfo::~ParticipantInfo() { dds_DomainParticipantQos_finalize(&m_qos); }

void ParticipantInfo::SetQos(dds_DomainParticipantQos const& qos) {
  dds_DomainParticipantQos_finalize(&m_qos);
  dds_DomainParticipantQos_copy(&m_qos, &qos);
  if (m_qos.user_data.size > sizeof m_qos.user_data.value) m_qos.user_data.size = sizeof m_qos.user_data.value;
}

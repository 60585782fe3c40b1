#pragma once

#include <cstdint>

#include "EntityInfo.h"
#include "IpAddress.h"

// A domain participant of a watched domain.
class ParticipantInfo : public EntityInfo {
 public:
  ParticipantInfo();
  ~ParticipantInfo() override;

  int32_t m_domainId = -1;           // domain in which it was discovered
  int64_t m_userCpuTime = 0;         // nanoseconds
  int64_t m_userCpuTimeChange = 0;   // nanoseconds
  int64_t m_kernelCpuTime = 0;       // nanoseconds
  int64_t m_kernelCpuTimeChange = 0; // nanoseconds
  uint64_t m_physicalMemoryBytes = 0;
  uint64_t m_totalMemoryBytes = 0;
  IpAddress m_ipAddress;             // 0.0.0.0 while unknown
  uint32_t m_processId = 0;

  // The participant's QoS as far as known (user data, entity factory).
  dds_DomainParticipantQos& GetQos() { return m_qos; }
  dds_DomainParticipantQos const& GetQos() const { return m_qos; }
  // Releases the stored QoS and stores a copy of the given one; a user data
  // size above 256 is stored as 256.
  void SetQos(dds_DomainParticipantQos const& qos);

 private:
  dds_DomainParticipantQos m_qos;
};

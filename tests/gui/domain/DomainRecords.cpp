/*
 * Builds the registry records that the domain page tests hand to the page: participant Guids told
 * apart by a number, endpoint Guids that share their participant's prefix, and shared
 * ParticipantInfo, WriterInfo and ReaderInfo records. Writers and readers go through one template,
 * so both kinds get the same fields set.
 */
#include "DomainRecords.h"

#include <algorithm>
#include <cstring>

namespace domaintest {

Guid ParticipantGuid(uint32_t number) {
  Guid g;
  const uint8_t prefix[8] = {0x01, 0x0F, 0x00, 0xA2, 0x00, 0x00, 0x00, 0x05};
  std::memcpy(g.prefix, prefix, 8);
  // The number fills prefix bytes 8 to 11, most significant first: 0x01020304 gives 01 02 03 04,
  // so ParticipantGuid(1) and ParticipantGuid(2) differ only in byte 11.
  g.prefix[8] = static_cast<uint8_t>(number >> 24);
  g.prefix[9] = static_cast<uint8_t>(number >> 16);
  g.prefix[10] = static_cast<uint8_t>(number >> 8);
  g.prefix[11] = static_cast<uint8_t>(number);
  return g;
}

Guid EndpointGuid(const Guid& participant, uint32_t entityId) {
  // Only entityId is replaced, so the endpoint's prefix always equals its participant's.
  Guid g = participant;
  g.entityId = entityId;
  return g;
}

std::shared_ptr<ParticipantInfo> MakeParticipant(const Guid& guid, int domainId, const std::string& userData) {
  auto participant = std::make_shared<ParticipantInfo>();
  participant->m_guid = guid;
  participant->m_domainId = domainId;
  dds_DomainParticipantQos qos;
  // At most 256 bytes of userData are copied and the size records how many; the memset leaves the
  // rest zero, and empty userData gives size 0.
  std::memset(&qos, 0, sizeof qos);
  std::memcpy(qos.user_data.value, userData.data(), std::min<std::size_t>(userData.size(), 256));
  qos.user_data.size = static_cast<uint32_t>(std::min<std::size_t>(userData.size(), 256));
  participant->SetQos(qos);
  return participant;
}

template <class Info>
std::shared_ptr<Info> MakeEndpoint(const Guid& guid, const std::string& topic, const std::string& type) {
  auto endpoint = std::make_shared<Info>();
  endpoint->m_guid = guid;
  // The owner comes from the endpoint's own Guid, so the record belongs to whichever participant
  // EndpointGuid was given.
  endpoint->m_participantGuid = guid.ParticipantGuid();
  endpoint->SetTopicName(topic);
  endpoint->SetTypeName(type);
  return endpoint;
}

std::shared_ptr<WriterInfo> MakeWriter(const Guid& guid, const std::string& topic, const std::string& type) {
  return MakeEndpoint<WriterInfo>(guid, topic, type);
}

std::shared_ptr<ReaderInfo> MakeReader(const Guid& guid, const std::string& topic, const std::string& type) {
  return MakeEndpoint<ReaderInfo>(guid, topic, type);
}

}  // namespace domaintest

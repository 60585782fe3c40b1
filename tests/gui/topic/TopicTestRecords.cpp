/*
 * Builds Guids and writer or reader records for the topic page tests. Each record carries a
 * discovery record whose reliability, durability and ownership kinds come from plain integers,
 * plus a meta string.
 */
#include "TopicTestRecords.h"

#include <cstring>

namespace topictest {

// Sets prefix bytes 0 and 1 to fixed values and copies `peer` into bytes 8 to 11 in host byte
// order. Equal peers therefore give equal prefixes, whatever the entity id.
Guid MakeGuid(uint32_t peer, uint32_t entityId) {
  Guid guid;
  guid.prefix[0] = 0x01;
  guid.prefix[1] = 0x0F;
  std::memcpy(&guid.prefix[8], &peer, sizeof peer);
  guid.entityId = entityId;
  return guid;
}

// The discovery record is zeroed before the three kinds are set, so every other field reads as
// zero. The ints are cast straight to the enum types, with no range check.
std::shared_ptr<WriterInfo> MakeWriter(const Guid& guid, const Kinds& kinds, const std::string& meta) {
  auto writer = std::make_shared<WriterInfo>();
  writer->m_guid = guid;
  writer->m_participantGuid = guid.ParticipantGuid();
  dds_PublicationBuiltinTopicData sedp;
  std::memset(&sedp, 0, sizeof sedp);
  sedp.reliability.kind = static_cast<dds_ReliabilityQosPolicyKind>(kinds.reliability);
  sedp.durability.kind = static_cast<dds_DurabilityQosPolicyKind>(kinds.durability);
  sedp.ownership.kind = static_cast<dds_OwnershipQosPolicyKind>(kinds.ownership);
  writer->SetSedp(sedp);
  writer->SetMetaString(meta);
  return writer;
}

// Mirrors MakeWriter for a reader, using the subscription discovery record instead of the
// publication one.
std::shared_ptr<ReaderInfo> MakeReader(const Guid& guid, const Kinds& kinds, const std::string& meta) {
  auto reader = std::make_shared<ReaderInfo>();
  reader->m_guid = guid;
  reader->m_participantGuid = guid.ParticipantGuid();
  dds_SubscriptionBuiltinTopicData sedp;
  std::memset(&sedp, 0, sizeof sedp);
  sedp.reliability.kind = static_cast<dds_ReliabilityQosPolicyKind>(kinds.reliability);
  sedp.durability.kind = static_cast<dds_DurabilityQosPolicyKind>(kinds.durability);
  sedp.ownership.kind = static_cast<dds_OwnershipQosPolicyKind>(kinds.ownership);
  reader->SetSedp(sedp);
  reader->SetMetaString(meta);
  return reader;
}

}  // namespace topictest

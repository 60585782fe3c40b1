/*
 * Defines the Guid item data's destructor and builds the Guids of domain nodes.
 */
#include "GuidTreeItemData.h"

GuidTreeItemData::~GuidTreeItemData() = default;

Guid DomainNodeGuid(int domainId) {
  Guid guid;
  guid.prefix[0] = static_cast<uint8_t>(domainId & 0xFF);
  guid.entityId = 0xFFFFFFFFu;
  return guid;
}

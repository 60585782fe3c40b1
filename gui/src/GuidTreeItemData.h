// Item data of a tree node that stands for a participant, or for a domain
// (a Guid that no entity has: see DomainNodeGuid).
#pragma once

#include "Guid.h"

#include <wx/treebase.h>

class GuidTreeItemData : public wxTreeItemData {
public:
  GuidTreeItemData() = default;
  explicit GuidTreeItemData(const Guid& guid) : m_guid(guid) {}
  ~GuidTreeItemData() override;

  Guid m_guid;
};

// The Guid of a domain node: prefix byte 0 holds the domain id's low 8 bits,
// the other prefix bytes are 0 and the entity id is 0xFFFFFFFF.
Guid DomainNodeGuid(int domainId);
// True for the Guid of a domain node (entity id 0xFFFFFFFF).
inline bool IsDomainNodeGuid(const Guid& guid) { return guid.entityId == 0xFFFFFFFFu; }
// The domain id that a domain node's Guid carries.
inline int DomainIdOfNodeGuid(const Guid& guid) { return guid.prefix[0]; }

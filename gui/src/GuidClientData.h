// Client data that holds one Guid: the participant of a participant page,
// the entity of a graph node.
#pragma once

#include "Guid.h"

#include <wx/clntdata.h>

class GuidClientData : public wxClientData {
public:
  GuidClientData() = default;
  explicit GuidClientData(const Guid& guid) : m_guid(guid) {}
  ~GuidClientData() override;

  Guid m_guid;
};

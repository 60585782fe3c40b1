// The main window: toolbars, the three entity and topic trees, the page
// notebook with the start page, and the QoS and status grids of the entity
// selected last.
#pragma once

#include "MonitorFrameBase.h"

#include <memory>
#include <string>
#include <tuple>
#include <vector>

class EntityInfo;

class MonitorFrame : public MonitorFrameBase {
public:
  MonitorFrame(wxWindow* parent, wxWindowID id, const wxString& title);
  ~MonitorFrame() override;

protected:
  std::shared_ptr<EntityInfo> m_selectedEntity;
  std::vector<std::tuple<int, std::string, std::string>> m_topicSet;
};

// The main frame with its protected parts opened to the tests, and records
// of the registry built by hand.
#pragma once

#include "GuidTreeItemData.h"
#include "MonitorFrame.h"
#include "ParticipantInfo.h"
#include "ReaderInfo.h"
#include "TreeNodeData.h"
#include "WriterInfo.h"

#include <wx/treectrl.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

class FrameProbe : public MonitorFrame {
public:
  using MonitorFrame::MonitorFrame;
  using MonitorFrame::CheckCaptureStorage;
  using MonitorFrame::ClosePage;
  using MonitorFrame::m_selectedEntity;
  using MonitorFrame::m_topicSet;
  using MonitorFrame::SetFocused;
  using MonitorFrameBase::m_entityNotebook;
  using MonitorFrameBase::m_entityTreeByDomain;
  using MonitorFrameBase::m_entityTreeByIp;
  using MonitorFrameBase::m_topicTree;

  // Work run once, the next time a full rebuild has drawn the trees and not
  // yet indexed their items.
  std::function<void()> m_whenTreesRedrawn;

protected:
  void OnTreesRedrawn() override {
    if (!m_whenTreesRedrawn) return;
    const std::function<void()> work = std::move(m_whenTreesRedrawn);
    m_whenTreesRedrawn = nullptr;
    work();
  }
};

namespace frametest {

using Entities = std::vector<std::shared_ptr<EntityInfo>>;

// A Guid whose prefix starts with `tag` (the other prefix bytes fixed) and
// whose entity id is `entityId`.
inline Guid MakeGuid(uint32_t tag, uint32_t entityId = 0) {
  Guid guid;
  const uint8_t prefix[12] = {static_cast<uint8_t>(tag >> 24), static_cast<uint8_t>(tag >> 16),
                              static_cast<uint8_t>(tag >> 8), static_cast<uint8_t>(tag), 0, 0, 0, 1, 0, 0, 0, 2};
  std::memcpy(guid.prefix, prefix, 12);
  guid.entityId = entityId;
  return guid;
}

inline std::shared_ptr<ParticipantInfo> Participant(const Guid& guid, int domainId,
                                                    std::initializer_list<uint8_t> ip,
                                                    const std::string& userData = std::string(),
                                                    bool disposed = false) {
  auto p = std::make_shared<ParticipantInfo>();
  p->m_guid = guid;
  p->m_domainId = domainId;
  size_t i = 0;
  for (uint8_t octet : ip) p->m_ipAddress.octets[i++] = octet;
  std::memcpy(p->GetQos().user_data.value, userData.data(), userData.size());
  p->GetQos().user_data.size = static_cast<uint32_t>(userData.size());
  p->m_disposed = disposed;
  return p;
}

template <class Info = WriterInfo>
std::shared_ptr<Info> Endpoint(const Guid& participant, uint32_t entityId, const std::string& topic,
                               const std::string& type, bool disposed = false) {
  auto e = std::make_shared<Info>();
  e->m_guid = participant;
  e->m_guid.entityId = entityId;
  e->m_participantGuid = participant.ParticipantGuid();
  e->SetTopicName(topic);
  e->SetTypeName(type);
  e->m_disposed = disposed;
  return e;
}

// The children of an item, in order.
inline std::vector<wxTreeItemId> Children(wxTreeCtrl* tree, const wxTreeItemId& parent) {
  std::vector<wxTreeItemId> out;
  wxTreeItemIdValue cookie;
  for (wxTreeItemId c = tree->GetFirstChild(parent, cookie); c.IsOk(); c = tree->GetNextChild(parent, cookie)) {
    out.push_back(c);
  }
  return out;
}

// The labels of the two levels under the hidden root, a child indented by
// two blanks.
inline std::vector<std::string> Outline(wxTreeCtrl* tree) {
  std::vector<std::string> out;
  for (const wxTreeItemId& group : Children(tree, tree->GetRootItem())) {
    out.push_back(tree->GetItemText(group).utf8_string());
    for (const wxTreeItemId& item : Children(tree, group)) {
      out.push_back("  " + tree->GetItemText(item).utf8_string());
      if (tree->GetChildrenCount(item) != 0) out.push_back("  (has children)");
    }
  }
  return out;
}

// Every item under the hidden root, in display order.
inline std::vector<wxTreeItemId> AllItems(wxTreeCtrl* tree) {
  std::vector<wxTreeItemId> out;
  for (const wxTreeItemId& group : Children(tree, tree->GetRootItem())) {
    out.push_back(group);
    for (const wxTreeItemId& item : Children(tree, group)) out.push_back(item);
  }
  return out;
}

inline const GuidTreeItemData* GuidData(wxTreeCtrl* tree, const wxTreeItemId& item) {
  return dynamic_cast<const GuidTreeItemData*>(tree->GetItemData(item));
}

}  // namespace frametest

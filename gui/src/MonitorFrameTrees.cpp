#include "MonitorFrame.h"

#include "EndpointInfo.h"
#include "GuidText.h"
#include "GuidTreeItemData.h"
#include "Monitor.h"
#include "ParticipantInfo.h"
#include "ParticipantNamesAndStatisticsTexts.h"
#include "TreeNodeData.h"
#include "Utf8Text.h"
#include "VaduzEdiMonitorApp.h"

#include <wx/settings.h>

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

// The three trees: by domain, by address, and the topic tree.

namespace {

using TopicEntry = MonitorFrame::TopicEntry;

// Rebuilds the two levels under a tree's hidden root in place: items are
// taken over in order and only what differs is changed; items left over at
// the end of a level are deleted.
class TreeRebuild {
public:
  explicit TreeRebuild(wxTreeCtrl* tree) : m_tree(tree), m_firstLevel(Children(tree, tree->GetRootItem())) {}

  // The next first-level item, with its label; its index is the number of
  // groups taken before it.
  wxTreeItemId NextGroup(const wxString& label) {
    wxTreeItemId item;
    if (m_firstLevelNext < m_firstLevel.size()) {
      item = m_firstLevel[m_firstLevelNext++];
      SetText(item, label);
      m_groups.push_back({item, Children(m_tree, item), 0});
    } else {
      item = m_tree->AppendItem(m_tree->GetRootItem(), label);
      m_groups.push_back({item, {}, 0});
    }
    return item;
  }

  // Deletes the first-level items after the last group taken.
  void EndGroups() {
    for (size_t i = m_firstLevelNext; i < m_firstLevel.size(); ++i) m_tree->Delete(m_firstLevel[i]);
    m_firstLevel.clear();
  }

  // The next second-level item of a group, with its label.
  wxTreeItemId NextChild(size_t group, const wxString& label) {
    Group& g = m_groups[group];
    if (g.next < g.children.size()) {
      const wxTreeItemId item = g.children[g.next++];
      SetText(item, label);
      return item;
    }
    return m_tree->AppendItem(g.item, label);
  }

  // Deletes each group's children after the last one taken, then expands
  // every item.
  void Finish() {
    for (Group& g : m_groups) {
      for (size_t i = g.next; i < g.children.size(); ++i) m_tree->Delete(g.children[i]);
    }
    m_groups.clear();
    m_tree->ExpandAll();
  }

private:
  struct Group {
    wxTreeItemId item;
    std::vector<wxTreeItemId> children;
    size_t next;
  };

  static std::vector<wxTreeItemId> Children(wxTreeCtrl* tree, const wxTreeItemId& parent) {
    std::vector<wxTreeItemId> children;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = tree->GetFirstChild(parent, cookie); c.IsOk(); c = tree->GetNextChild(parent, cookie)) {
      children.push_back(c);
    }
    return children;
  }

  void SetText(const wxTreeItemId& item, const wxString& label) {
    if (m_tree->GetItemText(item) != label) m_tree->SetItemText(item, label);
  }

  wxTreeCtrl* m_tree;
  std::vector<wxTreeItemId> m_firstLevel;
  size_t m_firstLevelNext = 0;
  std::vector<Group> m_groups;
};

// Gives an item new item data unless what it holds is equal; the tree owns
// the data, and the object replaced is deleted.
void SetGuidData(wxTreeCtrl* tree, const wxTreeItemId& item, const Guid& guid) {
  wxTreeItemData* old = tree->GetItemData(item);
  if (auto* data = dynamic_cast<GuidTreeItemData*>(old); data && data->m_guid == guid) return;
  tree->SetItemData(item, new GuidTreeItemData(guid));
  delete old;
}

void SetTopicData(wxTreeCtrl* tree, const wxTreeItemId& item, const TopicEntry& entry) {
  wxTreeItemData* old = tree->GetItemData(item);
  if (auto* data = dynamic_cast<TreeNodeData<TopicEntry>*>(old); data && data->m_value == entry) return;
  tree->SetItemData(item, new TreeNodeData<TopicEntry>(entry));
  delete old;
}

void SetNoData(wxTreeCtrl* tree, const wxTreeItemId& item) {
  wxTreeItemData* old = tree->GetItemData(item);
  if (!old) return;
  tree->SetItemData(item, nullptr);
  delete old;
}

void SetTextColour(wxTreeCtrl* tree, const wxTreeItemId& item, const wxColour& colour) {
  if (tree->GetItemTextColour(item) != colour) tree->SetItemTextColour(item, colour);
}

wxString DomainLabel(int domainId) { return wxString::Format("domain %d", domainId); }

uint32_t PrefixWord(const Guid& guid, int word) {
  const uint8_t* p = guid.prefix + 4 * word;
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
         static_cast<uint32_t>(p[3]);
}

// "Participant[/namespace/name](a.b.c.d)" when the user data names the
// participant, else its GUID prefix as three hex words.
wxString ParticipantLabel(const ParticipantInfo& participant) {
  const uint8_t* ip = participant.m_ipAddress.octets;
  wxString namespaceName;
  wxString name;
  if (GetUserDataToName(participant.GetQos().user_data, &namespaceName, &name)) {
    return wxString::Format("Participant[/%s/%s](%u.%u.%u.%u)", namespaceName, name, ip[0], ip[1], ip[2], ip[3]);
  }
  const Guid& guid = participant.m_guid;
  return wxString::Format("Participant[%X-%X-%X](%u.%u.%u.%u)", PrefixWord(guid, 0), PrefixWord(guid, 1),
                          PrefixWord(guid, 2), ip[0], ip[1], ip[2], ip[3]);
}

bool IsDisposedShown() { return wxGetApp().IsDisposedEntitiesShown(); }

}  // namespace

// Trees

void MonitorFrame::SetEntityList(const std::vector<int>& domainIds,
                                 const std::vector<std::shared_ptr<EntityInfo>>& entities) {
  // Record fields are read under the entity lock, which is let go before any
  // window work.
  std::vector<ParticipantRow> participants;
  {
    auto lock = Monitor::GetInstance().LockEntities();
    UpdateTopicSet(domainIds, entities);
    for (const auto& entity : entities) {
      const auto* participant = dynamic_cast<const ParticipantInfo*>(entity.get());
      if (!participant) continue;
      participants.push_back({participant->m_guid, participant->m_domainId, participant->m_ipAddress,
                              participant->m_disposed, ParticipantLabel(*participant)});
    }
  }

  ClosePagesWhoseSubjectHasGone(domainIds, entities);

  m_entityTreeByDomain->Freeze();
  RefreshTreeByDomain(domainIds, participants);
  m_entityTreeByDomain->Thaw();
  m_entityTreeByIp->Freeze();
  RefreshTreeByIp(participants);
  m_entityTreeByIp->Thaw();
  m_topicTree->Freeze();
  RefreshTopicTree(domainIds);
  m_topicTree->Thaw();
}

void MonitorFrame::UpdateTopicSet(const std::vector<int>&, const std::vector<std::shared_ptr<EntityInfo>>& entities) {
  m_topicSet.clear();
  // Each endpoint's owner is the first record with its participant's Guid;
  // the index is built once per rebuild.
  std::unordered_map<Guid, const EntityInfo*> firstByGuid;
  firstByGuid.reserve(entities.size());
  for (const auto& entity : entities) {
    if (entity) firstByGuid.emplace(entity->m_guid, entity.get());
  }
  std::set<TopicEntry> seen;
  for (const auto& entity : entities) {
    const auto* endpoint = dynamic_cast<const EndpointInfo*>(entity.get());
    if (!endpoint || endpoint->m_disposed || !endpoint->m_guid.IsUserDefined()) continue;
    const auto owner = firstByGuid.find(endpoint->m_participantGuid);
    if (owner == firstByGuid.end()) continue;
    const auto* participant = dynamic_cast<const ParticipantInfo*>(owner->second);
    if (!participant) continue;
    TopicEntry entry(participant->m_domainId, endpoint->GetTopicName(), endpoint->GetTypeName());
    if (seen.insert(entry).second) m_topicSet.push_back(std::move(entry));
  }
}

void MonitorFrame::RefreshTreeByDomain(const std::vector<int>& domainIds,
                                       const std::vector<ParticipantRow>& participants) {
  wxTreeCtrl* tree = m_entityTreeByDomain;
  TreeRebuild rebuild(tree);
  std::unordered_map<int, size_t> groupOf;
  for (int domainId : domainIds) {
    const wxTreeItemId item = rebuild.NextGroup(DomainLabel(domainId));
    SetGuidData(tree, item, DomainNodeGuid(domainId));
    groupOf[domainId] = groupOf.size();
  }
  rebuild.EndGroups();

  const bool disposedShown = IsDisposedShown();
  const wxColour grey = wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT);
  const wxColour normal = wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOXTEXT);
  for (const ParticipantRow& p : participants) {
    if (p.disposed && !disposedShown) continue;
    const auto group = groupOf.find(p.domainId);
    if (group == groupOf.end()) continue;
    const wxTreeItemId item = rebuild.NextChild(group->second, p.label);
    SetGuidData(tree, item, p.guid);
    SetTextColour(tree, item, p.disposed ? grey : normal);
  }
  rebuild.Finish();
}

void MonitorFrame::RefreshTreeByIp(const std::vector<ParticipantRow>& participants) {
  wxTreeCtrl* tree = m_entityTreeByIp;
  TreeRebuild rebuild(tree);
  // Every address, also of hidden participants, ordered by its little-endian
  // value.
  std::map<uint32_t, size_t> groupOf;
  for (const ParticipantRow& p : participants) groupOf.emplace(p.ipAddress.LittleEndianValue(), 0);
  size_t next = 0;
  for (auto& [value, group] : groupOf) {
    const uint8_t octets[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                               static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    const wxTreeItemId item =
        rebuild.NextGroup(wxString::Format("%u.%u.%u.%u", octets[0], octets[1], octets[2], octets[3]));
    SetNoData(tree, item);
    group = next++;
  }
  rebuild.EndGroups();

  const bool disposedShown = IsDisposedShown();
  const wxColour grey = wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT);
  const wxColour normal = wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOXTEXT);
  for (const ParticipantRow& p : participants) {
    if (p.disposed && !disposedShown) continue;
    const wxTreeItemId item = rebuild.NextChild(groupOf[p.ipAddress.LittleEndianValue()], p.label);
    SetGuidData(tree, item, p.guid);
    SetTextColour(tree, item, p.disposed ? grey : normal);
  }
  rebuild.Finish();
}

void MonitorFrame::RefreshTopicTree(const std::vector<int>& domainIds) {
  wxTreeCtrl* tree = m_topicTree;
  TreeRebuild rebuild(tree);
  std::unordered_map<int, size_t> groupOf;
  for (int domainId : domainIds) {
    const wxTreeItemId item = rebuild.NextGroup(DomainLabel(domainId));
    SetGuidData(tree, item, DomainNodeGuid(domainId));
    groupOf[domainId] = groupOf.size();
  }
  rebuild.EndGroups();

  for (const TopicEntry& entry : m_topicSet) {
    const auto group = groupOf.find(std::get<0>(entry));
    if (group == groupOf.end()) continue;
    const wxString label =
        wxString::Format("%s [%s]", Utf8Text(std::get<1>(entry)), Utf8Text(std::get<2>(entry)));
    SetTopicData(tree, rebuild.NextChild(group->second, label), entry);
  }
  rebuild.Finish();
}

void MonitorFrame::SetFocused(wxTreeCtrl* tree, const Guid& guid) {
  // Depth-first over every item, also those under collapsed items and those
  // scrolled out of view.
  std::vector<wxTreeItemId> stack;
  const wxTreeItemId root = tree->GetRootItem();
  if (!root.IsOk()) return;
  wxTreeItemId found;
  std::vector<wxTreeItemId> level;
  auto pushChildren = [&](const wxTreeItemId& parent) {
    level.clear();
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = tree->GetFirstChild(parent, cookie); c.IsOk(); c = tree->GetNextChild(parent, cookie)) {
      level.push_back(c);
    }
    stack.insert(stack.end(), level.rbegin(), level.rend());
  };
  pushChildren(root);
  while (!stack.empty()) {
    const wxTreeItemId item = stack.back();
    stack.pop_back();
    const auto* data = dynamic_cast<const GuidTreeItemData*>(tree->GetItemData(item));
    if (data && data->m_guid == guid) {
      found = item;
      break;
    }
    pushChildren(item);
  }
  if (!found.IsOk()) return;

  wxEventBlocker blocker(tree);
  if (!tree->IsSelected(found)) tree->SelectItem(found);
  tree->EnsureVisible(found);
}

void MonitorFrame::RefreshFromMonitor() {
  Monitor& monitor = Monitor::GetInstance();
  SetEntityList(monitor.GetWatchedDomainIdList(), monitor.GetEntityList());
}

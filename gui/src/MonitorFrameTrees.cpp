/*
 * Keeps three trees in step with the entity registry: participants by domain, participants by
 * address and topics by domain. A full rebuild (SetEntityList) reads the records once under the
 * entity lock and fills m_topicSet and the per-record index through IndexRecords. It then redraws
 * each tree with TreeRebuild, which reuses items in order, and IndexTreeItems ties the drawn items
 * into that index. Between rebuilds, ApplyChanges reads only the marked records, compares them
 * with the index (m_participants, m_endpoints, m_topics and the item groups) and inserts, removes
 * or relabels single items. Order-keyed multimaps keep siblings in registry order, and topics
 * whose first endpoint changed wait in m_topicsToPlace for PlaceMovedTopics; ReconcileQuietChanges
 * marks records that differ from the index without having sent a change.
 */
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
  // The first-level items are listed once, at construction, and the tree must already have its
  // root. Calls go NextGroup for each group, then EndGroups, then NextChild for any group, then
  // Finish. With three old domain items and two domains now, the first two are relabeled and
  // reused and the third is deleted with its children.
  explicit TreeRebuild(wxTreeCtrl* tree) : m_tree(tree), m_firstLevel(Children(tree, tree->GetRootItem())) {}

  // The next first-level item, with its label; its index is the number of
  // groups taken before it.
  wxTreeItemId NextGroup(const wxString& label) {
    wxTreeItemId item;
    if (m_firstLevelNext < m_firstLevel.size()) {
      item = m_firstLevel[m_firstLevelNext++];
      SetText(item, label);
      // A reused item brings its old children, which NextChild hands out again in their order; a
      // new item has none.
      m_groups.push_back({item, Children(m_tree, item), 0});
    } else {
      item = m_tree->AppendItem(m_tree->GetRootItem(), label);
      m_groups.push_back({item, {}, 0});
    }
    return item;
  }

  // Deletes the first-level items after the last group taken.
  void EndGroups() {
    // Deleting an item also deletes its children. Clearing the list makes a second call delete
    // nothing.
    for (size_t i = m_firstLevelNext; i < m_firstLevel.size(); ++i) m_tree->Delete(m_firstLevel[i]);
    m_firstLevel.clear();
  }

  // The next second-level item of a group, with its label.
  wxTreeItemId NextChild(size_t group, const wxString& label) {
    // group is the zero-based index of the NextGroup call that made it, and must be below the
    // number of those calls.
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
  // next counts the old children handed out so far; those from next on are left over.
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
    // Labels are set only when they differ, so reused items that stayed the same are not touched.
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
  // Equal data is left in place, so a rebuild that changes nothing replaces no item data.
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
  // Address groups must hold no data: the tree-event handlers read an item without Guid data as an
  // address node and do nothing with it.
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
  // Reads four prefix bytes as a big-endian word. Words 0, 1 and 2 cover bytes 0–3, 4–7 and 8–11,
  // so bytes 01 02 03 04 give 0x01020304.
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
  // %X prints no leading zeros, so a word 0x000A0B0C shows as "A0B0C". The address octets print in
  // stored order.
  return wxString::Format("Participant[%X-%X-%X](%u.%u.%u.%u)", PrefixWord(guid, 0), PrefixWord(guid, 1),
                          PrefixWord(guid, 2), ip[0], ip[1], ip[2], ip[3]);
}

bool IsDisposedShown() { return wxGetApp().IsDisposedEntitiesShown(); }

}  // namespace

// Trees

void MonitorFrame::SetEntityList(const std::vector<int>& domainIds,
                                 const std::vector<std::shared_ptr<EntityInfo>>& entities) {
  // The records are read once, under the entity lock, which is let go
  // before any window work: the trees are drawn from that read, and the
  // drain's index keeps the same read as what they show. A record that
  // changes after it leaves a mark, or a difference that the drain's look
  // for quiet changes finds.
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
    IndexRecords(domainIds, entities);
  }

  // Pages are closed against the same snapshot the trees are drawn from, before the redraw.
  ClosePagesWhoseSubjectHasGone(domainIds, entities);

  // Each tree is frozen for its own rebuild, so it repaints once at the end.
  m_entityTreeByDomain->Freeze();
  RefreshTreeByDomain(domainIds, participants);
  m_entityTreeByDomain->Thaw();
  m_entityTreeByIp->Freeze();
  RefreshTreeByIp(participants);
  m_entityTreeByIp->Thaw();
  m_topicTree->Freeze();
  RefreshTopicTree(domainIds);
  m_topicTree->Thaw();
  OnTreesRedrawn();
  // IndexTreeItems must come last: it reads the items the three refreshes left and matches them
  // against the state IndexRecords built under the lock.
  IndexTreeItems();
}

void MonitorFrame::UpdateTopicSet(const std::vector<int>&, const std::vector<std::shared_ptr<EntityInfo>>& entities) {
  m_topicSet.clear();
  // Each endpoint's owner is the first record with its participant's Guid;
  // the index is built once per rebuild.
  std::unordered_map<Guid, const EntityInfo*> firstByGuid;
  firstByGuid.reserve(entities.size());
  for (const auto& entity : entities) {
    // emplace keeps the first record for a Guid that appears twice, which is the owner the
    // endpoint loop uses.
    if (entity) firstByGuid.emplace(entity->m_guid, entity.get());
  }
  std::set<TopicEntry> seen;
  for (const auto& entity : entities) {
    const auto* endpoint = dynamic_cast<const EndpointInfo*>(entity.get());
    // Disposed and non-user-defined endpoints add no topic. Neither does an endpoint whose
    // participant Guid has no record, or whose first record is not a participant.
    if (!endpoint || endpoint->m_disposed || !endpoint->m_guid.IsUserDefined()) continue;
    const auto owner = firstByGuid.find(endpoint->m_participantGuid);
    if (owner == firstByGuid.end()) continue;
    const auto* participant = dynamic_cast<const ParticipantInfo*>(owner->second);
    if (!participant) continue;
    TopicEntry entry(participant->m_domainId, endpoint->GetTopicName(), endpoint->GetTypeName());
    // Each topic is listed once, in the registry order of its first counting endpoint: endpoints
    // at positions 3 (A), 5 (B) and 8 (A) give [A, B].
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
    // The right side is evaluated before operator[] inserts (C++17), so domains [0, 7] get groups
    // 0 and 1, matching the order of the NextGroup calls.
    groupOf[domainId] = groupOf.size();
  }
  rebuild.EndGroups();

  const bool disposedShown = IsDisposedShown();
  const wxColour grey = wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT);
  const wxColour normal = wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOXTEXT);
  for (const ParticipantRow& p : participants) {
    // Disposed participants are hidden unless the setting shows them, and then they are drawn in
    // grey. Participants of unwatched domains are left out.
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
  // Keys are the little-endian address values. The map orders them ascending and leaves one group
  // per address.
  for (const ParticipantRow& p : participants) groupOf.emplace(p.ipAddress.LittleEndianValue(), 0);
  size_t next = 0;
  for (auto& [value, group] : groupOf) {
    const uint8_t octets[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                               static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    const wxTreeItemId item =
        rebuild.NextGroup(wxString::Format("%u.%u.%u.%u", octets[0], octets[1], octets[2], octets[3]));
    SetNoData(tree, item);
    // Group numbers follow the map order, which is also the order of the NextGroup calls.
    group = next++;
  }
  rebuild.EndGroups();

  const bool disposedShown = IsDisposedShown();
  const wxColour grey = wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT);
  const wxColour normal = wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOXTEXT);
  for (const ParticipantRow& p : participants) {
    if (p.disposed && !disposedShown) continue;
    // Every participant's address was inserted above, so operator[] here only looks up.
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

  // Topics keep the order of m_topicSet, and those of unwatched domains are left out. Topic
  // "Square" with type "Shape" shows as "Square [Shape]".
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
  // An empty tree has no root, and then nothing is focused.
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
    // Children are pushed in reverse so they pop in display order; the first match in display
    // order wins.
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

  // Selecting an item in code can send the tree's selection events, whose handlers open or switch
  // pages. The blocker suppresses them until it goes out of scope.
  wxEventBlocker blocker(tree);
  if (!tree->IsSelected(found)) tree->SelectItem(found);
  tree->EnsureVisible(found);
}

void MonitorFrame::RefreshFromMonitor() {
  Monitor& monitor = Monitor::GetInstance();
  // Fetches the watched domains and the whole registry, and runs the full rebuild on them.
  SetEntityList(monitor.GetWatchedDomainIdList(), monitor.GetEntityList());
}

// ---------------------------------------------------------------------------
// Item by item: the drain's changes

namespace {

wxString AddressLabel(uint32_t ipKey) {
  return wxString::Format("%u.%u.%u.%u", ipKey & 0xFFu, (ipKey >> 8) & 0xFFu, (ipKey >> 16) & 0xFFu, ipKey >> 24);
}

wxString TopicLabel(const TopicEntry& topic) {
  // Same text as RefreshTopicTree, so incremental items match rebuilt ones.
  return wxString::Format("%s [%s]", Utf8Text(std::get<1>(topic)), Utf8Text(std::get<2>(topic)));
}

// Inserts a child at its place among the children kept by order and
// returns it; the group is expanded, as the full rebuild leaves it.
wxTreeItemId InsertOrdered(wxTreeCtrl* tree, std::multimap<size_t, wxTreeItemId>& children,
                           const wxTreeItemId& parent, size_t order, const wxString& label) {
  // children mirrors the group's children, keyed by registry order. lower_bound finds the first
  // child whose order is not below the new one, and the new item goes right after that child's
  // predecessor, or first. With orders {2, 9} and a new 5, lower_bound gives 9, so the item
  // follows the one at 2.
  const auto next = children.lower_bound(order);
  wxTreeItemId item;
  if (next == children.begin()) {
    item = tree->InsertItem(parent, 0, label);
  } else {
    item = tree->InsertItem(parent, std::prev(next)->second, label);
  }
  // The hint puts the entry before equal keys, just as the tree item was put before them.
  children.emplace_hint(next, order, item);
  // The full rebuild ends with ExpandAll, so the incremental path keeps groups open the same way.
  if (!tree->IsExpanded(parent)) tree->Expand(parent);
  return item;
}

// Removes the child kept under `order` that is `item`; false when it is
// not kept there.
bool RemoveOrdered(wxTreeCtrl* tree, std::multimap<size_t, wxTreeItemId>& children, size_t order,
                   const wxTreeItemId& item) {
  // Several children can share an order key, so the item id decides which one goes. The multimap
  // entry and the tree item are removed together.
  const auto [first, last] = children.equal_range(order);
  for (auto it = first; it != last; ++it) {
    if (it->second != item) continue;
    tree->Delete(item);
    children.erase(it);
    return true;
  }
  return false;
}

// The children of an item, by item data.
std::vector<wxTreeItemId> ChildItems(wxTreeCtrl* tree, const wxTreeItemId& parent) {
  std::vector<wxTreeItemId> children;
  wxTreeItemIdValue cookie;
  for (wxTreeItemId c = tree->GetFirstChild(parent, cookie); c.IsOk(); c = tree->GetNextChild(parent, cookie)) {
    children.push_back(c);
  }
  return children;
}

void SetText(wxTreeCtrl* tree, const wxTreeItemId& item, const wxString& label) {
  if (tree->GetItemText(item) != label) tree->SetItemText(item, label);
}

uint64_t UserDataHash(const ParticipantInfo& participant) {
  const auto& data = participant.GetQos().user_data;
  // The size is clamped to the array's capacity, so a larger recorded size reads no further than
  // the array.
  const size_t size = std::min<size_t>(data.size, sizeof data.value);
  // Each byte is folded in by xor and then a multiply, starting from a fixed value mixed with the
  // size, so empty user data hashes to the start value. The hash lets the index notice a changed
  // name without keeping the bytes.
  uint64_t hash = 1469598103934665603ull ^ size;
  for (size_t i = 0; i < size; ++i) hash = (hash ^ data.value[i]) * 1099511628211ull;
  return hash;
}

const Guid* ItemGuid(wxTreeCtrl* tree, const wxTreeItemId& item) {
  const auto* data = dynamic_cast<const GuidTreeItemData*>(tree->GetItemData(item));
  // The pointer points into data the tree owns. It is valid until the item's data is replaced or
  // the item is deleted.
  return data ? &data->m_guid : nullptr;
}

}  // namespace

void MonitorFrame::IndexRecords(const std::vector<int>& domainIds,
                                const std::vector<std::shared_ptr<EntityInfo>>& entities) {
  // Every index map is cleared, so the index describes exactly this snapshot. m_registryIndexed
  // records how many records were looked at, so IndexRegistry later adds only those after it.
  m_domainIds = domainIds;
  m_registryOrder.clear();
  m_participants.clear();
  m_domainGroups.clear();
  m_ipGroups.clear();
  m_topicGroups.clear();
  m_topics.clear();
  m_endpoints.clear();
  m_waitingEndpoints.clear();
  m_topicsToPlace.clear();
  m_registryIndexed = entities.size();
  m_registryOrder.reserve(entities.size());
  for (size_t i = 0; i < entities.size(); ++i) {
    // m_registryOrder maps each Guid to its position in the list, and emplace keeps the first
    // position of a duplicate Guid. These positions are the order keys of all three trees.
    if (entities[i]) m_registryOrder.emplace(entities[i]->m_guid, i);
  }

  std::unordered_map<Guid, const EntityInfo*> byGuid;
  for (const auto& entity : entities) {
    if (entity) byGuid.emplace(entity->m_guid, entity.get());
  }
  for (size_t i = 0; i < entities.size(); ++i) {
    const EntityInfo* entity = entities[i].get();
    if (const auto* participant = dynamic_cast<const ParticipantInfo*>(entity)) {
      ParticipantState& state = m_participants[participant->m_guid];
      state.order = i;
      state.domainId = participant->m_domainId;
      state.ipKey = participant->m_ipAddress.LittleEndianValue();
      state.disposed = participant->m_disposed;
      state.userDataHash = UserDataHash(*participant);
      state.label = ParticipantLabel(*participant);
      // The count covers every participant, disposed or shown, because an address group stays
      // while any participant has that address.
      ++m_ipGroups[state.ipKey].members;
    } else if (const auto* endpoint = dynamic_cast<const EndpointInfo*>(entity)) {
      EndpointState& state = m_endpoints[endpoint->m_guid];
      // Every endpoint gets a state, so its disposed flag can be compared later even when it
      // counts for no topic.
      state.disposed = endpoint->m_disposed;
      if (endpoint->m_disposed || !endpoint->m_guid.IsUserDefined()) continue;
      const auto owner = byGuid.find(endpoint->m_participantGuid);
      if (owner == byGuid.end()) {
        // An endpoint whose participant has no record yet waits under that participant's Guid.
        // ApplyChanges evaluates it when the participant appears.
        m_waitingEndpoints[endpoint->m_participantGuid].push_back(endpoint->m_guid);
        continue;
      }
      const auto* participant = dynamic_cast<const ParticipantInfo*>(owner->second);
      // An owner record that is not a participant leaves the endpoint neither counted nor waiting.
      if (!participant) continue;
      state.counted = true;
      state.order = i;
      state.topic = TopicEntry(participant->m_domainId, endpoint->GetTopicName(), endpoint->GetTypeName());
      // A topic's orders are the positions of its counting endpoints; the lowest is where the
      // topic sits.
      m_topics[state.topic].orders.insert(i);
    }
  }
}

void MonitorFrame::IndexTreeItems() {
  // The items the full rebuild left, found by their data and place.
  const std::vector<wxTreeItemId> domainItems = ChildItems(m_entityTreeByDomain, m_entityTreeByDomain->GetRootItem());
  for (const wxTreeItemId& group : domainItems) {
    const Guid* node = ItemGuid(m_entityTreeByDomain, group);
    if (!node || !IsDomainNodeGuid(*node)) continue;
    ItemGroup& g = m_domainGroups[DomainIdOfNodeGuid(*node)];
    g.item = group;
    for (const wxTreeItemId& child : ChildItems(m_entityTreeByDomain, group)) {
      const Guid* guid = ItemGuid(m_entityTreeByDomain, child);
      const auto p = guid ? m_participants.find(*guid) : m_participants.end();
      if (p == m_participants.end()) continue;
      // Each participant item is keyed by the participant's registry position, the key
      // InsertOrdered and RemoveOrdered use later.
      p->second.byDomain = child;
      g.children.emplace(p->second.order, child);
    }
  }
  const std::vector<wxTreeItemId> ipItems = ChildItems(m_entityTreeByIp, m_entityTreeByIp->GetRootItem());
  size_t next = 0;
  // Address items carry no data, so they are paired by position. m_ipGroups and the map
  // RefreshTreeByIp grouped by hold the same keys, both ascending, so the n-th key is the n-th
  // address item.
  for (auto& [key, g] : m_ipGroups) {
    if (next >= ipItems.size()) break;
    g.item = ipItems[next++];
    for (const wxTreeItemId& child : ChildItems(m_entityTreeByIp, g.item)) {
      const Guid* guid = ItemGuid(m_entityTreeByIp, child);
      const auto p = guid ? m_participants.find(*guid) : m_participants.end();
      if (p == m_participants.end()) continue;
      p->second.byIp = child;
      g.children.emplace(p->second.order, child);
    }
  }
  for (const wxTreeItemId& group : ChildItems(m_topicTree, m_topicTree->GetRootItem())) {
    const Guid* node = ItemGuid(m_topicTree, group);
    if (!node || !IsDomainNodeGuid(*node)) continue;
    ItemGroup& g = m_topicGroups[DomainIdOfNodeGuid(*node)];
    g.item = group;
    for (const wxTreeItemId& child : ChildItems(m_topicTree, group)) {
      const auto* data = dynamic_cast<const TreeNodeData<TopicEntry>*>(m_topicTree->GetItemData(child));
      const auto topic = data ? m_topics.find(data->m_value) : m_topics.end();
      if (topic == m_topics.end() || topic->second.orders.empty()) continue;
      topic->second.item = child;
      // placedAt keeps the key the item is stored under, so RemoveTopicItem finds it even after
      // the topic's orders change.
      topic->second.placedAt = *topic->second.orders.begin();
      g.children.emplace(topic->second.placedAt, child);
    }
  }
  // m_topicSet was built from the same snapshot, so it matches the index.
  m_topicSetStale = false;
}

bool MonitorFrame::IndexRegistry() {
  const std::vector<std::shared_ptr<EntityInfo>> entities = Monitor::GetInstance().GetEntityList();
  // A list shorter than the part already indexed cannot be followed by this appending index, so
  // the caller asks for a full rebuild.
  if (entities.size() < m_registryIndexed) return false;
  // Only records added at the end are indexed: with 10 indexed and 12 now, positions 10 and 11 are
  // added.
  for (size_t i = m_registryIndexed; i < entities.size(); ++i) {
    if (entities[i]) m_registryOrder.emplace(entities[i]->m_guid, i);
  }
  m_registryIndexed = entities.size();
  return true;
}

bool MonitorFrame::ApplyChanges(const std::vector<PendingChanges::Change>& changes) {
  // treeKinds, the return value, is true when any change is a discovery or a disposal, whether or
  // not its record could be applied.
  bool treeKinds = false;
  bool selectedMarked = false;
  unsigned selectedKinds = 0;
  // With no selection the Guid stays default, and the m_selectedEntity check keeps it from
  // matching any change.
  const Guid selected = m_selectedEntity ? m_selectedEntity->m_guid : Guid{};
  for (const auto& change : changes) {
    if (change.kinds & (PendingChanges::kDiscovered | PendingChanges::kDisposed)) treeKinds = true;
    if (m_selectedEntity && change.guid == selected) {
      selectedMarked = true;
      selectedKinds |= change.kinds;
    }
  }
  // Participant statistics may carry a new name (descriptions come that
  // way): participants are looked at whatever their mark. The registry is
  // looked at again only for records added since the last look.
  const bool unseen = std::any_of(changes.begin(), changes.end(), [this](const PendingChanges::Change& change) {
    return m_registryOrder.find(change.guid) == m_registryOrder.end();
  });
  // A Guid missing from the order index needs the registry looked at again. If the registry
  // shrank, m_fullRebuildDue is set and nothing is applied.
  if (unseen && !IndexRegistry()) {
    m_fullRebuildDue = true;
    return treeKinds;
  }

  std::vector<std::pair<Guid, ParticipantState>> participants;
  std::vector<std::pair<Guid, EndpointState>> endpoints;
  {
    Monitor& monitor = Monitor::GetInstance();
    // The lock covers only reading records into plain states; the tree work after the block runs
    // without it.
    auto lock = monitor.LockEntities();
    auto evaluateEndpoint = [&](const Guid& guid) {
      const auto record = monitor.FindEntityByGuid(guid);
      const auto* endpoint = dynamic_cast<const EndpointInfo*>(record.get());
      const auto order = m_registryOrder.find(guid);
      // A Guid with no record, a record that is not an endpoint, or a record not yet in the order
      // index is skipped.
      if (!endpoint || order == m_registryOrder.end()) return;
      EndpointState next;
      next.disposed = endpoint->m_disposed;
      if (!endpoint->m_disposed && endpoint->m_guid.IsUserDefined()) {
        const auto owner = monitor.FindEntityByGuid(endpoint->m_participantGuid);
        if (!owner) {
          auto& waiting = m_waitingEndpoints[endpoint->m_participantGuid];
          // The endpoint is listed once, however many changes name it.
          if (std::find(waiting.begin(), waiting.end(), guid) == waiting.end()) waiting.push_back(guid);
        } else if (const auto* participant = dynamic_cast<const ParticipantInfo*>(owner.get())) {
          next.counted = true;
          next.order = order->second;
          next.topic = TopicEntry(participant->m_domainId, endpoint->GetTopicName(), endpoint->GetTypeName());
        }
      }
      // Each evaluated endpoint yields a state, even when it counts for no topic, so ApplyEndpoint
      // can take it out of the topic it was in.
      endpoints.emplace_back(guid, std::move(next));
    };
    for (const auto& change : changes) {
      const auto record = monitor.FindEntityByGuid(change.guid);
      if (const auto* participant = dynamic_cast<const ParticipantInfo*>(record.get())) {
        const auto order = m_registryOrder.find(change.guid);
        // A participant record not in the order index is skipped.
        if (order == m_registryOrder.end()) continue;
        ParticipantState next;
        next.order = order->second;
        next.domainId = participant->m_domainId;
        next.ipKey = participant->m_ipAddress.LittleEndianValue();
        next.disposed = participant->m_disposed;
        next.userDataHash = UserDataHash(*participant);
        next.label = ParticipantLabel(*participant);
        participants.emplace_back(change.guid, std::move(next));
        // Endpoints that came before their participant.
        const auto waiting = m_waitingEndpoints.find(change.guid);
        if (waiting != m_waitingEndpoints.end()) {
          // The list is moved out and erased before evaluation, because evaluateEndpoint can add
          // entries to m_waitingEndpoints and so invalidate the iterator.
          const std::vector<Guid> guids = std::move(waiting->second);
          m_waitingEndpoints.erase(waiting);
          for (const Guid& guid : guids) evaluateEndpoint(guid);
        }
      } else if (dynamic_cast<const EndpointInfo*>(record.get()) &&
                 (change.kinds & (PendingChanges::kDiscovered | PendingChanges::kDisposed |
                                  PendingChanges::kQosChanged))) {
        // Endpoints are evaluated only for discovery, disposal or QoS marks, so a statistics-only
        // mark leaves the trees untouched.
        evaluateEndpoint(change.guid);
      }
    }
  }

  for (auto& [guid, next] : participants) ApplyParticipant(guid, std::move(next));
  for (const auto& [guid, next] : endpoints) ApplyEndpoint(guid, next);
  // An endpoint's statistics leave its QoS rows as they are (a participant's
  // may carry a new name).
  if (selectedMarked) UpdateEntityStatus(selected, selectedKinds != PendingChanges::kStatistics || selected.entityId == 0);
  return treeKinds;
}

void MonitorFrame::ApplyParticipant(const Guid& guid, ParticipantState next) {
  const auto found = m_participants.find(guid);
  const bool known = found != m_participants.end();
  ParticipantState& state = known ? found->second : m_participants[guid];
  // The hash is not compared here, because a changed name shows through the label. When the
  // outcome is unchanged, only the stored hash is refreshed and no tree work is done.
  if (known && state.domainId == next.domainId && state.ipKey == next.ipKey && state.disposed == next.disposed &&
      state.label == next.label) {
    state.userDataHash = next.userDataHash;
    return;
  }
  // Disposed participants show only when the setting allows, and then in grey.
  const bool shown = !next.disposed || IsDisposedShown();
  const wxColour colour = wxSystemSettings::GetColour(next.disposed ? wxSYS_COLOUR_GRAYTEXT : wxSYS_COLOUR_LISTBOXTEXT);

  // By domain.
  {
    wxTreeCtrl* tree = m_entityTreeByDomain;
    // The old item leaves when the participant becomes hidden or moves to another domain. It is
    // looked up under the old domain and order it was inserted with.
    if (known && state.byDomain.IsOk() && (!shown || state.domainId != next.domainId)) {
      auto old = m_domainGroups.find(state.domainId);
      if (old != m_domainGroups.end()) RemoveOrdered(tree, old->second.children, state.order, state.byDomain);
      state.byDomain = wxTreeItemId();
    }
    const auto group = m_domainGroups.find(next.domainId);
    // A participant in an unwatched domain gets no item.
    if (shown && group != m_domainGroups.end()) {
      if (!state.byDomain.IsOk()) {
        state.byDomain = InsertOrdered(tree, group->second.children, group->second.item, next.order, next.label);
        tree->SetItemData(state.byDomain, new GuidTreeItemData(guid));
        tree->SetItemTextColour(state.byDomain, colour);
      } else {
        SetText(tree, state.byDomain, next.label);
        SetTextColour(tree, state.byDomain, colour);
      }
    }
  }

  // By address: every participant keeps its address group, hidden or not.
  {
    wxTreeCtrl* tree = m_entityTreeByIp;
    // A participant that moved leaves its old group's count. A group whose count drops to zero is
    // deleted with its item.
    if (known && state.ipKey != next.ipKey) {
      auto old = m_ipGroups.find(state.ipKey);
      if (old != m_ipGroups.end()) {
        if (state.byIp.IsOk()) RemoveOrdered(tree, old->second.children, state.order, state.byIp);
        if (--old->second.members == 0) {
          tree->Delete(old->second.item);
          m_ipGroups.erase(old);
        }
      }
      state.byIp = wxTreeItemId();
    }
    auto group = m_ipGroups.find(next.ipKey);
    if (group == m_ipGroups.end()) {
      group = m_ipGroups.emplace(next.ipKey, ItemGroup{}).first;
      const wxTreeItemId root = tree->GetRootItem();
      // The new group item goes right after the item of the next lower key, or first, so address
      // items stay ascending as after a full rebuild.
      if (group == m_ipGroups.begin()) {
        group->second.item = tree->InsertItem(root, 0, AddressLabel(next.ipKey));
      } else {
        group->second.item = tree->InsertItem(root, std::prev(group)->second.item, AddressLabel(next.ipKey));
      }
    }
    // The count grows for a new participant, or for one that just moved here.
    if (!known || state.ipKey != next.ipKey) ++group->second.members;
    // The item then follows visibility: it is removed when hidden, inserted when newly shown, and
    // otherwise relabeled and recoloured.
    if (state.byIp.IsOk() && !shown) {
      RemoveOrdered(tree, group->second.children, state.order, state.byIp);
      state.byIp = wxTreeItemId();
    } else if (shown && !state.byIp.IsOk()) {
      state.byIp = InsertOrdered(tree, group->second.children, group->second.item, next.order, next.label);
      tree->SetItemData(state.byIp, new GuidTreeItemData(guid));
      tree->SetItemTextColour(state.byIp, colour);
    } else if (shown) {
      SetText(tree, state.byIp, next.label);
      SetTextColour(tree, state.byIp, colour);
    }
  }

  // next carries no item ids, so the ids just set are kept across the assignment.
  const wxTreeItemId byDomain = state.byDomain;
  const wxTreeItemId byIp = state.byIp;
  state = std::move(next);
  state.byDomain = byDomain;
  state.byIp = byIp;
}

void MonitorFrame::ApplyEndpoint(const Guid& guid, const EndpointState& next) {
  EndpointState& state = m_endpoints[guid];
  state.disposed = next.disposed;
  // When counting, topic and order stay the same, only the disposed flag changes. An uncounted
  // endpoint's topic and order are not compared.
  if (state.counted == next.counted && (!next.counted || (state.topic == next.topic && state.order == next.order))) {
    return;
  }
  if (state.counted) {
    const auto topic = m_topics.find(state.topic);
    if (topic != m_topics.end()) {
      // The topic's first order is read before the erase, to tell whether the first endpoint left.
      // With orders {4, 9}, removing 9 keeps 4 and queues nothing, while removing 4 makes 9 first
      // and queues a move.
      const size_t first = topic->second.orders.empty() ? 0 : *topic->second.orders.begin();
      topic->second.orders.erase(state.order);
      if (topic->second.orders.empty()) {
        RemoveTopicItem(topic->first, topic->second);
        m_topicsToPlace.erase(topic->first);
        m_topics.erase(topic);
        // The topic set no longer matches the index; UpdateTopicSetFromIndex rebuilds it and
        // clears the flag.
        m_topicSetStale = true;
      } else if (*topic->second.orders.begin() != first) {
        // Its first endpoint left: the topic moves to its next one's place.
        m_topicsToPlace.insert(topic->first);
        m_topicSetStale = true;
      }
    }
  }
  state = next;
  if (!next.counted) return;
  const auto [topic, added] = m_topics.try_emplace(next.topic);
  // The endpoint becomes first when the topic is new or its order is below the current lowest:
  // with orders {4, 9}, a new 2 becomes first.
  const bool first = topic->second.orders.empty() || next.order < *topic->second.orders.begin();
  topic->second.orders.insert(next.order);
  if (first) {
    // A new topic shows at once; a known one moves up with the others.
    if (added) {
      InsertTopicItem(topic->first, topic->second);
    } else {
      m_topicsToPlace.insert(topic->first);
    }
    m_topicSetStale = true;
  }
}

void MonitorFrame::InsertTopicItem(const TopicEntry& topic, TopicState& state) {
  const auto group = m_topicGroups.find(std::get<0>(topic));
  if (group == m_topicGroups.end() || state.orders.empty()) return;  // its domain is not watched
  // The lowest order is recorded as placedAt, the key under which the item is stored.
  state.placedAt = *state.orders.begin();
  state.item = InsertOrdered(m_topicTree, group->second.children, group->second.item, state.placedAt,
                             TopicLabel(topic));
  m_topicTree->SetItemData(state.item, new TreeNodeData<TopicEntry>(topic));
}

void MonitorFrame::RemoveTopicItem(const TopicEntry& topic, TopicState& state) {
  if (!state.item.IsOk()) return;
  const auto group = m_topicGroups.find(std::get<0>(topic));
  // If the item is not kept under placedAt in its group, it is deleted directly, so no tree item
  // outlives the topic.
  if (group == m_topicGroups.end() || !RemoveOrdered(m_topicTree, group->second.children, state.placedAt, state.item)) {
    m_topicTree->Delete(state.item);
  }
  // Resetting the id marks the topic as having no item, which PlaceMovedTopics and this method
  // check.
  state.item = wxTreeItemId();
}

bool MonitorFrame::PlaceMovedTopics(std::chrono::steady_clock::time_point deadline) {
  size_t placed = 0;
  // Returns true when the deadline cut the work short and topics still wait, and false once the
  // queue is empty.
  while (!m_topicsToPlace.empty()) {
    // Every few topics the new items are measured, so that the clock
    // counts what they cost.
    if (++placed % 16 == 0) {
      m_topicTree->LayOutNow();
      if (std::chrono::steady_clock::now() >= deadline) return true;
    }
    const auto topic = m_topics.find(*m_topicsToPlace.begin());
    m_topicsToPlace.erase(m_topicsToPlace.begin());
    // A topic removed since it was queued, or one with no endpoints left, is dropped.
    if (topic == m_topics.end() || topic->second.orders.empty()) continue;
    // An item already placed at its current first order stays where it is.
    if (topic->second.item.IsOk() && topic->second.placedAt == *topic->second.orders.begin()) continue;
    // Moving means removing the item and inserting it again under the new first order.
    RemoveTopicItem(topic->first, topic->second);
    InsertTopicItem(topic->first, topic->second);
  }
  return false;
}

void MonitorFrame::UpdateTopicSetFromIndex() {
  std::vector<std::pair<size_t, const TopicEntry*>> ordered;
  ordered.reserve(m_topics.size());
  for (const auto& [topic, state] : m_topics) {
    // Each topic sorts by its lowest order, which is the same registry order UpdateTopicSet gives
    // from a fresh read.
    if (!state.orders.empty()) ordered.emplace_back(*state.orders.begin(), &topic);
  }
  std::sort(ordered.begin(), ordered.end());
  m_topicSet.clear();
  for (const auto& entry : ordered) m_topicSet.push_back(*entry.second);
  m_topicSetStale = false;
}

void MonitorFrame::ReconcileQuietChanges() {
  Monitor& monitor = Monitor::GetInstance();
  // The list is copied before the lock is taken; the records themselves are read under it.
  const std::vector<std::shared_ptr<EntityInfo>> entities = monitor.GetEntityList();
  // What differs is marked, so that the drain applies it a slice at a
  // time like any other change.
  std::vector<Guid> changed;
  // The selected endpoint's QoS rows: discovery changes a known endpoint's
  // record without a notice, and an application that sends no statistics
  // brings no other occasion to look at it again.
  bool selectedQosChanged = false;
  {
    auto lock = monitor.LockEntities();
    if (const auto* selected = dynamic_cast<const EndpointInfo*>(m_selectedEntity.get())) {
      // The count is compared with the one the status view last showed.
      selectedQosChanged = selected->GetQosChangeCount() != m_shownQosChangeCount;
    }
    for (const auto& entity : entities) {
      if (const auto* participant = dynamic_cast<const ParticipantInfo*>(entity.get())) {
        // A participant is marked when it is missing from the index or when its disposal, address
        // or user-data hash differs. Its label, built from address and user data, is covered by
        // these.
        const auto state = m_participants.find(participant->m_guid);
        if (state == m_participants.end() || state->second.disposed != participant->m_disposed ||
            state->second.ipKey != participant->m_ipAddress.LittleEndianValue() ||
            state->second.userDataHash != UserDataHash(*participant)) {
          changed.push_back(participant->m_guid);
        }
      } else if (const auto* endpoint = dynamic_cast<const EndpointInfo*>(entity.get())) {
        const auto state = m_endpoints.find(endpoint->m_guid);
        // An endpoint is marked when it is missing, when its disposal differs, or when a counted
        // endpoint's topic or type name no longer matches.
        if (state == m_endpoints.end() || state->second.disposed != endpoint->m_disposed ||
            (state->second.counted && (std::get<1>(state->second.topic) != endpoint->GetTopicName() ||
                                       std::get<2>(state->second.topic) != endpoint->GetTypeName()))) {
          changed.push_back(endpoint->m_guid);
        }
      }
    }
  }
  // Marks are kDiscovered, a kind that makes ApplyChanges evaluate endpoints as well as
  // participants.
  for (const Guid& guid : changed) m_changeSource->Mark(guid, PendingChanges::kDiscovered);
  // m_selectedEntity is non-null here, since only a selected endpoint can set the flag.
  if (selectedQosChanged) UpdateEntityStatus(m_selectedEntity->m_guid, false);
}

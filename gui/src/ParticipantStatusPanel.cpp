/*
 * Shows one domain participant's page: a graph of its endpoints joined through topic nodes to the
 * remote endpoints and remote participants on those topics, and a list of the entities sharing its
 * Guid prefix, with their packet statistics. Middleware threads only mark changed Guids in
 * m_pending through the watcher operations; the GUI thread's DrainPending hands the marks a few at
 * a time to Apply. Each pass over the registry copies what it needs into local structs while
 * holding the entity lock, and touches the graph or the list only after the lock is released.
 * SetMonitor draws the graph from a snapshot only when the participant is already set;
 * SetParticipantInfo alone only rebuilds the list.
 */
#include "ParticipantStatusPanel.h"

#include "EndpointInfo.h"
#include "GenerateTopicKey.h"
#include "GraphicalView.h"
#include "GraphicalViewEvent.h"
#include "GuidClientData.h"
#include "GuidText.h"
#include "Monitor.h"
#include "ParticipantInfo.h"
#include "ParticipantNamesAndStatisticsTexts.h"
#include "ReaderInfo.h"
#include "Utf8Text.h"
#include "VaduzEdiMonitorApp.h"
#include "WriterInfo.h"

#include <cstring>
#include <set>

namespace {

// The list has 15 columns: kind, entity id, topic, type, ten statistics cells and status, and
// RowCells pushes exactly that many cells.
const unsigned int COLUMN_COUNT = 15;
const unsigned int TOPIC_COLUMN = 2;  // then the type name
// Statistics occupy columns 4 to 13, count then bytes for each of the five records; status follows
// at 14.
const unsigned int FIRST_STAT_COLUMN = 4;
const unsigned int STATUS_COLUMN = 14;

// Copies what the page reads of an endpoint record; false when the entity
// is not a writer or a reader. The caller holds the entity lock.
bool ReadEndpointLocked(const std::shared_ptr<EntityInfo>& entity, Guid* guid, Guid* participantGuid, bool* writer,
                        bool* disposed, std::string* topicName, std::string* typeName) {
  // The cast fails for participants and any other entity that is not an endpoint, so callers skip
  // them.
  auto* endpoint = dynamic_cast<EndpointInfo*>(entity.get());
  if (endpoint == nullptr) return false;
  *guid = endpoint->m_guid;
  *participantGuid = endpoint->m_participantGuid;
  *writer = dynamic_cast<WriterInfo*>(endpoint) != nullptr;
  *disposed = endpoint->m_disposed;
  *topicName = endpoint->GetTopicName();
  *typeName = endpoint->GetTypeName();
  return true;
}

wxString EndpointLabel(bool writer, const Guid& guid) {
  // A writer whose entityId is 0x1C2 is labelled "DW[000001C2]"; the id is zero-padded to eight
  // hex digits.
  return wxString::Format("%s%08X]", writer ? "DW[" : "DR[", guid.entityId);
}

wxString NumberText(std::uint64_t value) { return wxString::FromAscii(std::to_string(value).c_str()); }

// One row of the entity list as copied under the entity lock.
struct RowFacts {
  Guid guid;
  bool writer = false;
  bool disposed = false;
  std::string topicName;
  std::string typeName;
  // Filled by ReadStatsLocked in this order: sent samples, received samples, sent unicast, sent
  // multicast, sent shared memory.
  DDSMonitoring_PacketStatistics stats[5] = {};
};

// This order fixes the column order of the ten statistics cells.
void ReadStatsLocked(const EntityInfo& entity, DDSMonitoring_PacketStatistics (&stats)[5]) {
  stats[0] = entity.GetSentSampleStats();
  stats[1] = entity.GetRecvSampleStats();
  stats[2] = entity.GetSentUnicastStats();
  stats[3] = entity.GetSentMulticastStats();
  stats[4] = entity.GetSentShmemStats();
}

// The ten statistics cells: count and bytes of each record, totals or the
// latest changes.
void StatCells(const DDSMonitoring_PacketStatistics (&stats)[5], bool total, wxVector<wxVariant>& cells) {
  // Five records by two values give ten cells, with count before bytes in each pair.
  for (const auto& s : stats) {
    cells.push_back(NumberText(total ? s.count : s.count_change));
    cells.push_back(NumberText(total ? s.bytes : s.bytes_change));
  }
}

// With zeroStats the ten statistics cells are all "0", whatever total says; UpdateEntityListRow
// uses this for a new row and overwrites the cells straight after.
wxVector<wxVariant> RowCells(const RowFacts& row, bool total, bool zeroStats) {
  wxVector<wxVariant> cells;
  cells.reserve(COLUMN_COUNT);
  cells.push_back(wxString(row.writer ? "Writer" : "Reader"));
  cells.push_back(wxString::Format("%08X", row.guid.entityId));
  cells.push_back(Utf8Text(row.topicName));
  cells.push_back(Utf8Text(row.typeName));
  if (zeroStats) {
    for (int i = 0; i < 10; ++i) cells.push_back(wxString("0"));
  } else {
    StatCells(row.stats, total, cells);
  }
  cells.push_back(wxString(row.disposed ? "Disposed" : ""));
  return cells;
}

// Every column holds strings, so the numbers go in as text.
wxDataViewListStore* NewStore() {
  auto* store = new wxDataViewListStore;
  for (unsigned int i = 0; i < COLUMN_COUNT; ++i) store->AppendColumn("string");
  return store;
}

// Marks are dropped when no app exists or its main loop is not running.
bool IsMainLoopRunning() { return wxTheApp != nullptr && wxTheApp->IsMainLoopRunning(); }

}  // namespace

// The range covers each checkbox whose id lies between ID_SHOW_BUILTIN_ENTITY and
// ID_SHOW_TOTAL_STAT; every one of them rebuilds the list.
wxBEGIN_EVENT_TABLE(ParticipantStatusPanel, ParticipantStatusPanelBase)
  EVT_COMMAND_RANGE(ParticipantStatusPanelBase::ID_SHOW_BUILTIN_ENTITY, ParticipantStatusPanelBase::ID_SHOW_TOTAL_STAT,
                    wxEVT_CHECKBOX, ParticipantStatusPanel::OnCheckOptionChanged)
  EVT_DATAVIEW_ITEM_ACTIVATED(ParticipantStatusPanelBase::ID_ENTITY_LIST,
                              ParticipantStatusPanel::OnEntityListItemActivated)
wxEND_EVENT_TABLE()

ParticipantStatusPanel::ParticipantStatusPanel() = default;

ParticipantStatusPanel::ParticipantStatusPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                               const wxSize& size, long style, const wxString& name) {
  // The default constructor leaves Create to the caller; this one does both steps.
  Create(parent, id, pos, size, style, name);
}

ParticipantStatusPanel::~ParticipantStatusPanel() {
  // First: no watcher operation reaches the page once this returns.
  if (m_monitor != nullptr) m_monitor->Unsubscribe(this);
  // The page holds its own reference to the store, taken from new in RefreshUi, and drops it last.
  if (m_store != nullptr) m_store->DecRef();
}

bool ParticipantStatusPanel::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                    long style, const wxString& name) {
  if (!ParticipantStatusPanelBase::Create(parent, id, pos, size, style, name)) return false;
  // The root node stands for this page's participant; local endpoints hang beneath it.
  m_rootNode = m_logicalView->AddNode("Domain Participant", 0);
  // Graph selection events are bound here rather than in the table, after the view exists.
  Bind(wxEVT_GRAPHICAL_VIEW_SELECTION_CHANGED, &ParticipantStatusPanel::OnLogicalViewSelectionChanged, this);
  return true;
}

void ParticipantStatusPanel::SetParticipantInfo(const std::shared_ptr<ParticipantInfo>& participant) {
  m_participantInfo = participant;
  // Nodes keep Guids, never record pointers.
  m_logicalView->SetNodeClientData(m_rootNode, participant ? new GuidClientData(participant->m_guid) : nullptr);
  // Only the list is rebuilt here; local endpoints are drawn by SetMonitor, which needs the
  // participant set first.
  if (m_monitor != nullptr) RefreshUi();
}

bool ParticipantStatusPanel::IsOwnParticipant(const Guid& guid) const {
  // False while no participant is set.
  return m_participantInfo && guid == m_participantInfo->m_guid;
}

bool ParticipantStatusPanel::HasOwnPrefix(const Guid& guid) const {
  // Only the prefix is compared, so the participant and every entity sharing its prefix match; the
  // list is built from these.
  return m_participantInfo &&
         std::memcmp(guid.prefix, m_participantInfo->m_guid.prefix, sizeof guid.prefix) == 0;
}

void ParticipantStatusPanel::SetMonitor(Monitor& monitor) {
  // Setting the same monitor again neither resubscribes nor rebuilds.
  if (&monitor == m_monitor) return;
  // The old monitor is left before the new one is joined, so only one monitor delivers to the
  // page.
  if (m_monitor != nullptr) m_monitor->Unsubscribe(this);
  monitor.Subscribe(this);
  m_monitor = &monitor;
  // Without a participant the graph stays empty; the list is built later by SetParticipantInfo.
  if (!m_participantInfo) return;

  std::vector<EndpointFacts> locals;
  {
    // The list is taken before the lock and walked under it; each record's fields are copied into
    // EndpointFacts so nothing of the record is read after the lock drops.
    const auto entities = m_monitor->GetEntityList();
    auto lock = m_monitor->LockEntities();
    for (const auto& entity : entities) {
      // Skips the participant itself and built-in entities; only user-defined endpoints are drawn.
      if (!entity || IsOwnParticipant(entity->m_guid) || !entity->m_guid.IsUserDefined()) continue;
      EndpointFacts e;
      if (!ReadEndpointLocked(entity, &e.guid, &e.participantGuid, &e.writer, &e.disposed,
                              &e.topicName, &e.typeName)) {
        continue;
      }
      // Only live endpoints owned by this participant are local.
      if (e.disposed || e.participantGuid != m_participantInfo->m_guid) continue;
      // Drawn only on the page of its own domain.
      if (m_monitor->GetEntityDomainId(e.guid) != m_participantInfo->m_domainId) continue;
      locals.push_back(std::move(e));
    }
  }
  for (const auto& e : locals) {
    // A Guid already in m_nodes is not placed a second time.
    if (m_nodes.count(e.guid) != 0) continue;
    PlaceLocalEndpoint(e, EndpointLabel(e.writer, e.guid));
  }
  // Remote endpoints are matched only after the local ones have made their topic nodes.
  UpdateRemoteEntityInfo();
  RefreshUi();
}

// ---------------------------------------------------------------------------
// The graph

void ParticipantStatusPanel::PlaceLocalEndpoint(const EndpointFacts& endpoint, const wxString& label) {
  // Topics are keyed by name and type together; entry.second counts the local endpoints on the
  // topic and entry.first is its graph node, made on first use.
  auto& entry = m_topics[GenerateTopicKey(endpoint.topicName, endpoint.typeName)];
  entry.second += 1;
  if (!entry.first.IsOk()) {
    entry.first = m_logicalView->AddTopic(Utf8Text(endpoint.topicName) + "\n" + Utf8Text(endpoint.typeName));
  }
  // A writer feeds the topic node and a reader takes from it, so the edge direction follows the
  // role.
  const GraphicalViewNode node = m_logicalView->AddNode(label, 0, m_rootNode);
  m_logicalView->SetNodeClientData(node, new GuidClientData(endpoint.guid));
  if (endpoint.writer) {
    m_logicalView->AddTopicOut(node, entry.first);
  } else {
    m_logicalView->AddTopicIn(node, entry.first);
  }
  // Recorded so later removals and duplicate checks find the node by Guid.
  m_nodes.emplace(endpoint.guid, node);
}

ParticipantStatusPanel::RemotePlacement ParticipantStatusPanel::ResolveRemoteLocked(const EndpointFacts& endpoint,
                                                                                    int32_t domainId) const {
  // Called under the entity lock; ownerKnown stays false unless the endpoint and its owning
  // participant are both in domainId, and only then does PlaceRemoteEndpoint draw it.
  RemotePlacement placement;
  placement.endpoint = endpoint;
  // Drawn only when the endpoint and its participant are of the page's
  // domain.
  if (m_monitor->GetEntityDomainId(endpoint.guid) != domainId) return placement;
  // The pointer cast yields null when the owner Guid names no participant record, which leaves
  // ownerKnown false.
  auto owner = std::dynamic_pointer_cast<ParticipantInfo>(m_monitor->FindEntityByGuid(endpoint.participantGuid));
  placement.ownerKnown = owner && owner->m_domainId == domainId;
  return placement;
}

void ParticipantStatusPanel::PlaceRemoteEndpoint(const RemotePlacement& placement, const wxString& label,
                                                 const GraphicalViewTopic& topic) {
  if (!placement.ownerKnown) return;
  const Guid& ownerGuid = placement.endpoint.participantGuid;
  auto it = m_nodes.find(ownerGuid);
  // The owner's node is made on first need, on the right side, labelled with the name SetDpName
  // stored or else with its Guid prefix.
  if (it == m_nodes.end()) {
    auto name = m_dpNames.find(ownerGuid);
    const wxString display = name != m_dpNames.end() ? name->second : GuidPrefixToStr(ownerGuid);
    const GraphicalViewNode ownerNode = m_logicalView->AddNode("DP[" + display + "]", wxRIGHT);
    m_logicalView->SetNodeClientData(ownerNode, new GuidClientData(ownerGuid));
    it = m_nodes.emplace(ownerGuid, ownerNode).first;
  }
  // The remote endpoint hangs under its owner's node and links to the shared topic node passed in.
  const GraphicalViewNode node = m_logicalView->AddNode(label, 0, it->second);
  m_logicalView->SetNodeClientData(node, new GuidClientData(placement.endpoint.guid));
  if (placement.endpoint.writer) {
    m_logicalView->AddTopicOut(node, topic);
  } else {
    m_logicalView->AddTopicIn(node, topic);
  }
  m_nodes.emplace(placement.endpoint.guid, node);
}

void ParticipantStatusPanel::AddEntityToLogicalView(const Guid& guid, bool writer) {
  // Built-in entities, and a page with no participant or monitor, draw nothing.
  if (!guid.IsUserDefined() || !m_participantInfo || m_monitor == nullptr) return;
  // An endpoint is placed once: the snapshot of SetMonitor or a pass over a
  // topic may have placed it before its own notification runs.
  if (m_nodes.count(guid) != 0) return;
  // The record is found outside the lock, and its fields are read under it below.
  auto entity = m_monitor->FindEntityByGuid(guid);
  if (!entity) return;

  EndpointFacts e;
  RemotePlacement remote;
  {
    auto lock = m_monitor->LockEntities();
    if (!ReadEndpointLocked(entity, &e.guid, &e.participantGuid, &e.writer, &e.disposed, &e.topicName,
                            &e.typeName)) {
      return;
    }
    if (e.disposed) return;
    // The role passed in, taken from the record's type in Apply, replaces the one just read.
    e.writer = writer;
    // A remote endpoint is resolved now, under the lock, and drawn below only if this page already
    // shows its topic.
    if (e.participantGuid != m_participantInfo->m_guid) {
      remote = ResolveRemoteLocked(e, m_participantInfo->m_domainId);
    } else if (m_monitor->GetEntityDomainId(guid) != m_participantInfo->m_domainId) {
      return;  // drawn only on the page of its own domain
    }
  }

  const wxString label = EndpointLabel(writer, guid);
  // A remote endpoint on a topic no local endpoint uses is not drawn now; CollectRemoteEntityInfo
  // draws it once a local endpoint on that topic arrives.
  if (e.participantGuid != m_participantInfo->m_guid) {
    auto topic = m_topics.find(GenerateTopicKey(e.topicName, e.typeName));
    if (topic != m_topics.end()) PlaceRemoteEndpoint(remote, label, topic->second.first);
    return;
  }
  PlaceLocalEndpoint(e, label);
  // Once the local endpoint and its topic node exist, remote endpoints already known on the same
  // topic are drawn.
  CollectRemoteEntityInfo(e.topicName, e.typeName);
}

void ParticipantStatusPanel::CollectRemoteEntityInfo(const std::string& topicName, const std::string& typeName) {
  auto topic = m_topics.find(GenerateTopicKey(topicName, typeName));
  // Returns when this page shows no node for the topic.
  if (topic == m_topics.end() || m_monitor == nullptr || !m_participantInfo) return;

  std::vector<RemotePlacement> placements;
  {
    const auto entities = m_monitor->GetEntityList();
    auto lock = m_monitor->LockEntities();
    const int32_t domainId = m_participantInfo->m_domainId;
    for (const auto& entity : entities) {
      if (!entity || IsOwnParticipant(entity->m_guid) || !entity->m_guid.IsUserDefined()) continue;
      EndpointFacts e;
      if (!ReadEndpointLocked(entity, &e.guid, &e.participantGuid, &e.writer, &e.disposed,
                              &e.topicName, &e.typeName)) {
        continue;
      }
      // Topic and type must both match exactly; disposed endpoints are skipped.
      if (e.disposed || e.topicName != topicName || e.typeName != typeName) continue;
      // Local endpoints and endpoints already drawn are skipped.
      if (e.participantGuid == m_participantInfo->m_guid || m_nodes.count(e.guid) != 0) continue;
      placements.push_back(ResolveRemoteLocked(e, domainId));
    }
  }
  // Drawing happens after the lock is released.
  for (const auto& p : placements) PlaceRemoteEndpoint(p, EndpointLabel(p.endpoint.writer, p.endpoint.guid),
                                                       topic->second.first);
}

void ParticipantStatusPanel::RemoveEntityToLogicalView(const Guid& guid) {
  if (m_monitor == nullptr || !m_participantInfo) return;
  auto entity = m_monitor->FindEntityByGuid(guid);
  if (!entity) return;
  EndpointFacts e;
  {
    auto lock = m_monitor->LockEntities();
    if (!ReadEndpointLocked(entity, &e.guid, &e.participantGuid, &e.writer, &e.disposed, &e.topicName,
                            &e.typeName)) {
      return;
    }
  }
  // Only a disposed record is taken off the graph; a live one, such as a revived endpoint reaching
  // here through ShowDisposal, stays as it is.
  if (!e.disposed) return;
  auto it = m_nodes.find(guid);
  if (it == m_nodes.end()) return;
  m_logicalView->RemoveNode(it->second);
  m_nodes.erase(it);

  // A remote owner's node is removed once its last endpoint node is gone.
  if (e.participantGuid != m_participantInfo->m_guid) {
    auto owner = m_nodes.find(e.participantGuid);
    if (owner != m_nodes.end() && m_logicalView->GetNodeChildrenCount(owner->second) == 0) {
      m_logicalView->RemoveNode(owner->second);
      m_nodes.erase(owner);
    }
    return;
  }
  auto topic = m_topics.find(GenerateTopicKey(e.topicName, e.typeName));
  if (topic == m_topics.end()) return;
  // The last local endpoint on a topic takes the topic's remote endpoints, their emptied owners
  // and the topic node with it; with two local readers the count goes 2 to 1 and the topic stays.
  if (--topic->second.second == 0) {
    RemoveRemoteEntityNode(e.topicName, e.typeName);
    m_logicalView->RemoveTopic(topic->second.first);
    m_topics.erase(topic);
  }
}

void ParticipantStatusPanel::RemoveRemoteEntityNode(const std::string& topicName, const std::string& typeName) {
  if (m_monitor == nullptr || !m_participantInfo) return;
  std::vector<std::pair<Guid, Guid>> remotes;  // endpoint, its participant
  {
    const auto entities = m_monitor->GetEntityList();
    auto lock = m_monitor->LockEntities();
    for (const auto& entity : entities) {
      if (!entity || IsOwnParticipant(entity->m_guid) || !entity->m_guid.IsUserDefined()) continue;
      EndpointFacts e;
      if (!ReadEndpointLocked(entity, &e.guid, &e.participantGuid, &e.writer, &e.disposed,
                              &e.topicName, &e.typeName)) {
        continue;
      }
      // Disposed or not, every remote endpoint on the topic is collected; only the ones that have
      // a node are removed below.
      if (e.topicName != topicName || e.typeName != typeName || e.participantGuid == m_participantInfo->m_guid) {
        continue;
      }
      remotes.emplace_back(e.guid, e.participantGuid);
    }
  }
  // A set, so each owner is checked once, after all of its endpoints on this topic are gone.
  std::set<Guid> owners;
  for (const auto& r : remotes) {
    auto it = m_nodes.find(r.first);
    if (it == m_nodes.end()) continue;
    owners.insert(r.second);
    m_logicalView->RemoveNode(it->second);
    m_nodes.erase(it);
  }
  for (const Guid& owner : owners) {
    auto it = m_nodes.find(owner);
    // An owner that still has endpoints on other topics keeps its node.
    if (it != m_nodes.end() && m_logicalView->GetNodeChildrenCount(it->second) == 0) {
      m_logicalView->RemoveNode(it->second);
      m_nodes.erase(it);
    }
  }
}

void ParticipantStatusPanel::UpdateRemoteEntityInfo() {
  if (m_monitor == nullptr || !m_participantInfo) return;
  // In registry order: a participant's name, or a remote endpoint to place.
  struct Step {
    bool isName = false;
    Guid guid;
    wxString name;
    RemotePlacement placement;
  };
  std::vector<Step> steps;
  {
    const auto entities = m_monitor->GetEntityList();
    auto lock = m_monitor->LockEntities();
    const int32_t domainId = m_participantInfo->m_domainId;
    for (const auto& entity : entities) {
      // Disposed records are skipped here, participants and endpoints alike.
      if (!entity || IsOwnParticipant(entity->m_guid) || !entity->m_guid.IsUserDefined() || entity->m_disposed) {
        continue;
      }
      if (auto* participant = dynamic_cast<ParticipantInfo*>(entity.get())) {
        wxString ns, name;
        // Names come only from participants of the page's domain whose user data matches.
        if (participant->m_domainId == domainId && GetUserDataToName(participant->GetQos().user_data, &ns, &name)) {
          Step step;
          step.isName = true;
          step.guid = participant->m_guid;
          // Namespace "a" and name "b" give "/a/b".
          step.name = wxString::Format("/%s/%s", ns, name);
          steps.push_back(std::move(step));
        }
        continue;
      }
      EndpointFacts e;
      if (!ReadEndpointLocked(entity, &e.guid, &e.participantGuid, &e.writer, &e.disposed,
                              &e.topicName, &e.typeName)) {
        continue;
      }
      // Only remote endpoints not yet drawn, on a topic this page already shows, become steps.
      if (e.participantGuid == m_participantInfo->m_guid || m_nodes.count(e.guid) != 0) continue;
      if (m_topics.count(GenerateTopicKey(e.topicName, e.typeName)) == 0) continue;
      Step step;
      step.placement = ResolveRemoteLocked(e, domainId);
      steps.push_back(std::move(step));
    }
  }
  // Steps replay in registry order, so a name met before its participant's endpoints gives the
  // owner node its name label; a name met later relabels the node through SetDpName.
  for (const auto& step : steps) {
    if (step.isName) {
      SetDpName(step.guid, step.name);
      continue;
    }
    const EndpointFacts& e = step.placement.endpoint;
    auto topic = m_topics.find(GenerateTopicKey(e.topicName, e.typeName));
    // Checked again against the graph as earlier steps have left it.
    if (topic != m_topics.end() && m_nodes.count(e.guid) == 0) {
      PlaceRemoteEndpoint(step.placement, EndpointLabel(e.writer, e.guid), topic->second.first);
    }
  }
}

void ParticipantStatusPanel::SetDpName(const Guid& guid, const wxString& name) {
  // Stored even when no node exists yet, so an owner node made later takes the name.
  m_dpNames[guid] = name;
  auto it = m_nodes.find(guid);
  if (it != m_nodes.end()) m_logicalView->SetNodeLabel(it->second, "DP[" + name + "]");
}

void ParticipantStatusPanel::OnLogicalViewSelectionChanged(GraphicalViewEvent& event) {
  const GraphicalViewNode selection = event.GetSelection();
  if (!selection.IsOk()) return;
  // The node's Guid; the entity is looked up by it.
  const auto* data = dynamic_cast<const GuidClientData*>(m_logicalView->GetNodeClientData(selection));
  // Nodes without GuidClientData, such as a root with no participant set, select nothing.
  if (data == nullptr) return;
  wxGetApp().ShowEntity(data->m_guid);
}

// ---------------------------------------------------------------------------
// The entity list

void ParticipantStatusPanel::RefreshUi() {
  if (!m_participantInfo || m_monitor == nullptr) return;
  // Freeze keeps the control from repainting while the model is swapped.
  m_entityList->Freeze();
  m_rowIndex.clear();
  m_rowGuids.clear();
  // A fresh store replaces the old one whole, so row numbers restart at 0 and m_rowIndex and
  // m_rowGuids are rebuilt to match it.
  wxDataViewListStore* store = NewStore();

  const bool showDisposed = m_checkShowDisposedEntity->GetValue();
  const bool showTotal = m_checkShowTotalStat->GetValue();
  const bool showId = m_checkShowEntityId->GetValue();
  const bool showBuiltin = m_checkShowBuiltinEntity->GetValue();
  m_entityIdColumn->SetHidden(!showId);

  std::vector<RowFacts> rows;
  {
    const auto entities = m_monitor->GetEntityList();
    auto lock = m_monitor->LockEntities();
    for (const auto& entity : entities) {
      // Rows are entities sharing the participant's prefix; the participant record fails
      // ReadEndpointLocked below and gets no row.
      if (!entity || !HasOwnPrefix(entity->m_guid)) continue;
      if (!showDisposed && entity->m_disposed) continue;
      if (!showBuiltin && !entity->m_guid.IsUserDefined()) continue;
      RowFacts row;
      Guid participantGuid;
      if (!ReadEndpointLocked(entity, &row.guid, &participantGuid, &row.writer, &row.disposed,
                              &row.topicName, &row.typeName)) {
        continue;
      }
      ReadStatsLocked(*entity, row.stats);
      rows.push_back(std::move(row));
    }
  }
  for (const auto& row : rows) {
    // Row numbers follow append order: the nth row appended has index n in m_rowIndex and is
    // m_rowGuids[n].
    const int number = static_cast<int>(m_rowIndex.size());
    m_rowIndex.emplace(row.guid, number);
    m_rowGuids.push_back(row.guid);
    store->AppendItem(RowCells(row, showTotal, false));
  }

  // The control takes its own reference to the new store; the page's old reference is dropped only
  // after the swap, so the control never holds a released model.
  m_entityList->AssociateModel(store);
  if (m_store != nullptr) m_store->DecRef();
  m_store = store;
  m_entityList->Thaw();
}

void ParticipantStatusPanel::UpdateEntityListRow(const Guid& guid, bool discovered) {
  // Only entities sharing the page's prefix, and only once RefreshUi has made a store.
  if (!m_participantInfo || m_monitor == nullptr || m_store == nullptr || !HasOwnPrefix(guid)) return;
  auto entity = m_monitor->FindEntityByGuid(guid);
  if (!entity) return;

  const bool showDisposed = m_checkShowDisposedEntity->GetValue();
  const bool showBuiltin = m_checkShowBuiltinEntity->GetValue();
  RowFacts row;
  {
    auto lock = m_monitor->LockEntities();
    // The same filters as RefreshUi, checked under the lock because m_disposed is read.
    if (!showDisposed && entity->m_disposed) return;
    if (!showBuiltin && !guid.IsUserDefined()) return;
    Guid participantGuid;
    if (!ReadEndpointLocked(entity, &row.guid, &participantGuid, &row.writer, &row.disposed,
                            &row.topicName, &row.typeName)) {
      return;
    }
    ReadStatsLocked(*entity, row.stats);
  }

  auto it = m_rowIndex.find(guid);
  // An unseen Guid becomes a new last row with zeroed statistics, which the loop below overwrites
  // with real values.
  if (it == m_rowIndex.end()) {
    const int number = static_cast<int>(m_rowIndex.size());
    it = m_rowIndex.emplace(guid, number).first;
    m_rowGuids.push_back(guid);
    m_store->AppendItem(RowCells(row, false, true));
  }
  const unsigned int rowNumber = static_cast<unsigned int>(it->second);
  // Discovery names an endpoint that was known only from its description.
  if (discovered) {
    // Topic and type cells are written only where the shown text differs.
    const wxString names[] = {Utf8Text(row.topicName), Utf8Text(row.typeName)};
    for (unsigned int i = 0; i < 2; ++i) {
      wxVariant shown;
      m_store->GetValueByRow(shown, rowNumber, TOPIC_COLUMN + i);
      if (shown.GetString() != names[i]) m_store->SetValueByRow(names[i], rowNumber, TOPIC_COLUMN + i);
    }
  }
  wxVector<wxVariant> cells;
  // The cells follow the current total-or-change option.
  StatCells(row.stats, m_checkShowTotalStat->GetValue(), cells);
  // The ten cells land in columns 4 to 13.
  for (unsigned int i = 0; i < cells.size(); ++i) m_store->SetValueByRow(cells[i], rowNumber, FIRST_STAT_COLUMN + i);
  // Tells the control that the row's values changed, so it redraws it.
  m_store->ItemChanged(m_store->GetItem(rowNumber));
}

void ParticipantStatusPanel::ShowDisposal(const Guid& guid) {
  RemoveEntityToLogicalView(guid);  // nothing for a live one
  auto it = m_rowIndex.find(guid);
  // Only an entity with a row gets its status cell set.
  if (it == m_rowIndex.end() || m_store == nullptr || m_monitor == nullptr) return;
  auto entity = m_monitor->FindEntityByGuid(guid);
  if (!entity) return;
  bool disposed = false;
  {
    auto lock = m_monitor->LockEntities();
    // The record's current state decides, so a revived endpoint's status cell is cleared.
    disposed = entity->m_disposed;
  }
  const unsigned int rowNumber = static_cast<unsigned int>(it->second);
  m_store->SetValueByRow(wxString(disposed ? "Disposed" : ""), rowNumber, STATUS_COLUMN);
  m_store->ItemChanged(m_store->GetItem(rowNumber));
}

void ParticipantStatusPanel::OnCheckOptionChanged(wxCommandEvent&) { RefreshUi(); }

void ParticipantStatusPanel::OnEntityListItemActivated(wxDataViewEvent& event) {
  if (m_store == nullptr || !event.GetItem().IsOk()) return;
  // Row numbers match m_rowGuids because both are filled in store order; a row past its end is
  // ignored.
  const unsigned int row = m_store->GetRow(event.GetItem());
  if (row >= m_rowGuids.size()) return;
  const Guid guid = m_rowGuids[row];
  VaduzEdiMonitorApp& app = wxGetApp();
  // CallAfter runs ShowEntity after this handler returns; the Guid is captured by value.
  app.CallAfter([&app, guid] { app.ShowEntity(guid); });
}

// ---------------------------------------------------------------------------
// The drain (GUI thread)

bool ParticipantStatusPanel::DrainPending(std::chrono::steady_clock::time_point deadline) {
  constexpr size_t kSliceSize = 4;
  // The slice size, the deadline and m_slice go to PendingChanges::ApplyUntil, with Apply as the
  // step for each change; its result is returned as it is.
  return m_pending.ApplyUntil(deadline, kSliceSize, m_slice, [this](const PendingChanges::Change& change) { Apply(change); });
}

void ParticipantStatusPanel::Apply(const PendingChanges::Change& change) {
  if (!m_participantInfo || m_monitor == nullptr) return;
  const Guid& guid = change.guid;
  // An entity id of 0 is taken as a participant's Guid, whose only effect here is its display
  // name.
  if (guid.entityId == 0) {
    // A participant: its display name.
    wxString ns, name;
    {
      // The lookup and the reads of domain and QoS happen under one lock hold.
      auto lock = m_monitor->LockEntities();
      auto participant = std::dynamic_pointer_cast<ParticipantInfo>(m_monitor->FindEntityByGuid(guid));
      // Participants of other domains, or whose user data does not match, leave names untouched.
      if (!participant || participant->m_domainId != m_participantInfo->m_domainId) return;
      if (!GetUserDataToName(participant->GetQos().user_data, &ns, &name)) return;
    }
    SetDpName(guid, wxString::Format("/%s/%s", ns, name));
    return;
  }
  bool writer = false;
  {
    auto entity = m_monitor->FindEntityByGuid(guid);
    if (!entity) return;
    // The role comes from the record's type, read without the entity lock; the calls below read
    // the rest again under it.
    writer = dynamic_cast<const WriterInfo*>(entity.get()) != nullptr;
  }
  const bool discovered = (change.kinds & PendingChanges::kDiscovered) != 0;
  // A discovery mark also refreshes the topic and type cells; a statistics mark alone updates only
  // the numbers.
  if (discovered || (change.kinds & PendingChanges::kStatistics) != 0) UpdateEntityListRow(guid, discovered);
  // Whatever the marks say, the record decides: a live endpoint is drawn and
  // its row shows no disposal (it may have come back), a disposed one is
  // taken off the graph and its row says so.
  if ((change.kinds & (PendingChanges::kDiscovered | PendingChanges::kDisposed)) != 0) {
    AddEntityToLogicalView(guid, writer);  // nothing for a disposed one
    // Runs after the graph step, so the status cell matches the record even when nothing was
    // drawn.
    ShowDisposal(guid);
  }
}

// ---------------------------------------------------------------------------
// Watcher operations (middleware threads)

void ParticipantStatusPanel::MarkChange(const Guid& guid, uint8_t kinds) {
  // Nothing is marked when no app exists or its main loop is not running.
  if (!IsMainLoopRunning()) return;
  m_pending.Mark(guid, kinds);
}

// Marked only: Apply keeps the named participants of the page's domain.
void ParticipantStatusPanel::OnParticipantDiscovered(const Guid& guid) {
  // Marked only when a participant is set, and, unlike MarkChange, whether or not the main loop
  // runs.
  if (m_participantInfo) m_pending.Mark(guid, PendingChanges::kDiscovered);
}

// Writer and reader operations differ only in the mark they set; Apply reads the role from the
// record.
void ParticipantStatusPanel::OnDataWriterDiscovered(const Guid& guid) { MarkChange(guid, PendingChanges::kDiscovered); }

void ParticipantStatusPanel::OnDataReaderDiscovered(const Guid& guid) { MarkChange(guid, PendingChanges::kDiscovered); }

void ParticipantStatusPanel::OnDataWriterStatUpdated(const Guid& guid) { MarkChange(guid, PendingChanges::kStatistics); }

void ParticipantStatusPanel::OnDataReaderStatUpdated(const Guid& guid) { MarkChange(guid, PendingChanges::kStatistics); }

void ParticipantStatusPanel::OnDataReaderDisposed(const Guid& guid) { MarkChange(guid, PendingChanges::kDisposed); }

void ParticipantStatusPanel::OnDataWriterDisposed(const Guid& guid) { MarkChange(guid, PendingChanges::kDisposed); }

// The page of one domain participant: a graph of its own user-defined
// writers and readers, the topics they use and the other participants'
// endpoints on those topics, and a list of its endpoints with their sample
// and packet statistics. It follows discovery, disposal and statistics live
// as a watcher of the Monitor.
#pragma once

#include "AnyMonitorWatcher.h"
#include "DrainTarget.h"
#include "GraphicalViewNode.h"
#include "GraphicalViewTopic.h"
#include "Guid.h"
#include "ParticipantStatusPanelBase.h"
#include "PendingChanges.h"

#include <wx/dataview.h>
#include <wx/string.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class EndpointInfo;
class GraphicalViewEvent;
class Monitor;
class ParticipantInfo;

class ParticipantStatusPanel : public ParticipantStatusPanelBase, public AnyMonitorWatcher, public DrainTarget {
public:
  ParticipantStatusPanel();
  ParticipantStatusPanel(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                         const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL,
                         const wxString& name = wxASCII_STR(wxPanelNameStr));
  ~ParticipantStatusPanel() override;

  bool Create(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL,
              const wxString& name = wxASCII_STR(wxPanelNameStr));

  // The shown participant; set once, before SetMonitor.
  void SetParticipantInfo(const std::shared_ptr<ParticipantInfo>& participant);
  // Subscribes the page to the monitor and fills the graph and the list from
  // its registry; nothing happens when it is the page's monitor already.
  void SetMonitor(Monitor& monitor);
  const std::shared_ptr<ParticipantInfo>& GetParticipantInfo() const { return m_participantInfo; }

  // Watcher operations (middleware threads): they mark the Guid as changed
  // (while the main loop runs); DrainPending looks the entity up again.
  void OnParticipantDiscovered(const Guid& guid) override;
  void OnDataWriterDiscovered(const Guid& guid) override;
  void OnDataReaderDiscovered(const Guid& guid) override;
  void OnDataWriterStatUpdated(const Guid& guid) override;
  void OnDataReaderStatUpdated(const Guid& guid) override;
  void OnDataReaderDisposed(const Guid& guid) override;
  void OnDataWriterDisposed(const Guid& guid) override;

  // Applies the marked changes until `deadline` (GUI thread, the main
  // frame's drain).
  bool DrainPending(std::chrono::steady_clock::time_point deadline) override;
  size_t GetPendingCount() const { return m_pending.Size(); }

protected:
  // What the page reads of an endpoint record, copied under the engine's
  // entity lock.
  struct EndpointFacts {
    Guid guid;
    Guid participantGuid;
    int domainId = -1;  // the endpoint's own domain
    bool writer = false;
    bool disposed = false;
    std::string topicName;
    std::string typeName;
  };
  // A remote endpoint to place, with its participant as far as the registry
  // knows it.
  struct RemotePlacement {
    EndpointFacts endpoint;
    bool ownerKnown = false;  // false: unknown, not a participant, or of another domain
  };

  // The entity list.
  void RefreshUi();
  // Appends the row of an endpoint or refreshes its statistics; `discovered`
  // also refreshes its names.
  void UpdateEntityListRow(const Guid& guid, bool discovered);
  // The record's disposed flag on the graph and in the row's status: a
  // disposed endpoint leaves the graph.
  void ShowDisposal(const Guid& guid);

  // The graph.
  void AddEntityToLogicalView(const Guid& guid, bool writer);
  void RemoveEntityToLogicalView(const Guid& guid);
  void CollectRemoteEntityInfo(const std::string& topicName, const std::string& typeName);
  void RemoveRemoteEntityNode(const std::string& topicName, const std::string& typeName);
  void UpdateRemoteEntityInfo();
  void SetDpName(const Guid& guid, const wxString& name);

  void PlaceLocalEndpoint(const EndpointFacts& endpoint, const wxString& label);
  void PlaceRemoteEndpoint(const RemotePlacement& placement, const wxString& label,
                           const GraphicalViewTopic& topic);
  // Under the entity lock: the endpoint's placement facts with its owner
  // checked against the page participant's domain.
  RemotePlacement ResolveRemoteLocked(const EndpointFacts& endpoint, int32_t domainId) const;
  bool IsOwnParticipant(const Guid& guid) const;
  bool HasOwnPrefix(const Guid& guid) const;

  void OnLogicalViewSelectionChanged(GraphicalViewEvent& event);
  void OnCheckOptionChanged(wxCommandEvent& event);
  void OnEntityListItemActivated(wxDataViewEvent& event);
  // Brings the page to the registry's state of one entity.
  void Apply(const PendingChanges::Change& change);
  // Marks a change while the main loop runs.
  void MarkChange(const Guid& guid, uint8_t kinds);

  PendingChanges m_pending;
  std::vector<PendingChanges::Change> m_slice;

  std::shared_ptr<ParticipantInfo> m_participantInfo;
  Monitor* m_monitor = nullptr;
  wxDataViewListStore* m_store = nullptr;
  std::unordered_map<Guid, int> m_rowIndex;
  std::vector<Guid> m_rowGuids;
  GraphicalViewNode m_rootNode;
  std::map<Guid, GraphicalViewNode> m_nodes;
  std::map<std::string, std::pair<GraphicalViewTopic, std::uint64_t>> m_topics;
  std::map<Guid, wxString> m_dpNames;

  wxDECLARE_EVENT_TABLE();
};

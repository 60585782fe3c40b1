// The main window: toolbars, the three entity and topic trees, the page
// notebook with the start page, and the QoS and status grids of the entity
// selected last.
#pragma once

#include "MonitorFrameBase.h"

#include "CaptureStorageId.h"
#include "Guid.h"
#include "IpAddress.h"
#include "PendingChanges.h"

#include <wx/timer.h>
#include <wx/weakref.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

class CapturedData;
class EntityInfo;
class ParticipantInfo;
class ReaderInfo;
class WriterInfo;

// Ids of the entity trees' visibility menu.
enum {
  ID_SHOW_BUILTIN_ENTITIES = 7004,
  ID_SHOW_DISPOSED_ENTITIES = 7005,
};

class MonitorFrame : public MonitorFrameBase {
public:
  // A topic of the topic tree: domain id, topic name, type name (UTF-8).
  using TopicEntry = std::tuple<int, std::string, std::string>;

  MonitorFrame(wxWindow* parent, wxWindowID id, const wxString& title);
  ~MonitorFrame() override;

  // Makes the record the selected entity and fills the QoS and status grids
  // from it.
  void SelectEntity(std::shared_ptr<EntityInfo> const& entity);
  // Refills both grids from the selected entity when `guid` is its Guid.
  // qos false (a statistics notice, or the drain's look for quiet changes):
  // an endpoint's QoS rows are refilled only when what they show changed
  // since they were last filled.
  void UpdateEntityStatus(Guid const& guid, bool qos = true);

  // Brings the frame up to date with a snapshot of the engine: the topic
  // set, the pages whose subject has gone (closed) and the three trees
  // (rebuilt in place). `domainIds` are the watched domains, `entities` the
  // registry; both taken just before the call. GUI thread only. The full
  // rebuild: after it the drain applies changes item by item.
  void SetEntityList(const std::vector<int>& domainIds, const std::vector<std::shared_ptr<EntityInfo>>& entities);

  // The marks the drain timer applies to the trees and the grids (the
  // application's); none by default.
  void SetChangeSource(PendingChanges* source) { m_changeSource = source; }
  // One tick of the drain (the timer calls it about every 50 ms): the marks
  // of the change source into the trees and the grids, then DrainPending of
  // every open page that is a DrainTarget, within a bounded slice; closed
  // pages are destroyed when no handler can be running any more. True when
  // work is left for the next tick.
  bool DrainTick();
  // The drain looks for the changes the engine does not announce once in
  // this many ticks that leave no work (about once a second).
  static constexpr int kIdleTicksPerReconcile = 20;
  // How many ticks applied discoveries or disposals to the trees.
  int GetTreeUpdateCount() const { return m_treeUpdateCount; }

  // Selects the page of the domain, or opens it.
  void ShowDomainPage(int domainId);
  // Selects the page of the participant, or opens it.
  void ShowParticipantPage(const std::shared_ptr<ParticipantInfo>& participant);
  // Selects the page of the topic (names as UTF-8 bytes), or opens it.
  void ShowTopicPage(int domainId, const std::string& topicName, const std::string& typeName);
  // True from the moment ClosePage takes the page out of the notebook until
  // the drain destroys it: a handler of the page that waited in a nested
  // loop (a modal dialog) asks it before it acts for the operator.
  bool IsPageClosed(const wxWindow* page) const;

  // Renders a captured sample as text through its capture's type support;
  // empty when the capture is unknown or the sample does not decode.
  wxString UpdateCapturedData(const CapturedData& data);
  void UpdateCaptureStorage(const std::vector<CaptureStorageId>& ids);

protected:
  // What a rebuild needs of one participant record, read under the engine's
  // entity lock.
  struct ParticipantRow {
    Guid guid;
    int domainId = -1;
    IpAddress ipAddress;
    bool disposed = false;
    wxString label;
  };

  // Selects the item whose GuidTreeItemData holds `guid` (anywhere in the
  // tree, also under collapsed items or off screen) without raising tree
  // events, and scrolls it into view. No such item: nothing changes.
  static void SetFocused(wxTreeCtrl* tree, const Guid& guid);

  // Removes a page from the notebook at once and destroys it later, from a
  // drain tick whose timer handler the frame's own loop level calls
  // directly (no other handler or queued work below it on the stack), so
  // no handler of the page can be running. A page that is no longer in the
  // notebook is left alone.
  void ClosePage(wxWindow* page);

  // Called by a full rebuild once it has drawn the trees, before it finds
  // their items for the drain's index (the entity lock is not held); does
  // nothing here. Records may change at that moment, as at any other.
  virtual void OnTreesRedrawn() {}

  // Applies marks to the trees (item by item) and the grids; true when any
  // discovery or disposal was among them (QoS changes and statistics are
  // applied too, but do not count).
  bool ApplyChanges(const std::vector<PendingChanges::Change>& changes);
  // Closes every page of the tab group that holds `page`; nothing when that
  // page has left the notebook.
  void ClosePagesOfTabGroup(wxWindow* page);

  // True when the writer is on the topic and type of the capture entry and
  // its ownership (from discovery) is exclusive exactly when the entry says
  // so.
  static bool CheckCaptureStorage(const std::tuple<std::string, std::string, int, bool, CaptureStorageId>& capture,
                                  const WriterInfo& writer);

  // Event handlers.
  void OnEntityNotebookPageChanged(wxAuiNotebookEvent& event);
  void OnEntityNoteBookContextMenu(wxAuiNotebookEvent& event);
  void OnEntityTreeSelectionChanged(wxTreeEvent& event);
  void OnEntityTreeRequestedMenu(wxTreeEvent& event);
  void OnTopicTreeItemActivated(wxTreeEvent& event);
  void OnToolAddDomainClicked(wxCommandEvent& event);
  void OnToolSaveAsFile(wxCommandEvent& event);
  void OnConfigToolClicked(wxCommandEvent& event);
  // Opens the captured-data dialog with its remembered size and sample-list
  // column widths and remembers them again when it closes. Both are kept in
  // device-independent pixels, so they do not change between openings on a
  // scaled display.
  void OnCapturedDataToolClicked(wxCommandEvent& event);
  void OnEntityTreeToolClicked(wxCommandEvent& event);

  void AssignWriterStatus(std::shared_ptr<WriterInfo> const& writer);
  void AssignReaderStatus(std::shared_ptr<ReaderInfo> const& reader);
  void AssignParticipantStatus(std::shared_ptr<ParticipantInfo> const& participant);

  std::shared_ptr<EntityInfo> m_selectedEntity;
  std::vector<std::tuple<int, std::string, std::string>> m_topicSet;

private:
  // What the trees show of one participant, and its items.
  struct ParticipantState {
    size_t order = 0;  // its place in the registry
    int domainId = -1;
    uint32_t ipKey = 0;  // little-endian value of its address
    bool disposed = false;
    uint64_t userDataHash = 0;
    wxString label;
    wxTreeItemId byDomain;
    wxTreeItemId byIp;
  };
  // An item group under a tree's hidden root; children by registry order.
  struct ItemGroup {
    wxTreeItemId item;
    // A topic waiting to move keeps its old key until it is placed again,
    // so two children may share a key for a while.
    std::multimap<size_t, wxTreeItemId> children;
    size_t members = 0;  // address groups: participants with the address, hidden ones too
  };
  // A topic: the registry places of the endpoints that use it; its place in
  // the topic tree is the first of them.
  struct TopicState {
    std::set<size_t> orders;
    wxTreeItemId item;
    size_t placedAt = 0;  // its key among the children of its group
  };
  struct EndpointState {
    bool disposed = false;
    bool counted = false;
    TopicEntry topic;
    size_t order = 0;
  };

  void OnDrainTimer(wxTimerEvent& event);
  void DestroyClosedPages();
  // The index of what a full rebuild draws, from the records it reads: the
  // caller holds the entity lock. The items are found once the trees are
  // drawn.
  void IndexRecords(const std::vector<int>& domainIds, const std::vector<std::shared_ptr<EntityInfo>>& entities);
  void IndexTreeItems();
  // Registry places of records added since the last look; false when the
  // registry shrank (a full rebuild is due).
  bool IndexRegistry();
  void ApplyParticipant(const Guid& guid, ParticipantState next);
  void ApplyEndpoint(const Guid& guid, const EndpointState& next);
  void InsertTopicItem(const TopicEntry& topic, TopicState& state);
  void RemoveTopicItem(const TopicEntry& topic, TopicState& state);
  // Moves the topics whose first endpoint changed to their new places
  // until `deadline`; true when some are left.
  bool PlaceMovedTopics(std::chrono::steady_clock::time_point deadline);
  void UpdateTopicSetFromIndex();
  // The engine announces nothing when a disposed entity comes back or a
  // participant is renamed by discovery: the drain looks for such records
  // now and then, when no marks wait, and applies them like marked ones. It
  // also refills the selected endpoint's QoS rows when what they show has
  // changed since they were filled.
  void ReconcileQuietChanges();
  void CloseTopicPagesWhoseTopicHasGone();

  enum class StatusKind { Participant, Writer, Reader };
  void SetStatusVisibility(StatusKind kind);
  void UpdateTopicSet(const std::vector<int>& domainIds, const std::vector<std::shared_ptr<EntityInfo>>& entities);
  // Pages are examined from the last to the first; the start page stays.
  void ClosePagesWhoseSubjectHasGone(const std::vector<int>& domainIds,
                                     const std::vector<std::shared_ptr<EntityInfo>>& entities);
  bool IsPageSubjectGone(wxWindow* page, const std::vector<int>& domainIds,
                         const std::vector<std::shared_ptr<EntityInfo>>& entities) const;
  void RefreshTreeByDomain(const std::vector<int>& domainIds, const std::vector<ParticipantRow>& participants);
  void RefreshTreeByIp(const std::vector<ParticipantRow>& participants);
  void RefreshTopicTree(const std::vector<int>& domainIds);
  // Rebuilds the trees from the engine, as after a change of what they show.
  void RefreshFromMonitor();

  // The QoS change count of the selected endpoint when its QoS rows were
  // filled last (EndpointInfo::GetQosChangeCount).
  uint64_t m_shownQosChangeCount = 0;

  PendingChanges* m_changeSource = nullptr;
  wxTimer m_drainTimer;
  int m_treeUpdateCount = 0;
  // Closed pages waiting for their destruction, and the handler depth of
  // the drain timer's handler when nothing is below it.
  std::vector<wxWeakRef<wxWindow>> m_closedPages;
  int m_outermostDepth = 1;
  std::vector<PendingChanges::Change> m_batch;

  // The item index of the trees, kept by the drain.
  std::vector<int> m_domainIds;
  std::unordered_map<Guid, size_t> m_registryOrder;
  size_t m_registryIndexed = 0;
  bool m_fullRebuildDue = false;
  std::unordered_map<Guid, ParticipantState> m_participants;
  std::map<int, ItemGroup> m_domainGroups;
  std::map<uint32_t, ItemGroup> m_ipGroups;
  std::map<int, ItemGroup> m_topicGroups;
  std::map<TopicEntry, TopicState> m_topics;
  std::unordered_map<Guid, EndpointState> m_endpoints;
  // Endpoints whose participant is not in the registry yet, by participant.
  std::unordered_map<Guid, std::vector<Guid>> m_waitingEndpoints;
  // Topics whose first endpoint changed: they move once the marks are
  // drained (a burst of disposals moves each at most once, or not at all
  // when it goes).
  std::set<TopicEntry> m_topicsToPlace;
  std::chrono::steady_clock::time_point m_placementsDueSince;
  bool m_topicSetStale = false;
  int m_ticksSinceReconcile = 0;

  wxDECLARE_EVENT_TABLE();
};

// The notebook page of one watched domain: the graph of every user-defined
// participant of the domain with its writers and readers and their topics,
// filled from the registry when the page is made and following discovery
// and disposal live. Clicking an entity box makes that entity the main
// frame's selected entity.
#pragma once

#include "AnyMonitorWatcher.h"
#include "DomainStatusPanelUi.h"
#include "DrainTarget.h"
#include "PendingChanges.h"

#include <vector>

class GraphicalViewEvent;

class DomainStatusPanel : public DomainStatusPanelUi, public AnyMonitorWatcher, public DrainTarget {
public:
  // Builds the page as a child of `parent`, subscribes it to the
  // application's Monitor and fills it from the Monitor's registry. GUI
  // thread.
  DomainStatusPanel(wxWindow* parent, wxWindowID id, int domainId);
  // Unsubscribes first; changes still pending on the page go with it.
  ~DomainStatusPanel() override;

  int GetDomainId() const { return m_domainId; }

  // Called by the Monitor on middleware threads: they only mark the
  // entity's Guid as changed (no look-up, no lock of the Monitor's);
  // DrainPending looks the record up and applies the change.
  void OnParticipantDiscovered(const Guid& guid) override;
  void OnDataWriterDiscovered(const Guid& guid) override;
  void OnDataReaderDiscovered(const Guid& guid) override;
  void OnParticipantDisposed(const Guid& guid) override;
  void OnDataReaderDisposed(const Guid& guid) override;
  void OnDataWriterDisposed(const Guid& guid) override;

  // Applies the marked changes, looking each entity up again in the
  // registry, until `deadline` (GUI thread, the main frame's drain).
  bool DrainPending(std::chrono::steady_clock::time_point deadline) override;
  // How many changes wait for the drain.
  size_t GetPendingCount() const { return m_pending.Size(); }

protected:
  void OnLogicalViewSelectionChanged(GraphicalViewEvent& event);

private:
  void OnEndpointDiscovered(const Guid& guid);
  void OnEndpointDisposed(const Guid& guid);
  // Brings the graph to the registry's state of one entity.
  void Apply(const PendingChanges::Change& change);

  int m_domainId;
  PendingChanges m_pending;
  std::vector<PendingChanges::Change> m_slice;

  wxDECLARE_EVENT_TABLE();
};

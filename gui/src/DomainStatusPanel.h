// The notebook page of one watched domain: the graph of every user-defined
// participant of the domain with its writers and readers and their topics,
// filled from the registry when the page is made and following discovery
// and disposal live. Clicking an entity box makes that entity the main
// frame's selected entity.
#pragma once

#include "AnyMonitorWatcher.h"
#include "DomainStatusPanelUi.h"

class GraphicalViewEvent;

class DomainStatusPanel : public DomainStatusPanelUi, public AnyMonitorWatcher {
public:
  // Builds the page as a child of `parent`, fills it from the registry of
  // the application's Monitor and subscribes it to that Monitor. GUI thread.
  DomainStatusPanel(wxWindow* parent, wxWindowID id, int domainId);
  // Unsubscribes first; work still queued on the page goes with it.
  ~DomainStatusPanel() override;

  int GetDomainId() const { return m_domainId; }

  // Called by the Monitor on middleware threads: they filter, look the
  // record up and queue the change of the graph on the page.
  void OnParticipantDiscovered(const Guid& guid) override;
  void OnDataWriterDiscovered(const Guid& guid) override;
  void OnDataReaderDiscovered(const Guid& guid) override;
  void OnParticipantDisposed(const Guid& guid) override;
  void OnDataReaderDisposed(const Guid& guid) override;
  void OnDataWriterDisposed(const Guid& guid) override;

protected:
  void OnLogicalViewSelectionChanged(GraphicalViewEvent& event);

private:
  void OnEndpointDiscovered(const Guid& guid, bool isWriter);

  int m_domainId;

  wxDECLARE_EVENT_TABLE();
};

#include "DomainStatusPanel.h"

#include "EndpointInfo.h"
#include "EntityReadLock.h"
#include "GraphicalView.h"
#include "GraphicalViewEvent.h"
#include "Monitor.h"
#include "ParticipantInfo.h"
#include "ReaderInfo.h"
#include "VaduzEdiMonitorApp.h"
#include "WriterInfo.h"

wxBEGIN_EVENT_TABLE(DomainStatusPanel, DomainStatusPanelUi)
wxEND_EVENT_TABLE()

DomainStatusPanel::DomainStatusPanel(wxWindow* parent, wxWindowID id, int domainId)
    : DomainStatusPanelUi(parent, id), m_domainId(domainId) {
  Monitor& monitor = wxGetApp().GetMonitor();
  for (const std::shared_ptr<EntityInfo>& entity : monitor.GetEntityList()) {
    if (!entity->m_guid.IsUserDefined()) continue;
    // The disposed flag and the domain are written by middleware threads.
    EntityReadLock lock = monitor.LockEntities();
    if (entity->m_disposed) continue;
    if (auto participant = std::dynamic_pointer_cast<ParticipantInfo>(entity)) {
      if (participant->m_domainId == m_domainId) AddParticipant(participant);
    } else if (auto writer = std::dynamic_pointer_cast<WriterInfo>(entity)) {
      AddEntity(writer, true);
    } else if (auto reader = std::dynamic_pointer_cast<ReaderInfo>(entity)) {
      AddEntity(reader, false);
    }
  }
  monitor.Subscribe(this);
  Bind(wxEVT_GRAPHICAL_VIEW_SELECTION_CHANGED, &DomainStatusPanel::OnLogicalViewSelectionChanged, this);
}

DomainStatusPanel::~DomainStatusPanel() {
  // Once Unsubscribe returns no watcher call runs on this page any more.
  wxGetApp().GetMonitor().Unsubscribe(this);
}

// The Monitor announces discoveries while it holds its entity lock, so the
// record's fields are read here under that lock.
void DomainStatusPanel::OnParticipantDiscovered(const Guid& guid) {
  auto participant = std::dynamic_pointer_cast<ParticipantInfo>(wxGetApp().GetMonitor().FindEntityByGuid(guid));
  if (!participant || participant->m_domainId != m_domainId) return;
  CallAfter([this, participant] { AddParticipant(participant); });
}

void DomainStatusPanel::OnEndpointDiscovered(const Guid& guid, bool isWriter) {
  if (!guid.IsUserDefined()) return;
  auto endpoint = std::dynamic_pointer_cast<EndpointInfo>(wxGetApp().GetMonitor().FindEntityByGuid(guid));
  if (!endpoint) return;
  CallAfter([this, endpoint, isWriter] { AddEntity(endpoint, isWriter); });
}

void DomainStatusPanel::OnDataWriterDiscovered(const Guid& guid) { OnEndpointDiscovered(guid, true); }

void DomainStatusPanel::OnDataReaderDiscovered(const Guid& guid) { OnEndpointDiscovered(guid, false); }

void DomainStatusPanel::OnParticipantDisposed(const Guid& guid) {
  CallAfter([this, guid] { RemoveParticipant(guid); });
}

void DomainStatusPanel::OnDataReaderDisposed(const Guid& guid) {
  if (!guid.IsUserDefined()) return;
  CallAfter([this, guid] { RemoveEntity(guid); });
}

void DomainStatusPanel::OnDataWriterDisposed(const Guid& guid) {
  if (!guid.IsUserDefined()) return;
  CallAfter([this, guid] { RemoveEntity(guid); });
}

void DomainStatusPanel::OnLogicalViewSelectionChanged(GraphicalViewEvent& event) {
  const GraphicalViewNode node = event.GetSelection();
  if (!node.IsOk()) return;
  const auto* entity = static_cast<const EntityInfo*>(m_graphicalView->GetNodeItemData(node));
  if (!entity) return;
  wxGetApp().ShowEntity(entity->m_guid);
}

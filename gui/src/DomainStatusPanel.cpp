#include "DomainStatusPanel.h"

#include "EndpointInfo.h"
#include "EntityReadLock.h"
#include "GraphicalView.h"
#include "GraphicalViewEvent.h"
#include "GuidClientData.h"
#include "Monitor.h"
#include "ParticipantInfo.h"
#include "ReaderInfo.h"
#include "VaduzEdiMonitorApp.h"
#include "WriterInfo.h"

namespace {

// Changes applied between two looks at the clock.
constexpr size_t kSliceSize = 4;
// Labels measured together (one drawing context for all of them).
constexpr size_t kLabelsPerMeasure = 32;

}  // namespace

wxBEGIN_EVENT_TABLE(DomainStatusPanel, DomainStatusPanelUi)
wxEND_EVENT_TABLE()

DomainStatusPanel::DomainStatusPanel(wxWindow* parent, wxWindowID id, int domainId)
    : DomainStatusPanelUi(parent, id), m_domainId(domainId) {
  Monitor& monitor = wxGetApp().GetMonitor();
  // Subscribed first: an entity discovered while the registry is read is
  // marked, and the drain finds its node already there or adds it.
  monitor.Subscribe(this);
  for (const std::shared_ptr<EntityInfo>& entity : monitor.GetEntityList()) {
    if (!entity->m_guid.IsUserDefined()) continue;
    // The disposed flag and the domain are written by middleware threads.
    EntityReadLock lock = monitor.LockEntities();
    if (entity->m_disposed) continue;
    if (auto participant = std::dynamic_pointer_cast<ParticipantInfo>(entity)) {
      if (participant->m_domainId == m_domainId) AddParticipant(participant);
    } else if (monitor.GetEntityDomainId(entity->m_guid) != m_domainId) {
      continue;  // an endpoint is drawn on the page of its own domain only
    } else if (auto writer = std::dynamic_pointer_cast<WriterInfo>(entity)) {
      AddEntity(writer, true);
    } else if (auto reader = std::dynamic_pointer_cast<ReaderInfo>(entity)) {
      AddEntity(reader, false);
    }
  }
  Bind(wxEVT_GRAPHICAL_VIEW_SELECTION_CHANGED, &DomainStatusPanel::OnLogicalViewSelectionChanged, this);
}

DomainStatusPanel::~DomainStatusPanel() {
  // Once Unsubscribe returns no watcher call runs on this page any more.
  wxGetApp().GetMonitor().Unsubscribe(this);
}

// The watcher operations only mark: Apply, on the GUI thread, looks the
// record up and keeps only what belongs on this page.
void DomainStatusPanel::OnParticipantDiscovered(const Guid& guid) { m_pending.Mark(guid, PendingChanges::kDiscovered); }

void DomainStatusPanel::OnEndpointDiscovered(const Guid& guid) {
  if (guid.IsUserDefined()) m_pending.Mark(guid, PendingChanges::kDiscovered);
}

void DomainStatusPanel::OnEndpointDisposed(const Guid& guid) {
  if (!guid.IsUserDefined()) return;
  m_pending.Mark(guid, PendingChanges::kDisposed);
}

void DomainStatusPanel::OnDataWriterDiscovered(const Guid& guid) { OnEndpointDiscovered(guid); }

void DomainStatusPanel::OnDataReaderDiscovered(const Guid& guid) { OnEndpointDiscovered(guid); }

void DomainStatusPanel::OnParticipantDisposed(const Guid& guid) { m_pending.Mark(guid, PendingChanges::kDisposed); }

void DomainStatusPanel::OnDataReaderDisposed(const Guid& guid) { OnEndpointDisposed(guid); }

void DomainStatusPanel::OnDataWriterDisposed(const Guid& guid) { OnEndpointDisposed(guid); }

bool DomainStatusPanel::DrainPending(std::chrono::steady_clock::time_point deadline) {
  // New labels are measured a few dozen at a time, inside the page's time,
  // and not all together at the next paint.
  return m_pending.ApplyUntil(
      deadline, kSliceSize, m_slice, [this](const PendingChanges::Change& change) { Apply(change); },
      [this] { m_graphicalView->MeasureNewLabels(kLabelsPerMeasure); });
}

// Whatever the marks say, the record decides: a live one is on the graph, a
// disposed or vanished one is not.
void DomainStatusPanel::Apply(const PendingChanges::Change& change) {
  Monitor& monitor = wxGetApp().GetMonitor();
  const std::shared_ptr<EntityInfo> entity = monitor.FindEntityByGuid(change.guid);
  const bool isParticipant = change.guid.entityId == 0;
  bool live = false;
  if (entity) {
    EntityReadLock lock = monitor.LockEntities();
    live = !entity->m_disposed;
    // A disposal mark may be of another domain's entity, which may be back.
    if (auto* participant = dynamic_cast<const ParticipantInfo*>(entity.get())) {
      if (participant->m_domainId != m_domainId) return;
    } else if (monitor.GetEntityDomainId(change.guid) != m_domainId) {
      return;
    }
  }
  if (!live) {
    if (isParticipant) {
      RemoveParticipant(change.guid);
    } else {
      RemoveEntity(change.guid);
    }
    return;
  }
  if (auto participant = std::dynamic_pointer_cast<ParticipantInfo>(entity)) {
    AddParticipant(participant);
  } else if (auto writer = std::dynamic_pointer_cast<WriterInfo>(entity)) {
    AddEntity(writer, true);
  } else if (auto reader = std::dynamic_pointer_cast<ReaderInfo>(entity)) {
    AddEntity(reader, false);
  }
}

void DomainStatusPanel::OnLogicalViewSelectionChanged(GraphicalViewEvent& event) {
  const GraphicalViewNode node = event.GetSelection();
  if (!node.IsOk()) return;
  // The node holds its entity's Guid; the record is looked up by it.
  const auto* data = dynamic_cast<const GuidClientData*>(m_graphicalView->GetNodeClientData(node));
  if (data == nullptr) return;
  wxGetApp().ShowEntity(data->m_guid);
}

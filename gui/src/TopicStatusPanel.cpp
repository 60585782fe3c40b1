#include "TopicStatusPanel.h"

#include "CaptureStorageDesc.h"
#include "CapturedData.h"
#include "DataCaptureManager.h"
#include "EndpointInfo.h"
#include "GraphicalView.h"
#include "GraphicalViewEvent.h"
#include "GuidClientData.h"
#include "GuidText.h"
#include "Monitor.h"
#include "ParticipantInfo.h"
#include "ParticipantNamesAndStatisticsTexts.h"
#include "ReaderInfo.h"
#include "TopicSubscriptionDialog.h"
#include "VaduzEdiMonitorApp.h"
#include "WriterInfo.h"

#include <wx/msgdlg.h>
#include <wx/weakref.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const char* const CAPTION = "VaduzEDI Monitor";
const char* const NO_TYPE_INFORMATION = "Can not subscribe because there is no type information";
const char* const START_FAILED = "Subscription failed due to a data reader creation error";

// Middleware text as the page shows it: UTF-8, and empty when it is not.
wxString FromMiddlewareText(const std::string& text) { return wxString::FromUTF8(text.data(), text.size()); }

// The text sink of the sample dump: appends each piece.
int AppendDumpText(void* context, const char* text, int) {
  if (text != nullptr) static_cast<std::string*>(context)->append(text);
  return 1;
}

void ShowMessage(const char* text) { wxMessageBox(text, CAPTION, wxOK | wxCENTRE); }

}  // namespace

wxBEGIN_EVENT_TABLE(TopicStatusPanel, TopicStatusPanelUi)
  EVT_BUTTON(TopicStatusPanelBase::ID_BTN_SUBSCRIBE, TopicStatusPanel::OnBtnSubscribeClicked)
  EVT_BUTTON(TopicStatusPanelBase::ID_BTN_UNSUBSCRIBE, TopicStatusPanel::OnBtnUnsubscribeClicked)
  EVT_DATAVIEW_SELECTION_CHANGED(TopicStatusPanelBase::ID_ENTITY_LIST, TopicStatusPanel::OnEntityListSelectionChanged)
wxEND_EVENT_TABLE()

TopicStatusPanel::TopicStatusPanel(wxWindow* parent, int id, int domainId, const wxString& topicName,
                                   const wxString& typeName)
    : TopicStatusPanelUi(parent, id, wxString::Format("%d/%s\n%s", domainId, topicName, typeName)),
      m_domainId(domainId),
      m_topicName(topicName),
      m_typeName(typeName),
      m_monitor(&wxGetApp().GetMonitor()) {
  // What the snapshot holds, in its order: endpoints of the topic and the
  // names of named participants. Record fields are read under the entity
  // lock, the page is filled after it is released.
  struct Step {
    std::shared_ptr<EndpointInfo> endpoint;  // null for a participant's name
    bool isWriter = false;
    Guid participant;
    wxString name;
  };
  std::vector<Step> steps;
  const auto entities = m_monitor->GetEntityList();
  {
    auto lock = m_monitor->LockEntities();
    for (const auto& entity : entities) {
      if (!entity || !entity->m_guid.IsUserDefined() || entity->m_disposed) continue;
      if (auto endpoint = std::dynamic_pointer_cast<EndpointInfo>(entity)) {
        if (!IsPageEndpoint(endpoint)) continue;
        Step step;
        step.isWriter = dynamic_cast<WriterInfo*>(endpoint.get()) != nullptr;
        step.endpoint = std::move(endpoint);
        steps.push_back(std::move(step));
      } else if (auto participant = std::dynamic_pointer_cast<ParticipantInfo>(entity)) {
        wxString namespaceName, name;
        if (!GetUserDataToName(participant->GetQos().user_data, &namespaceName, &name)) continue;
        Step step;
        step.participant = participant->m_guid;
        step.name = wxString::Format("/%s/%s", namespaceName, name);
        steps.push_back(std::move(step));
      }
    }
  }
  for (const auto& step : steps) {
    if (step.endpoint)
      AddKnownEndpoint(step.endpoint, step.isWriter);
    else
      SetDpName(step.participant, step.name);
  }

  m_monitor->Subscribe(static_cast<AnyMonitorWatcher*>(this));

  Bind(wxEVT_GRAPHICAL_VIEW_SELECTION_CHANGED, &TopicStatusPanel::OnLogicalViewSelectionChanged, this);
  Bind(wxEVT_SUBSCRIBE_UPDATED, &TopicStatusPanel::OnSubscribeUpdated, this);
  Bind(wxEVT_SUBSCRIBE_STOPPED, &TopicStatusPanel::OnSubscribeStopped, this);

  m_sampleDisplayTimer.SetOwner(this);
  Bind(wxEVT_TIMER, [this](wxTimerEvent&) { ShowLatestSample(); }, m_sampleDisplayTimer.GetId());
}

TopicStatusPanel::~TopicStatusPanel() { m_monitor->Unsubscribe(static_cast<AnyMonitorWatcher*>(this)); }

void TopicStatusPanel::SetSubscribeMode(bool subscribed) {
  m_subscribed = subscribed;
  m_btnSubscribe->Enable(!subscribed);
  m_btnUnsubscribe->Enable(subscribed);
  if (!subscribed) m_captureStorageId = CaptureStorageId();
}

// ---------------------------------------------------------------------------
// Watcher operations (middleware threads, entity lock held by the Monitor)

bool TopicStatusPanel::IsPageEndpoint(const std::shared_ptr<EndpointInfo>& endpoint) const {
  if (!endpoint->m_guid.IsUserDefined()) return false;
  if (FromMiddlewareText(endpoint->GetTopicName()) != m_topicName) return false;
  if (FromMiddlewareText(endpoint->GetTypeName()) != m_typeName) return false;
  auto participant = std::dynamic_pointer_cast<ParticipantInfo>(m_monitor->FindEntityByGuid(endpoint->m_participantGuid));
  return participant && participant->m_domainId == m_domainId;
}

void TopicStatusPanel::OnParticipantDiscovered(const Guid& guid) {
  auto participant = std::dynamic_pointer_cast<ParticipantInfo>(m_monitor->FindEntityByGuid(guid));
  if (!participant || participant->m_domainId != m_domainId) return;
  wxString namespaceName, name;
  if (!GetUserDataToName(participant->GetQos().user_data, &namespaceName, &name)) return;
  const wxString displayName = wxString::Format("/%s/%s", namespaceName, name);
  CallAfter([this, guid, displayName] { SetDpName(guid, displayName); });
}

void TopicStatusPanel::OnDataWriterDiscovered(const Guid& guid) {
  if (!guid.IsUserDefined()) return;
  std::shared_ptr<EndpointInfo> writer = std::dynamic_pointer_cast<WriterInfo>(m_monitor->FindEntityByGuid(guid));
  if (!writer || !IsPageEndpoint(writer)) return;
  CallAfter([this, writer] { AddKnownEndpoint(writer, true); });
}

void TopicStatusPanel::OnDataReaderDiscovered(const Guid& guid) {
  if (!guid.IsUserDefined()) return;
  std::shared_ptr<EndpointInfo> reader = std::dynamic_pointer_cast<ReaderInfo>(m_monitor->FindEntityByGuid(guid));
  if (!reader || !IsPageEndpoint(reader)) return;
  CallAfter([this, reader] { AddKnownEndpoint(reader, false); });
}

void TopicStatusPanel::OnDataWriterQosChanged(const Guid& guid) {
  if (!guid.IsUserDefined()) return;
  std::shared_ptr<EndpointInfo> writer = std::dynamic_pointer_cast<WriterInfo>(m_monitor->FindEntityByGuid(guid));
  if (!writer) return;
  CallAfter([this, writer] { UpdateEntity(writer, true); });
}

void TopicStatusPanel::OnDataReaderQosChanged(const Guid& guid) {
  if (!guid.IsUserDefined()) return;
  std::shared_ptr<EndpointInfo> reader = std::dynamic_pointer_cast<ReaderInfo>(m_monitor->FindEntityByGuid(guid));
  if (!reader) return;
  CallAfter([this, reader] { UpdateEntity(reader, false); });
}

// A disposal is queued; when it runs, an endpoint that has come back in the
// meantime (its disposed flag cleared again) stays on the page. Writers and
// readers alike.
void TopicStatusPanel::OnDataWriterDisposed(const Guid& guid) {
  if (!guid.IsUserDefined()) return;
  std::shared_ptr<EndpointInfo> writer = std::dynamic_pointer_cast<EndpointInfo>(m_monitor->FindEntityByGuid(guid));
  if (!writer) return;
  CallAfter([this, guid, writer] {
    if (IsStillDisposed(guid)) RemoveKnownEndpoint(guid, writer);
  });
}

void TopicStatusPanel::OnDataReaderDisposed(const Guid& guid) {
  if (!guid.IsUserDefined()) return;
  std::shared_ptr<EndpointInfo> reader = std::dynamic_pointer_cast<EndpointInfo>(m_monitor->FindEntityByGuid(guid));
  if (!reader) return;
  CallAfter([this, guid, reader] {
    if (IsStillDisposed(guid)) RemoveKnownEndpoint(guid, reader);
  });
}

// ---------------------------------------------------------------------------
// GUI thread

bool TopicStatusPanel::IsStillDisposed(const Guid& guid) const {
  if (!guid.IsUserDefined()) return false;
  auto record = m_monitor->FindEntityByGuid(guid);
  if (!record) return false;
  auto lock = m_monitor->LockEntities();
  return record->m_disposed;
}

void TopicStatusPanel::AddKnownEndpoint(const std::shared_ptr<EndpointInfo>& endpoint, bool isWriter) {
  AddEntity(endpoint, isWriter);
  m_knownEndpoints.insert(endpoint);
  m_addOrder[endpoint.get()] = ++m_addCount;
}

void TopicStatusPanel::RemoveKnownEndpoint(const Guid& guid, const std::shared_ptr<EndpointInfo>& endpoint) {
  RemoveEntity(guid);
  m_knownEndpoints.erase(endpoint);
  m_addOrder.erase(endpoint.get());
}

std::string TopicStatusPanel::ChooseMetaString() const {
  auto lock = m_monitor->LockEntities();
  const std::string* chosen = nullptr;
  bool chosenIsLiveWriter = false;
  uint64_t chosenOrder = 0;
  for (const auto& endpoint : m_knownEndpoints) {
    const std::string& meta = endpoint->GetMetaString();
    if (meta.empty()) continue;
    const bool liveWriter = dynamic_cast<const WriterInfo*>(endpoint.get()) != nullptr && !endpoint->m_disposed;
    auto order = m_addOrder.find(endpoint.get());
    const uint64_t added = order != m_addOrder.end() ? order->second : 0;
    if (chosen == nullptr || (liveWriter && !chosenIsLiveWriter) ||
        (liveWriter == chosenIsLiveWriter && added > chosenOrder)) {
      chosen = &meta;
      chosenIsLiveWriter = liveWriter;
      chosenOrder = added;
    }
  }
  return chosen != nullptr ? *chosen : std::string();
}

void TopicStatusPanel::OnBtnSubscribeClicked(wxCommandEvent&) {
  if (m_subscribed) return;
  if (m_knownEndpoints.empty()) {
    ShowMessage(NO_TYPE_INFORMATION);
    return;
  }

  // The dialog belongs to the main frame, not to the page: work queued while
  // it is open may close the page, which must then not take the dialog with
  // it; whether the page is still there is checked when the dialog ends.
  wxWeakRef<TopicStatusPanel> self(this);
  dds_ReliabilityQosPolicyKind reliability;
  dds_DurabilityQosPolicyKind durability;
  dds_OwnershipQosPolicyKind ownership;
  {
    TopicSubscriptionDialog dialog(wxGetTopLevelParent(this), wxID_ANY);
    if (dialog.ShowModal() != wxID_OK) return;
    reliability = dialog.GetReliability();
    durability = dialog.GetDurability();
    ownership = dialog.GetOwnership();
  }
  if (!self || wxTheApp->IsScheduledForDestruction(this) || m_subscribed) return;

  const std::string meta = ChooseMetaString();
  if (meta.empty()) {
    ShowMessage(NO_TYPE_INFORMATION);
    return;
  }
  const CaptureStorageId id = wxGetApp().StartCapture(m_domainId, m_topicName, m_typeName, FromMiddlewareText(meta),
                                                      reliability, durability, ownership, this);
  if (id.IsNone()) {
    ShowMessage(START_FAILED);
    return;
  }
  m_captureStorageId = id;
  SetSubscribeMode(true);
}

void TopicStatusPanel::OnBtnUnsubscribeClicked(wxCommandEvent&) {
  if (!m_subscribed) return;
  m_btnSubscribe->Enable(true);
  m_btnUnsubscribe->Enable(false);
  m_subscribed = false;
  wxGetApp().StopCapture(m_captureStorageId);
  m_captureStorageId = CaptureStorageId();
}

void TopicStatusPanel::OnSubscribeStopped(wxThreadEvent&) { SetSubscribeMode(false); }

void TopicStatusPanel::OnSubscribeUpdated(wxThreadEvent&) {
  // However many notices arrive before it runs, one display of the newest
  // sample is queued: after the notices pending now, and no sooner than
  // the display interval after the last one.
  if (m_captureStorageId.IsNone() || m_sampleDisplayQueued) return;
  m_sampleDisplayQueued = true;
  const auto since = std::chrono::steady_clock::now() - m_lastSampleDisplay;
  if (since >= kSampleDisplayInterval) {
    CallAfter(&TopicStatusPanel::ShowLatestSample);
  } else {
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(kSampleDisplayInterval - since);
    m_sampleDisplayTimer.StartOnce(std::max(1, static_cast<int>(wait.count())));
  }
}

void TopicStatusPanel::ShowLatestSample() {
  m_sampleDisplayQueued = false;
  m_lastSampleDisplay = std::chrono::steady_clock::now();
  DataCaptureManager* store = wxGetApp().GetDataCaptureManager();
  if (store == nullptr || m_captureStorageId.IsNone()) return;
  const CapturedData data = store->GetLatestData(m_captureStorageId);
  if (data.GetIndex() == 0) return;
  CaptureStorageDesc desc{};
  if (!store->GetCaptureStorageDesc(m_captureStorageId, &desc)) return;
  dds_DataReaderQos_finalize(&desc.readerQos);

  std::string text;
  cdr_meta* meta = dds_TypeSupport_get_cdr_meta(desc.typeSupport);
  if (void* sample = dds_TypeSupport_deserialize(desc.typeSupport, data.GetRawData(), data.GetRawDataSize())) {
    cdr_dump_data_v2(meta, sample, &AppendDumpText, &text, 3);
    dds_TypeSupport_free(desc.typeSupport, sample);
  }

  m_textWriterGuid->SetValue(GuidToStr(data.GetSenderGuid()));
  m_textSequenceNumber->SetValue(wxString::Format("%lu", static_cast<unsigned long>(data.GetSeq())));
  m_textSample->SetValue(FromMiddlewareText(text));
}

void TopicStatusPanel::OnLogicalViewSelectionChanged(GraphicalViewEvent& event) {
  const GraphicalViewNode node = event.GetSelection();
  if (!node.IsOk()) return;
  const auto* data = dynamic_cast<const GuidClientData*>(m_graphicalView->GetNodeClientData(node));
  if (data == nullptr) return;
  wxGetApp().ShowEntity(data->m_guid);
}

void TopicStatusPanel::OnEntityListSelectionChanged(wxDataViewEvent& event) {
  wxGetApp().ShowEntity(GetEntityGuidByDataViewItem(event.GetItem()));
}

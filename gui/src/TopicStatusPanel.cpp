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
#include "MonitorFrame.h"
#include "ParticipantInfo.h"
#include "ParticipantNamesAndStatisticsTexts.h"
#include "ReaderInfo.h"
#include "TopicSubscriptionDialog.h"
#include "Utf8Text.h"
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
  // Subscribed first: an endpoint discovered while the registry is read is
  // marked, and the drain finds it placed already or places it.
  m_monitor->Subscribe(static_cast<AnyMonitorWatcher*>(this));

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
// Watcher operations (middleware threads)

bool TopicStatusPanel::IsPageEndpoint(const std::shared_ptr<EndpointInfo>& endpoint) const {
  if (!endpoint->m_guid.IsUserDefined()) return false;
  if (Utf8Text(endpoint->GetTopicName()) != m_topicName) return false;
  if (Utf8Text(endpoint->GetTypeName()) != m_typeName) return false;
  // Shown on the page of its own domain only, whichever participant it
  // names.
  if (m_monitor->GetEntityDomainId(endpoint->m_guid) != m_domainId) return false;
  auto participant = std::dynamic_pointer_cast<ParticipantInfo>(m_monitor->FindEntityByGuid(endpoint->m_participantGuid));
  return participant && participant->m_domainId == m_domainId;
}

// The watcher operations only mark: Apply, on the GUI thread, looks the
// record up and keeps only what belongs on this page.
void TopicStatusPanel::OnParticipantDiscovered(const Guid& guid) { m_pending.Mark(guid, PendingChanges::kDiscovered); }

void TopicStatusPanel::OnDataWriterDiscovered(const Guid& guid) {
  if (guid.IsUserDefined()) m_pending.Mark(guid, PendingChanges::kDiscovered);
}

void TopicStatusPanel::OnDataReaderDiscovered(const Guid& guid) {
  if (guid.IsUserDefined()) m_pending.Mark(guid, PendingChanges::kDiscovered);
}

void TopicStatusPanel::OnDataWriterQosChanged(const Guid& guid) {
  if (guid.IsUserDefined()) m_pending.Mark(guid, PendingChanges::kQosChanged);
}

void TopicStatusPanel::OnDataReaderQosChanged(const Guid& guid) {
  if (guid.IsUserDefined()) m_pending.Mark(guid, PendingChanges::kQosChanged);
}

// When the drain applies a disposal, an endpoint that has come back in the
// meantime (its disposed flag cleared again) stays on the page. Writers and
// readers alike.
void TopicStatusPanel::OnDataWriterDisposed(const Guid& guid) {
  if (guid.IsUserDefined()) m_pending.Mark(guid, PendingChanges::kDisposed);
}

void TopicStatusPanel::OnDataReaderDisposed(const Guid& guid) {
  if (guid.IsUserDefined()) m_pending.Mark(guid, PendingChanges::kDisposed);
}

// ---------------------------------------------------------------------------
// GUI thread

bool TopicStatusPanel::DrainPending(std::chrono::steady_clock::time_point deadline) {
  constexpr size_t kSliceSize = 4;
  return m_pending.ApplyUntil(deadline, kSliceSize, m_slice, [this](const PendingChanges::Change& change) { Apply(change); });
}

void TopicStatusPanel::Apply(const PendingChanges::Change& change) {
  const std::shared_ptr<EntityInfo> entity = m_monitor->FindEntityByGuid(change.guid);
  if (!entity) return;  // gone with its domain, whose pages go too
  if (auto participant = std::dynamic_pointer_cast<ParticipantInfo>(entity)) {
    wxString namespaceName, name;
    {
      auto lock = m_monitor->LockEntities();
      if (participant->m_domainId != m_domainId) return;
      if (!GetUserDataToName(participant->GetQos().user_data, &namespaceName, &name)) return;
    }
    SetDpName(change.guid, wxString::Format("/%s/%s", namespaceName, name));
    return;
  }
  auto endpoint = std::dynamic_pointer_cast<EndpointInfo>(entity);
  if (!endpoint) return;
  const bool isWriter = dynamic_cast<WriterInfo*>(endpoint.get()) != nullptr;
  bool disposed = false;
  bool pageEndpoint = false;
  {
    auto lock = m_monitor->LockEntities();
    disposed = endpoint->m_disposed;
    pageEndpoint = !disposed && IsPageEndpoint(endpoint);
  }
  const bool known = m_knownGuids.count(change.guid) != 0;
  if (disposed) {
    if (known) RemoveKnownEndpoint(change.guid, endpoint);
    return;
  }
  if (!known) {
    if ((change.kinds & PendingChanges::kDiscovered) != 0 && pageEndpoint) AddKnownEndpoint(endpoint, isWriter);
    return;
  }
  if ((change.kinds & PendingChanges::kQosChanged) != 0) UpdateEntity(endpoint, isWriter);
}

void TopicStatusPanel::AddKnownEndpoint(const std::shared_ptr<EndpointInfo>& endpoint, bool isWriter) {
  if (!m_knownGuids.insert(endpoint->m_guid).second) return;  // placed once
  AddEntity(endpoint, isWriter);
  m_knownEndpoints.insert(endpoint);
  m_addOrder[endpoint.get()] = ++m_addCount;
}

void TopicStatusPanel::RemoveKnownEndpoint(const Guid& guid, const std::shared_ptr<EndpointInfo>& endpoint) {
  RemoveEntity(guid);
  m_knownGuids.erase(guid);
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
  // it; whether the page is still open is checked when the dialog ends.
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
  // A page closed meanwhile is out of the notebook, waiting for the drain to
  // destroy it: no one would see or stop its capture.
  if (!self || m_subscribed) return;
  const auto* frame = dynamic_cast<const MonitorFrame*>(wxGetTopLevelParent(this));
  if (frame != nullptr && frame->IsPageClosed(this)) return;

  const std::string meta = ChooseMetaString();
  if (meta.empty()) {
    ShowMessage(NO_TYPE_INFORMATION);
    return;
  }
  const CaptureStorageId id = wxGetApp().StartCapture(m_domainId, m_topicName, m_typeName, Utf8Text(meta),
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
  // One display of the newest sample waits at a time, no sooner than the
  // display interval after the last one; the application sends no further
  // notice until the display has taken this one.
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
  if (m_captureStorageId.IsNone()) return;
  // Taken before the newest sample is read: one stored after this brings
  // the next notice.
  wxGetApp().TakeCaptureUpdate(m_captureStorageId);
  DataCaptureManager* store = wxGetApp().GetDataCaptureManager();
  if (store == nullptr) return;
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

  const wxString writer = GuidToStr(data.GetSenderGuid());
  if (m_textWriterGuid->GetValue() != writer) m_textWriterGuid->SetValue(writer);
  m_textSequenceNumber->SetValue(wxString::Format("%lu", static_cast<unsigned long>(data.GetSeq())));
  ReplaceSampleText(Utf8Text(text));
}

void TopicStatusPanel::ReplaceSampleText(const wxString& text) {
  // The control is laid out again only where its text changes: samples of
  // one topic mostly differ in a few values.
  if (m_textSample->GetValue() != m_sampleText) {
    m_sampleText = m_textSample->GetValue();  // someone else wrote it
  }
  const wxString& old = m_sampleText;
  const size_t oldLength = old.length();
  const size_t newLength = text.length();
  size_t head = 0;
  const size_t shorter = std::min(oldLength, newLength);
  wxString::const_iterator o = old.begin();
  wxString::const_iterator n = text.begin();
  while (head < shorter && *o == *n) {
    ++head;
    ++o;
    ++n;
  }
  if (head == oldLength && head == newLength) return;  // the same text
  size_t tail = 0;
  wxString::const_iterator oe = old.end();
  wxString::const_iterator ne = text.end();
  while (tail < shorter - head) {
    --oe;
    --ne;
    if (*oe != *ne) break;
    ++tail;
  }
  if (oldLength == 0) {
    m_textSample->ChangeValue(text);
  } else {
    m_textSample->Replace(static_cast<long>(head), static_cast<long>(oldLength - tail),
                          text.Mid(head, newLength - head - tail));
  }
  m_sampleText = text;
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

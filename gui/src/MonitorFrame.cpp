#include "MonitorFrame.h"

#include "DrainTarget.h"
#include "Monitor.h"
#include "NewStartPage.h"
#include "QosGridBuilders.h"
#include "VaduzEdiMonitorApp.h"

#include <gio/gio.h>
#include <wx/icon.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/app.h>
#include <wx/propgrid/props.h>

#include <chrono>

extern "C" {
#include "gresource.h"
}

namespace {

constexpr int kDrainIntervalMs = 50;
// While work is left over, the next tick comes sooner; the loop still
// turns (paints, input) between two ticks.
constexpr int kBusyDrainIntervalMs = 35;

const char* const FULL_QOS_HELP =
    "If the monitor application does not receive monitoring data,it displays the entity's QoS using SEDP "
    "messages.In this case, not all QoS are known,so we mark it as False.";


}  // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(MonitorFrame, MonitorFrameBase)
  EVT_AUINOTEBOOK_PAGE_CHANGED(ID_ENTITY_NOTEBOOK, MonitorFrame::OnEntityNotebookPageChanged)
  EVT_AUINOTEBOOK_TAB_RIGHT_UP(ID_ENTITY_NOTEBOOK, MonitorFrame::OnEntityNoteBookContextMenu)
  EVT_TREE_ITEM_ACTIVATED(ID_ENTITY_TREE, MonitorFrame::OnEntityTreeSelectionChanged)
  EVT_TREE_ITEM_MENU(ID_ENTITY_TREE, MonitorFrame::OnEntityTreeRequestedMenu)
  EVT_TREE_ITEM_ACTIVATED(ID_TOPIC_TREE, MonitorFrame::OnTopicTreeItemActivated)
  EVT_MENU(ID_NEW_DOMAIN_TOOL, MonitorFrame::OnToolAddDomainClicked)
  EVT_MENU(wxID_SAVE, MonitorFrame::OnToolSaveAsFile)
  EVT_MENU(wxID_PREFERENCES, MonitorFrame::OnConfigToolClicked)
  EVT_MENU(ID_CAPTURED_DATA_TOOL, MonitorFrame::OnCapturedDataToolClicked)
  EVT_MENU(ID_ENTITY_TREE_TOOL, MonitorFrame::OnEntityTreeToolClicked)
wxEND_EVENT_TABLE()
// clang-format on

MonitorFrame::MonitorFrame(wxWindow* parent, wxWindowID id, const wxString& title) {
  Create(parent, id, title, wxDefaultPosition, wxSize(720, 480), wxDEFAULT_FRAME_STYLE | wxTAB_TRAVERSAL, "frame");

  // Window icon from the compiled-in bundle; the frame keeps the toolkit's
  // default icon when it does not decode.
  if (GBytes* bytes = g_resource_lookup_data(gresource_get_resource(), MONITOR_RESOURCE_ICO,
                                             G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr)) {
    gsize size = 0;
    const void* data = g_bytes_get_data(bytes, &size);
    wxMemoryInputStream stream(data, size);
    wxImage image(stream, wxBITMAP_TYPE_ICO, -1);
    if (image.IsOk()) {
      wxIcon icon;
      icon.CopyFromBitmap(wxBitmap(image, wxBITMAP_SCREEN_DEPTH, 1.0));
      SetIcon(icon);
    }
    g_bytes_unref(bytes);
  }

  // Fixed rows of the writer and reader pages, one row on each in turn.
  wxPropertyGridPage* const endpointPages[] = {m_writerQosPage, m_readerQosPage};
  const char* const classNames[] = {"DataWriter", "DataReader"};
  for (auto* page : endpointPages) page->Append(new wxPropertyCategory("Entity Information", "Entity Information"));
  for (int i = 0; i < 2; ++i) endpointPages[i]->Append(new wxStringProperty("class", "class", classNames[i]));
  for (auto* page : endpointPages) page->Append(new wxStringProperty("guid", "guid", wxEmptyString));
  for (auto* page : endpointPages) page->Append(new wxBoolProperty("full qos", "full qos", false));
  for (auto* page : endpointPages) page->Append(new wxBoolProperty("disposed", "disposed", false));
  for (auto* page : endpointPages) page->SetPropertyHelpString("full qos", FULL_QOS_HELP);
  for (auto* page : endpointPages) page->Append(new wxPropertyCategory("Topic", "Topic"));
  for (auto* page : endpointPages) page->Append(new wxStringProperty("topic name", "topic name", wxEmptyString));
  for (auto* page : endpointPages) {
    page->Append(new wxStringProperty("actual topic name", "actual topic name", wxEmptyString));
  }
  for (auto* page : endpointPages) page->Append(new wxStringProperty("type name", "type name", wxEmptyString));

  m_participantQosPage->Append(new wxPropertyCategory("Entity Information", "Entity Information"));
  m_participantQosPage->Append(new wxStringProperty("class", "class", "DomainParticipant"));
  m_participantQosPage->Append(new wxStringProperty("guid", "guid", wxEmptyString));
  m_participantQosPage->Append(new wxPropertyCategory("Process", "Process"));
  m_participantQosPage->Append(new wxUIntProperty("process id", "process id", 0));
  m_participantQosPage->Append(new wxPropertyCategory("Domain", "Domain"));
  m_participantQosPage->Append(new wxStringProperty("domain id", "domain id", wxEmptyString));

  // Policy rows under a "QoS" category after the fixed rows.
  CreateQosProperty<dds_DataWriterQos>(m_writerQosPage);
  CreateQosProperty<dds_DataReaderQos>(m_readerQosPage);
  CreateQosProperty<dds_DomainParticipantQos>(m_participantQosPage);

  // Everything on the QoS pages is read-only but the payload and partition
  // rows, whose editors only change what the grid shows.
  for (unsigned int i = 0; i < 3; ++i) {
    wxPropertyGridPage* page = m_qosGridManager->GetPage(i);
    page->SetPropertyReadOnly(page->GetRoot(), true, wxPG_RECURSE);
  }
  m_writerQosPage->SetPropertyReadOnly("user_data", false, wxPG_RECURSE);
  m_writerQosPage->SetPropertyReadOnly("partition", false, wxPG_RECURSE);
  m_readerQosPage->SetPropertyReadOnly("user_data", false, wxPG_RECURSE);
  m_readerQosPage->SetPropertyReadOnly("partition", false, wxPG_RECURSE);
  m_participantQosPage->SetPropertyReadOnly("user_data", false, wxPG_RECURSE);
  m_readerQosPage->SetPropertyReadOnly("group_data", false, wxPG_RECURSE);
  m_writerQosPage->SetPropertyReadOnly("group_data", false, wxPG_RECURSE);

  // Every visible item of the trees hangs under a hidden root.
  m_entityTreeByDomain->AddRoot("<ROOT>");
  m_entityTreeByIp->AddRoot("<ROOT>");
  m_topicTree->AddRoot("<ROOT>");

  m_entityNotebook->AddPage(new NewStartPage(m_entityNotebook, wxID_ANY), "New Start", true, wxNullBitmap);

  // The level this frame lives at: its timer's handler runs one level
  // deeper than the code that created the frame (the program creates it
  // before its main loop runs).
  m_outermostDepth = VaduzEdiMonitorApp::GetHandlerDepth() + 1;
  m_drainTimer.SetOwner(this);
  Bind(wxEVT_TIMER, &MonitorFrame::OnDrainTimer, this, m_drainTimer.GetId());
  m_drainTimer.Start(kDrainIntervalMs);
}

MonitorFrame::~MonitorFrame() { m_drainTimer.Stop(); }

// ---------------------------------------------------------------------------
// The drain

namespace {

// The loop turns at least every kDrainIntervalMs however much is pending;
// the trees take the first part of a tick's slice, the pages the rest.
constexpr auto kTreeSlice = std::chrono::milliseconds(12);
constexpr auto kPageSlice = std::chrono::milliseconds(27);
constexpr size_t kMarksPerBatch = 32;
constexpr auto kPlacementsWait = std::chrono::seconds(1);

}  // namespace

void MonitorFrame::OnDrainTimer(wxTimerEvent&) {
  const int interval = DrainTick() ? kBusyDrainIntervalMs : kDrainIntervalMs;
  if (m_drainTimer.GetInterval() != interval) m_drainTimer.Start(interval);
}

bool MonitorFrame::DrainTick() {
  const auto start = std::chrono::steady_clock::now();
  bool more = false;
  Monitor& monitor = Monitor::GetInstance();
  // Like the watcher calls, the drain of the marks works only while the
  // main loop runs.
  if (m_changeSource && wxTheApp->IsMainLoopRunning()) {
    // Adding or removing a domain is the one change that rebuilds the trees.
    if (m_fullRebuildDue || monitor.GetWatchedDomainIdList() != m_domainIds) {
      m_fullRebuildDue = false;
      SetEntityList(monitor.GetWatchedDomainIdList(), monitor.GetEntityList());
    }
    bool treesTook = false;
    do {
      more = m_changeSource->Take(kMarksPerBatch, m_batch);
      if (!m_batch.empty() && ApplyChanges(m_batch)) treesTook = true;
    } while (more && std::chrono::steady_clock::now() < start + kTreeSlice);
    // Topics move when a tick brings no discovery or disposal (a burst
    // moves each once at most), or after a second of steady churn.
    if (m_topicsToPlace.empty()) {
      m_placementsDueSince = start;
    } else if (!more && (!treesTook || start - m_placementsDueSince >= kPlacementsWait)) {
      more = PlaceMovedTopics(start + kTreeSlice);
    } else {
      more = true;
    }
    if (m_topicSetStale) {
      UpdateTopicSetFromIndex();
      CloseTopicPagesWhoseTopicHasGone();
    }
    // The items inserted are measured here, within the tick (the pages get
    // what is left of it), and not all together in the next idle pass.
    for (MonitorTreeCtrl* tree : {m_topicTree, m_entityTreeByDomain, m_entityTreeByIp}) tree->LayOutNow();
    if (treesTook) ++m_treeUpdateCount;
    if (!more && ++m_ticksSinceReconcile >= kIdleTicksPerReconcile) {
      m_ticksSinceReconcile = 0;
      ReconcileQuietChanges();
    }
  }
  // A page's drain may close pages: each is looked up again before its turn.
  std::vector<wxWindow*> pages;
  for (size_t i = 0; i < m_entityNotebook->GetPageCount(); ++i) pages.push_back(m_entityNotebook->GetPage(i));
  for (wxWindow* page : pages) {
    auto* target = dynamic_cast<DrainTarget*>(page);
    if (!target || m_entityNotebook->GetPageIndex(page) == wxNOT_FOUND) continue;
    if (target->DrainPending(start + kPageSlice)) more = true;
  }
  DestroyClosedPages();
  return more;
}

void MonitorFrame::DestroyClosedPages() {
  if (m_closedPages.empty()) return;
  // Only from the drain timer's handler called directly by the frame's own
  // loop level: any other handler or queued work on the stack below it
  // (one that runs a nested loop, a modal dialog, a pop-up menu or a
  // yield) puts this deeper.
  if (VaduzEdiMonitorApp::GetHandlerDepth() > m_outermostDepth) return;
  std::vector<wxWeakRef<wxWindow>> pages;
  pages.swap(m_closedPages);
  for (auto& page : pages) {
    if (wxWindow* window = page.get()) window->Destroy();
  }
}

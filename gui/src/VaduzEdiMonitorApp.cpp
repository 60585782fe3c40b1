/*
 * Runs the monitor from start to end. OnInit reads user settings, points the middleware at its
 * configuration, starts the engine and the capture store, and shows the main frame. OnRun
 * subscribes to engine notices around the event loop, then tears down captures and the engine
 * before saving settings. Engine notices from middleware threads only mark Guids in
 * m_pendingChanges, and capture data notices hand an id to the GUI thread through CallAfter.
 * Captures are kept as (id, weak window) pairs under one lock, while a set under a second lock
 * allows each capture only one pending notice.
 */
#include "VaduzEdiMonitorApp.h"

#include "DataCaptureManager.h"
#include "EntityCsvWriter.h"
#include "EntityInfo.h"
#include "Monitor.h"
#include "MonitorFrame.h"

#include <algorithm>

#include <wx/config.h>
#include <wx/fileconf.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include <cstring>
#include <string>

wxDEFINE_EVENT(wxEVT_SUBSCRIBE_STOPPED, wxThreadEvent);
wxDEFINE_EVENT(wxEVT_SUBSCRIBE_UPDATED, wxThreadEvent);

namespace {

// Used only when no file exists at the environment-named or working-directory path.
const char* const SYSTEM_MIDDLEWARE_CONFIG = "/etc/durevave/korvex/dravel/monitor_vaduzedi.yaml";
// Stored filter values outside 0 to this bound fall back to DEFAULT_MINIMUM_SEPARATION_MS.
const long MAX_MINIMUM_SEPARATION_MS = 1000000;
const long DEFAULT_MINIMUM_SEPARATION_MS = 100;
// Copied into every capture reader's user data, without a terminating zero.
const char* const CAPTURE_READER_USER_DATA = "vaduzedi monitor subscriber";
// Capture readers use keep-last history, holding at most 16 samples per instance.
const int32_t CAPTURE_HISTORY_DEPTH = 16;

// A stored size or width is kept only when positive; anything else means
// "not set" (-1).
int PositiveOrUnset(long value) { return value > 0 && value <= INT32_MAX ? static_cast<int>(value) : -1; }

// wxFileConfig does not create the folder of its file; without it the
// settings are lost and the toolkit reports the failed write in a dialog.
void CreateSettingsFolder(const wxString& appName) {
  // The folder is the one where wxFileConfig would put its local file for this app name.
  const wxString folder = wxFileConfig::GetLocalFile(appName, wxCONFIG_USE_LOCAL_FILE).GetPath();
  if (!folder.empty() && !wxFileName::DirExists(folder)) {
    // wxLogNull silences any log message from a failed Mkdir. Its result is not checked, so a
    // later failure shows up only as Flush returning false.
    wxLogNull noLog;
    // 0700 limits the folder to its owner, and wxPATH_MKDIR_FULL also creates missing parent
    // folders.
    wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL);
  }
}

// Per-thread count of handler levels entered, raised by HandlerDepthLevel for each dispatched
// handler and each pending-event pass.
thread_local int t_handlerDepth = 0;
// The depth recorded by CountCurrentLevelAsLoop, subtracted so that this level reads as 0.
thread_local int t_loopLevel = 0;

// Counts one level of handler depth while it exists.
class HandlerDepthLevel {
public:
  // Used as a scoped guard, so a handler left by an exception still lowers the count.
  HandlerDepthLevel() { ++t_handlerDepth; }
  ~HandlerDepthLevel() { --t_handlerDepth; }
  // Copying is deleted, so each guard makes exactly one increment and one decrement.
  HandlerDepthLevel(const HandlerDepthLevel&) = delete;
  HandlerDepthLevel& operator=(const HandlerDepthLevel&) = delete;
};

}  // namespace

VaduzEdiMonitorApp::VaduzEdiMonitorApp() = default;

// With the loop level recorded at 2 and a handler running at depth 3, the result is 1.
int VaduzEdiMonitorApp::GetHandlerDepth() { return t_handlerDepth - t_loopLevel; }

void VaduzEdiMonitorApp::CountCurrentLevelAsLoop() { t_loopLevel = t_handlerDepth; }

void VaduzEdiMonitorApp::CallEventHandler(wxEvtHandler* handler, wxEventFunctor& functor, wxEvent& event) const {
  // The guard spans the base dispatch, so code inside the handler sees the raised depth.
  HandlerDepthLevel level;
  wxApp::CallEventHandler(handler, functor, event);
}

void VaduzEdiMonitorApp::ProcessPendingEvents() {
  // CallAfter work runs from here without passing CallEventHandler.
  HandlerDepthLevel level;
  wxApp::ProcessPendingEvents();
}

// The handler's view of the store is cleared before the store is destroyed, the same order OnRun
// uses. Both steps do nothing more if OnRun has already run them.
VaduzEdiMonitorApp::~VaduzEdiMonitorApp() {
  m_handlerStore = nullptr;
  m_dataCaptureManager.reset();
}

Monitor& VaduzEdiMonitorApp::GetMonitor() { return Monitor::GetInstance(); }

void VaduzEdiMonitorApp::SaveEntitiesAsFile(const wxString& path) { EntityCsvWriter::SaveRegistry(GetMonitor(), path); }

wxString VaduzEdiMonitorApp::ResolveMiddlewareConfigPath() {
  wxString path;
  // wxGetEnv also succeeds for a set but empty variable, which leaves path empty, so the
  // wxFileExists check below fails.
  if (!wxGetEnv("MONITOR_VADUZEDI_CONFIG", &path)) path = "monitor_vaduzedi.yaml";
  // The system path is returned without checking that it exists.
  if (!wxFileExists(path)) path = SYSTEM_MIDDLEWARE_CONFIG;
  return path;
}

bool VaduzEdiMonitorApp::OnInit() {
  if (!wxApp::OnInit()) return false;

  SetVendorName("durevave");
  SetAppName("vaduzedi-monitor");
  SetAppDisplayName("VaduzEDI Monitor");
  wxStandardPaths& paths = wxStandardPaths::Get();
  paths.UseAppInfo(wxStandardPaths::AppInfo_AppName | wxStandardPaths::AppInfo_VendorName);
  paths.SetFileLayout(wxStandardPaths::FileLayout_XDG);

  // The first Get creates the configuration object from the names set above, so this must follow
  // SetVendorName and SetAppName.
  wxConfigBase* config = wxConfigBase::Get();
  long minimumSeparation = config->ReadLong("time_based_filter/minimum_separation", DEFAULT_MINIMUM_SEPARATION_MS);
  // A stored 2000000 or -5 is replaced by 100, while 0 is kept, giving a minimum separation of
  // zero.
  if (minimumSeparation < 0 || minimumSeparation > MAX_MINIMUM_SEPARATION_MS) {
    minimumSeparation = DEFAULT_MINIMUM_SEPARATION_MS;
  }
  m_builtinEntitiesShown = config->ReadBool("participant/builtin_entities_shown", true);
  m_disposedEntitiesShown = config->ReadBool("participant/disposed_entities_shown", true);
  const bool maximized = config->ReadBool("window/maximization", false);
  const long x = config->ReadLong("window/x", -1);
  const long y = config->ReadLong("window/y", -1);
  const long width = config->ReadLong("window/width", -1);
  const long height = config->ReadLong("window/height", -1);
  const long dialogWidth = config->ReadLong("captured_data_dialog/width", -1);
  const long dialogHeight = config->ReadLong("captured_data_dialog/height", -1);
  // Zero, negative or over-large widths become -1, meaning unset.
  m_widthCapturedDataDialogTopicCol = PositiveOrUnset(config->ReadLong("captured_data_dialog/cols/topic_width", -1));
  m_widthCapturedDataDialogGuidCol = PositiveOrUnset(config->ReadLong("captured_data_dialog/cols/guid_width", -1));
  m_widthCapturedDataDialogSeqCol = PositiveOrUnset(config->ReadLong("captured_data_dialog/cols/seq_width", -1));
  m_timeBasedFilter = std::chrono::milliseconds(minimumSeparation);
  // Each dimension is checked on its own, so a stored 800 by 0 becomes 800 by -1.
  m_sizeCapturedDataDialog = wxSize(PositiveOrUnset(dialogWidth), PositiveOrUnset(dialogHeight));

  wxInitAllImageHandlers();

  // The middleware reads its configuration from VADUZEDI_CONFIG; it must be
  // set before the middleware is first used.
  wxSetEnv("VADUZEDI_CONFIG", ResolveMiddlewareConfigPath());

  // Creating the factory here makes it the first middleware use: after VADUZEDI_CONFIG is set
  // above and before the engine starts.
  dds_DomainParticipantFactory_get_instance();
  Monitor::Initialize();

  // Replaces (and deletes) any store that was there.
  m_handlerStore = nullptr;
  m_dataCaptureManager = std::make_unique<DataCaptureManager>();
  // The handler is set before the store is published in m_handlerStore. Samples arriving in
  // between hit OnCapturedDataReceived's null check and are dropped.
  m_dataCaptureManager->SetDataReceivedHandler([this](CaptureStorageId id) { OnCapturedDataReceived(id); });
  m_handlerStore = m_dataCaptureManager.get();

  MonitorFrame* frame = new MonitorFrame(nullptr, wxID_ANY, "VaduzEDI Monitor");
  // The frame drains the marks that MarkChange leaves in m_pendingChanges.
  frame->SetChangeSource(&m_pendingChanges);
  // A weak reference that turns null once the frame is destroyed; OnMainFrameClose,
  // RebuildEntityTrees and ShowEntity check it.
  m_mainFrame = frame;
  frame->Show();

  // A maximized window ignores the stored size and position.
  if (maximized) {
    frame->Maximize();
  } else {
    // Both sides must be positive, so a stored -1 (unset) leaves the frame at its default size.
    if (width > 0 && height > 0 && width <= INT32_MAX && height <= INT32_MAX) {
      frame->SetSize(static_cast<int>(width), static_cast<int>(height));
    }
    // A -1 in either coordinate means unset and leaves the frame where the toolkit placed it.
    if (x != -1 && y != -1 && x >= INT32_MIN && x <= INT32_MAX && y >= INT32_MIN && y <= INT32_MAX) {
      frame->Move(static_cast<int>(x), static_cast<int>(y));
    }
  }

  // The handler does not call Skip; it saves the geometry and destroys the frame itself.
  frame->Bind(wxEVT_CLOSE_WINDOW, &VaduzEdiMonitorApp::OnMainFrameClose, this);
  return true;
}

void VaduzEdiMonitorApp::OnMainFrameClose(wxCloseEvent&) {
  // Once the frame is gone, the handler does nothing.
  MonitorFrame* frame = m_mainFrame.get();
  if (!frame) return;
  wxConfigBase* config = wxConfigBase::Get();
  config->Write("window/maximization", frame->IsMaximized());
  const wxSize size = frame->GetSize();
  const wxPoint position = frame->GetPosition();
  config->Write("window/x", static_cast<long>(position.x));
  config->Write("window/y", static_cast<long>(position.y));
  config->Write("window/width", static_cast<long>(size.x));
  config->Write("window/height", static_cast<long>(size.y));
  // Destroying the only top-level frame lets the event loop end, and control returns to OnRun.
  frame->Destroy();
}

int VaduzEdiMonitorApp::OnRun() {
  Monitor::GetInstance().Subscribe(this);
  const int exitCode = wxApp::OnRun();
  // Unsubscribing first keeps engine notices from reaching the app while its parts are torn down.
  Monitor::GetInstance().Unsubscribe(this);
  // Running capture readers go while their participants still exist. The
  // data-received handler stops reaching the store first; a notification
  // already running finishes before the store's readers are deleted.
  m_handlerStore = nullptr;
  m_dataCaptureManager.reset();
  // The engine is finalized only after its captures are gone.
  Monitor::Finalize();

  wxConfigBase* config = wxConfigBase::Get();
  // Settings are written after shutdown, so values changed while the loop ran are the ones stored.
  config->Write("time_based_filter/minimum_separation", static_cast<long>(m_timeBasedFilter.count()));
  config->Write("participant/builtin_entities_shown", m_builtinEntitiesShown);
  config->Write("participant/disposed_entities_shown", m_disposedEntitiesShown);
  // A size never set is written as -1, which PositiveOrUnset reads back as -1.
  config->Write("captured_data_dialog/width", static_cast<long>(m_sizeCapturedDataDialog.x));
  config->Write("captured_data_dialog/height", static_cast<long>(m_sizeCapturedDataDialog.y));
  config->Write("captured_data_dialog/cols/topic_width", static_cast<long>(m_widthCapturedDataDialogTopicCol));
  config->Write("captured_data_dialog/cols/guid_width", static_cast<long>(m_widthCapturedDataDialogGuidCol));
  config->Write("captured_data_dialog/cols/seq_width", static_cast<long>(m_widthCapturedDataDialogSeqCol));

  // The folder must exist before Flush writes the file.
  CreateSettingsFolder(GetAppName());
  {
    // A settings file that cannot be written is not reported: a dialog here
    // would keep the ended program from exiting. The configuration object
    // goes with the failure, so that it does not try (and report) again
    // when it is destroyed.
    wxLogNull noLog;
    if (!config->Flush(false)) delete wxConfigBase::Set(nullptr);
  }
  return exitCode;
}

// ---------------------------------------------------------------------------
// Relay of engine notices

void VaduzEdiMonitorApp::OnParticipantDiscovered(Guid const& guid) { MarkChange(guid, PendingChanges::kDiscovered); }
// Discovered, disposed, statistics and QoS notices each map to one PendingChanges kind, whatever
// the entity type.
void VaduzEdiMonitorApp::OnDataWriterDiscovered(Guid const& guid) { MarkChange(guid, PendingChanges::kDiscovered); }
void VaduzEdiMonitorApp::OnDataReaderDiscovered(Guid const& guid) { MarkChange(guid, PendingChanges::kDiscovered); }
void VaduzEdiMonitorApp::OnParticipantDisposed(Guid const& guid) { MarkChange(guid, PendingChanges::kDisposed); }
void VaduzEdiMonitorApp::OnDataReaderDisposed(Guid const& guid) { MarkChange(guid, PendingChanges::kDisposed); }
void VaduzEdiMonitorApp::OnDataWriterDisposed(Guid const& guid) { MarkChange(guid, PendingChanges::kDisposed); }
void VaduzEdiMonitorApp::OnParticipantStatUpdated(Guid const& guid) { MarkChange(guid, PendingChanges::kStatistics); }
void VaduzEdiMonitorApp::OnDataWriterStatUpdated(Guid const& guid) { MarkChange(guid, PendingChanges::kStatistics); }
void VaduzEdiMonitorApp::OnDataReaderStatUpdated(Guid const& guid) { MarkChange(guid, PendingChanges::kStatistics); }
void VaduzEdiMonitorApp::OnDataWriterQosChanged(Guid const& guid) { MarkChange(guid, PendingChanges::kQosChanged); }
void VaduzEdiMonitorApp::OnDataReaderQosChanged(Guid const& guid) { MarkChange(guid, PendingChanges::kQosChanged); }

void VaduzEdiMonitorApp::MarkChange(Guid const& guid, uint8_t kinds) {
  // Before the loop runs or after it ends, notices are dropped rather than marked.
  if (!IsMainLoopRunning()) return;
  // Nothing is posted: the frame's drain timer takes the marks.
  m_pendingChanges.Mark(guid, kinds);
}

void VaduzEdiMonitorApp::RebuildEntityTrees() {
  Monitor& monitor = GetMonitor();
  // The watched domains and the registry's entities become the trees' whole content, replacing
  // what they showed.
  const std::vector<std::shared_ptr<EntityInfo>> entities = monitor.GetEntityList();
  if (MonitorFrame* frame = m_mainFrame.get()) frame->SetEntityList(monitor.GetWatchedDomainIdList(), entities);
}

// ---------------------------------------------------------------------------
// Operations for the pages and dialogs

void VaduzEdiMonitorApp::ShowEntity(Guid const& guid) {
  if (!IsMainLoopRunning()) return;
  std::shared_ptr<EntityInfo> entity = GetMonitor().FindEntityByGuid(guid);
  // A Guid the registry no longer holds selects nothing.
  if (!entity) return;
  if (MonitorFrame* frame = m_mainFrame.get()) frame->SelectEntity(entity);
}

bool VaduzEdiMonitorApp::AddWatchDomain(int domainId) { return GetMonitor().StartMonitoring(domainId); }

void VaduzEdiMonitorApp::RemoveWatchedDomain(int domainId) {
  // On failure, the captures keep running and the trees are left as they are.
  if (!GetMonitor().StopMonitoring(domainId)) {
    wxMessageBox("Failed to remove monitoring domain", "VaduzEDI Monitor", wxOK | wxCENTRE);
    return;
  }

  // The domain's captures are collected under the lock and stopped after it is released. The
  // windows' handlers therefore run with no registration lock held and may call GetStorageIdList
  // or StopCapture.
  std::vector<CaptureRegistration> stopped;
  {
    std::lock_guard<std::mutex> lock(m_captureRegistrationsLock);
    for (auto it = m_captureRegistrations.begin(); it != m_captureRegistrations.end();) {
      CaptureStorageDesc desc;
      // An entry whose capture the store no longer knows, or every entry when the store is gone,
      // is dropped along the way.
      if (!m_dataCaptureManager || !m_dataCaptureManager->GetCaptureStorageDesc(std::get<0>(*it), &desc)) {
        it = m_captureRegistrations.erase(it);  // the capture is gone
        continue;
      }
      // The descriptor carries its own reader QoS, which is released at once since only domainId
      // is needed.
      dds_DataReaderQos_finalize(&desc.readerQos);
      if (static_cast<int>(desc.domainId) == domainId) {
        stopped.push_back(std::move(*it));
        it = m_captureRegistrations.erase(it);
      } else {
        ++it;
      }
    }
  }

  // One event object is reused for every stopped capture's window.
  wxThreadEvent event(wxEVT_SUBSCRIBE_STOPPED);
  event.SetEventObject(this);
  for (auto& [id, window] : stopped) {
    // Each capture is stopped before its window hears of it.
    if (m_dataCaptureManager) m_dataCaptureManager->StopCapture(id);
    if (wxEvtHandler* handler = window.get()) handler->ProcessEvent(event);
  }

  // The removed domain's entities leave the trees through a full rebuild.
  RebuildEntityTrees();
}

CaptureStorageId VaduzEdiMonitorApp::StartCapture(int domainId, wxString const& topicName, wxString const& typeName,
                                                  wxString const& metaString,
                                                  dds_ReliabilityQosPolicyKind reliability,
                                                  dds_DurabilityQosPolicyKind durability,
                                                  dds_OwnershipQosPolicyKind ownership, wxEvtHandler* handler) {
  // An empty meta string, a missing store or a negative domain gives the none id without touching
  // the middleware.
  if (metaString.empty() || !m_dataCaptureManager || domainId < 0) return CaptureStorageId();
  const std::string topic = topicName.utf8_string();
  const std::string type = typeName.utf8_string();
  const std::string meta = metaString.utf8_string();

  dds_DataReaderQos qos;
  // Zeroing first gives the copy a defined target before the default QoS is copied in.
  std::memset(&qos, 0, sizeof qos);
  dds_DataReaderQos_copy(&qos, dds_DATAREADER_QOS_DEFAULT);
  qos.durability.kind = durability;
  qos.reliability.kind = reliability;
  qos.history.kind = dds_KEEP_LAST_HISTORY_QOS;
  qos.history.depth = CAPTURE_HISTORY_DEPTH;
  // The user data buffer is cleared and then holds the label's bytes, with the size set to their
  // count and no trailing zero counted.
  std::memset(qos.user_data.value, 0, sizeof qos.user_data.value);
  const size_t userDataSize = std::strlen(CAPTURE_READER_USER_DATA);
  std::memcpy(qos.user_data.value, CAPTURE_READER_USER_DATA, userDataSize);
  qos.user_data.size = static_cast<decltype(qos.user_data.size)>(userDataSize);
  qos.ownership.kind = ownership;
  const long long ms = m_timeBasedFilter.count();
  // For a filter of 1500 ms, sec = 1 and nanosec = 1500000000 % 1000000000 = 500000000.
  qos.time_based_filter.minimum_separation.sec = static_cast<int32_t>(ms / 1000);
  qos.time_based_filter.minimum_separation.nanosec = static_cast<uint32_t>((ms * 1000000) % 1000000000);

  const CaptureStorageId id =
      m_dataCaptureManager->StartCapture(static_cast<unsigned int>(domainId), topic, type, meta, qos);
  // The local QoS is released whatever StartCapture returned.
  dds_DataReaderQos_finalize(&qos);
  if (!id.IsNone()) {
    std::lock_guard<std::mutex> lock(m_captureRegistrationsLock);
    // Only a capture that started is registered. The weak reference turns null when the window is
    // destroyed, with no need to unregister.
    m_captureRegistrations.emplace_back(id, wxWeakRef<wxEvtHandler>(handler));
  }
  return id;
}

void VaduzEdiMonitorApp::StopCapture(CaptureStorageId id) {
  if (!m_dataCaptureManager) return;
  CaptureStorageDesc desc;
  // An id the store does not know returns before any registration is touched.
  if (!m_dataCaptureManager->GetCaptureStorageDesc(id, &desc)) return;
  dds_DataReaderQos_finalize(&desc.readerQos);

  wxWeakRef<wxEvtHandler> window;
  {
    std::lock_guard<std::mutex> lock(m_captureRegistrationsLock);
    auto it = std::find_if(m_captureRegistrations.begin(), m_captureRegistrations.end(),
                           [id](CaptureRegistration const& r) { return std::get<0>(r) == id; });
    if (it == m_captureRegistrations.end()) return;  // not ours: it keeps running
    window = std::get<1>(*it);
    m_captureRegistrations.erase(it);
  }
  // The capture is stopped after the lock is released.
  m_dataCaptureManager->StopCapture(id);
  // Clears any outstanding notice mark. A DeliverCaptureUpdate already queued then finds no
  // registration and clears it again.
  TakeCaptureUpdate(id);
  if (wxEvtHandler* handler = window.get()) {
    wxThreadEvent event(wxEVT_SUBSCRIBE_STOPPED);
    event.SetEventObject(this);
    handler->ProcessEvent(event);
  }
}

std::vector<CaptureStorageId> VaduzEdiMonitorApp::GetStorageIdList() const {
  std::lock_guard<std::mutex> lock(m_captureRegistrationsLock);
  std::vector<CaptureStorageId> ids;
  ids.reserve(m_captureRegistrations.size());
  // Registrations keep start order, since they are only appended or erased.
  for (auto const& registration : m_captureRegistrations) ids.push_back(std::get<0>(registration));
  return ids;
}

void VaduzEdiMonitorApp::OnCapturedDataReceived(CaptureStorageId id) {
  // The toolkit's GUI mutex gives no exclusion on GTK 3, so nothing here
  // touches a window or a weak reference: the id goes to the GUI thread.
  DataCaptureManager* store = m_handlerStore.load();
  if (store == nullptr) return;
  // A none id from GetLatestData means the capture holds no sample yet.
  if (store->GetLatestData(id).GetStorageId().IsNone()) return;  // nothing stored
  if (!IsMainLoopRunning()) return;
  {
    // One notice at a time per capture, however fast samples come.
    std::lock_guard<std::mutex> lock(m_captureUpdatesLock);
    // insert fails when the id is already outstanding, so a burst of samples collapses into one
    // notice until the window calls TakeCaptureUpdate.
    if (!m_captureUpdatesOutstanding.insert(id).second) return;
  }
  // DeliverCaptureUpdate then runs on the GUI thread as pending work of the main loop.
  CallAfter(&VaduzEdiMonitorApp::DeliverCaptureUpdate, id);
}

void VaduzEdiMonitorApp::TakeCaptureUpdate(CaptureStorageId id) {
  std::lock_guard<std::mutex> lock(m_captureUpdatesLock);
  m_captureUpdatesOutstanding.erase(id);
}

void VaduzEdiMonitorApp::DeliverCaptureUpdate(CaptureStorageId id) {
  wxEvtHandler* window = nullptr;
  {
    // Only the window pointer is taken under the lock; the event is sent after the lock is
    // released.
    std::lock_guard<std::mutex> lock(m_captureRegistrationsLock);
    for (auto const& registration : m_captureRegistrations) {
      if (std::get<0>(registration) == id) {
        window = std::get<1>(registration).get();
        break;
      }
    }
  }
  // With the capture stopped or its window destroyed there is no receiver. The mark is cleared
  // here, or this id would never be announced again.
  if (window == nullptr) {
    TakeCaptureUpdate(id);  // no window takes it
    return;
  }
  wxThreadEvent event(wxEVT_SUBSCRIBE_UPDATED);
  event.SetEventObject(this);
  // SafelyProcessEvent keeps an exception in the handler from leaving this queued work. The mark
  // stays set until the window calls TakeCaptureUpdate.
  window->SafelyProcessEvent(event);
}

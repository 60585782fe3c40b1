// The application object: start-up (user settings, the middleware
// configuration path, the engine, the main frame and its stored geometry),
// the main frame's close handling and the ordered shutdown; the relay of
// engine notices to the GUI thread, and the broker of captures.
#pragma once

#include "AnyMonitorWatcher.h"
#include "CaptureStorageId.h"
#include "Guid.h"
#include "PendingChanges.h"

#include <vaduzedi.h>
#include <wx/app.h>
#include <wx/event.h>
#include <wx/gdicmn.h>
#include <wx/string.h>
#include <wx/weakref.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <tuple>
#include <vector>

// Sent synchronously to the window that started a capture when the capture
// is stopped (by StopCapture or the removal of its domain).
wxDECLARE_EVENT(wxEVT_SUBSCRIBE_STOPPED, wxThreadEvent);
// Sent to the window that started a capture when the capture has stored new
// samples; the window reads the newest one from the capture store. One
// notice per capture is outstanding at a time: the next comes for a sample
// stored after the window has called TakeCaptureUpdate.
wxDECLARE_EVENT(wxEVT_SUBSCRIBE_UPDATED, wxThreadEvent);

class DataCaptureManager;
class Monitor;
class MonitorFrame;
class wxCloseEvent;

class VaduzEdiMonitorApp : public wxApp, public AnyMonitorWatcher {
public:
  VaduzEdiMonitorApp();
  ~VaduzEdiMonitorApp() override;

  bool OnInit() override;
  int OnRun() override;

  // How deep the calling thread is in event handlers (every handler the
  // toolkit calls) and in the processing of queued events and CallAfter
  // work: 0 directly in an event loop, 1 in a handler it called, and so on.
  static int GetHandlerDepth();
  // Makes the level running now count as 0, as if it were the event loop
  // itself: for a test harness that runs its tests as queued work of the
  // main loop.
  static void CountCurrentLevelAsLoop();
  void CallEventHandler(wxEvtHandler* handler, wxEventFunctor& functor, wxEvent& event) const override;
  void ProcessPendingEvents() override;

  Monitor& GetMonitor();

  // Writes the entity registry as CSV to `path`; the operator sees a
  // failure in a message box. GUI thread.
  void SaveEntitiesAsFile(const wxString& path);
  // The capture store; null before start-up creates it and after shutdown.
  DataCaptureManager* GetDataCaptureManager() const { return m_dataCaptureManager.get(); }

  std::chrono::milliseconds GetTimeBasedFilter() const { return m_timeBasedFilter; }
  void SetTimeBasedFilter(std::chrono::milliseconds filter) { m_timeBasedFilter = filter; }
  bool IsBuiltinEntitiesShown() const { return m_builtinEntitiesShown; }
  void SetBuiltinEntitiesShown(bool shown) { m_builtinEntitiesShown = shown; }
  bool IsDisposedEntitiesShown() const { return m_disposedEntitiesShown; }
  void SetDisposedEntitiesShown(bool shown) { m_disposedEntitiesShown = shown; }
  wxSize const& GetSizeCapturedDataDialog() const { return m_sizeCapturedDataDialog; }
  void SetSizeCapturedDataDialog(wxSize const& size) { m_sizeCapturedDataDialog = size; }
  int GetWidthCapturedDataDialogTopicCol() const { return m_widthCapturedDataDialogTopicCol; }
  void SetWidthCapturedDataDialogTopicCol(int width) { m_widthCapturedDataDialogTopicCol = width; }
  int GetWidthCapturedDataDialogGuidCol() const { return m_widthCapturedDataDialogGuidCol; }
  void SetWidthCapturedDataDialogGuidCol(int width) { m_widthCapturedDataDialogGuidCol = width; }
  int GetWidthCapturedDataDialogSeqCol() const { return m_widthCapturedDataDialogSeqCol; }
  void SetWidthCapturedDataDialogSeqCol(int width) { m_widthCapturedDataDialogSeqCol = width; }

  // The middleware configuration file: the value of MONITOR_VADUZEDI_CONFIG
  // when it is set (even empty), else "monitor_vaduzedi.yaml" in the working
  // directory; the system-wide file when no file exists at that path.
  static wxString ResolveMiddlewareConfigPath();

  // Engine notices (middleware threads). Dropped while the main loop is not
  // running; otherwise the entity's Guid is only marked (with what
  // happened) in the application's PendingChanges, which the main frame's
  // drain timer applies to the trees and the grids.
  void OnParticipantDiscovered(Guid const& guid) override;
  void OnDataWriterDiscovered(Guid const& guid) override;
  void OnDataReaderDiscovered(Guid const& guid) override;
  void OnParticipantDisposed(Guid const& guid) override;
  void OnDataReaderDisposed(Guid const& guid) override;
  void OnDataWriterDisposed(Guid const& guid) override;
  void OnParticipantStatUpdated(Guid const& guid) override;
  void OnDataWriterStatUpdated(Guid const& guid) override;
  void OnDataReaderStatUpdated(Guid const& guid) override;
  void OnDataWriterQosChanged(Guid const& guid) override;
  void OnDataReaderQosChanged(Guid const& guid) override;

  // The marks of the engine notices, for the main frame's drain.
  PendingChanges& GetPendingChanges() { return m_pendingChanges; }

  // Makes the entity the main frame's selected entity, when the main loop
  // runs and the registry holds it.
  void ShowEntity(Guid const& guid);
  // Starts watching a domain; true when it is watched afterwards.
  bool AddWatchDomain(int domainId);
  // Stops watching a domain and every capture in it, tells each capture's
  // window, and rebuilds the trees. Must not be called with the engine's
  // EntityReadLock held.
  void RemoveWatchedDomain(int domainId);

  // Starts a capture of a topic for `handler`, the window that receives its
  // events; the new capture's id, or the none id on failure (an empty meta
  // string included).
  CaptureStorageId StartCapture(int domainId, wxString const& topicName, wxString const& typeName,
                                wxString const& metaString, dds_ReliabilityQosPolicyKind reliability,
                                dds_DurabilityQosPolicyKind durability, dds_OwnershipQosPolicyKind ownership,
                                wxEvtHandler* handler);
  // Stops a capture started through StartCapture and sends its window, if
  // it still exists, one wxEVT_SUBSCRIBE_STOPPED before returning.
  void StopCapture(CaptureStorageId id);
  // The ids of the captures started through StartCapture, in start order.
  std::vector<CaptureStorageId> GetStorageIdList() const;
  // The capture store's data-received handler (middleware threads): when
  // the capture has no notice outstanding, marks it outstanding and hands
  // the id to the GUI thread, which sends wxEVT_SUBSCRIBE_UPDATED to the
  // capture's window. Nothing while the main loop does not run or while the
  // capture has stored nothing.
  void OnCapturedDataReceived(CaptureStorageId id);
  // The window of a capture has taken its notice (GUI thread): called before
  // it reads the newest sample, so that a sample stored from then on brings
  // the next notice.
  void TakeCaptureUpdate(CaptureStorageId id);

protected:
  // A full rebuild of the main frame's trees from the registry, as after a
  // change of the watched domains.
  virtual void RebuildEntityTrees();

private:
  void OnMainFrameClose(wxCloseEvent& event);
  void MarkChange(Guid const& guid, uint8_t kinds);
  void DeliverCaptureUpdate(CaptureStorageId id);

  using CaptureRegistration = std::tuple<CaptureStorageId, wxWeakRef<wxEvtHandler>>;

  wxWeakRef<MonitorFrame> m_mainFrame;
  // Changed and read on the GUI thread only; the lock keeps it so if that
  // ever changes.
  std::vector<CaptureRegistration> m_captureRegistrations;
  mutable std::mutex m_captureRegistrationsLock;
  // The captures with a notice outstanding (under m_captureUpdatesLock).
  std::unordered_set<CaptureStorageId> m_captureUpdatesOutstanding;
  std::mutex m_captureUpdatesLock;
  std::unique_ptr<DataCaptureManager> m_dataCaptureManager;
  // What the data-received handler may reach: null before the store exists
  // and from the moment its destruction starts.
  std::atomic<DataCaptureManager*> m_handlerStore{nullptr};
  PendingChanges m_pendingChanges;
  std::chrono::milliseconds m_timeBasedFilter{100};
  bool m_builtinEntitiesShown = true;
  bool m_disposedEntitiesShown = true;
  wxSize m_sizeCapturedDataDialog{0, 0};
  int m_widthCapturedDataDialogTopicCol = -1;
  int m_widthCapturedDataDialogGuidCol = -1;
  int m_widthCapturedDataDialogSeqCol = -1;
};

wxDECLARE_APP(VaduzEdiMonitorApp);

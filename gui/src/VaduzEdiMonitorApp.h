// The application object: start-up (user settings, the middleware
// configuration path, the engine, the main frame and its stored geometry),
// the main frame's close handling and the ordered shutdown.
#pragma once

#include "AnyMonitorWatcher.h"

#include <wx/app.h>
#include <wx/gdicmn.h>
#include <wx/string.h>
#include <wx/weakref.h>

#include <chrono>
#include <memory>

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

private:
  void OnMainFrameClose(wxCloseEvent& event);

  wxWeakRef<MonitorFrame> m_mainFrame;
  std::unique_ptr<DataCaptureManager> m_dataCaptureManager;
  std::chrono::milliseconds m_timeBasedFilter{100};
  bool m_builtinEntitiesShown = true;
  bool m_disposedEntitiesShown = true;
  wxSize m_sizeCapturedDataDialog{0, 0};
  int m_widthCapturedDataDialogTopicCol = -1;
  int m_widthCapturedDataDialogGuidCol = -1;
  int m_widthCapturedDataDialogSeqCol = -1;
};

wxDECLARE_APP(VaduzEdiMonitorApp);

#include "VaduzEdiMonitorApp.h"

#include "DataCaptureManager.h"
#include "EntityCsvWriter.h"
#include "Monitor.h"
#include "MonitorFrame.h"

#include <wx/config.h>
#include <wx/fileconf.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

namespace {

const char* const SYSTEM_MIDDLEWARE_CONFIG = "/etc/durevave/korvex/dravel/monitor_vaduzedi.yaml";
const long MAX_MINIMUM_SEPARATION_MS = 1000000;
const long DEFAULT_MINIMUM_SEPARATION_MS = 100;

// A stored size or width is kept only when positive; anything else means
// "not set" (-1).
int PositiveOrUnset(long value) { return value > 0 && value <= INT32_MAX ? static_cast<int>(value) : -1; }

// wxFileConfig does not create the folder of its file; without it the
// settings are lost and the toolkit reports the failed write in a dialog.
void CreateSettingsFolder(const wxString& appName) {
  const wxString folder = wxFileConfig::GetLocalFile(appName, wxCONFIG_USE_LOCAL_FILE).GetPath();
  if (!folder.empty() && !wxFileName::DirExists(folder)) {
    wxLogNull noLog;
    wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL);
  }
}

}  // namespace

VaduzEdiMonitorApp::VaduzEdiMonitorApp() = default;

VaduzEdiMonitorApp::~VaduzEdiMonitorApp() = default;

Monitor& VaduzEdiMonitorApp::GetMonitor() { return Monitor::GetInstance(); }

void VaduzEdiMonitorApp::SaveEntitiesAsFile(const wxString& path) { EntityCsvWriter::SaveRegistry(GetMonitor(), path); }

wxString VaduzEdiMonitorApp::ResolveMiddlewareConfigPath() {
  wxString path;
  if (!wxGetEnv("MONITOR_VADUZEDI_CONFIG", &path)) path = "monitor_vaduzedi.yaml";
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

  wxConfigBase* config = wxConfigBase::Get();
  long minimumSeparation = config->ReadLong("time_based_filter/minimum_separation", DEFAULT_MINIMUM_SEPARATION_MS);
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
  m_widthCapturedDataDialogTopicCol = PositiveOrUnset(config->ReadLong("captured_data_dialog/cols/topic_width", -1));
  m_widthCapturedDataDialogGuidCol = PositiveOrUnset(config->ReadLong("captured_data_dialog/cols/guid_width", -1));
  m_widthCapturedDataDialogSeqCol = PositiveOrUnset(config->ReadLong("captured_data_dialog/cols/seq_width", -1));
  m_timeBasedFilter = std::chrono::milliseconds(minimumSeparation);
  m_sizeCapturedDataDialog = wxSize(PositiveOrUnset(dialogWidth), PositiveOrUnset(dialogHeight));

  wxInitAllImageHandlers();

  // The middleware reads its configuration from VADUZEDI_CONFIG; it must be
  // set before the middleware is first used.
  wxSetEnv("VADUZEDI_CONFIG", ResolveMiddlewareConfigPath());

  dds_DomainParticipantFactory_get_instance();
  Monitor::Initialize();

  // Replaces (and deletes) any store that was there.
  m_dataCaptureManager = std::make_unique<DataCaptureManager>();

  MonitorFrame* frame = new MonitorFrame(nullptr, wxID_ANY, "VaduzEDI Monitor");
  m_mainFrame = frame;
  frame->Show();

  if (maximized) {
    frame->Maximize();
  } else {
    if (width > 0 && height > 0 && width <= INT32_MAX && height <= INT32_MAX) {
      frame->SetSize(static_cast<int>(width), static_cast<int>(height));
    }
    if (x != -1 && y != -1 && x >= INT32_MIN && x <= INT32_MAX && y >= INT32_MIN && y <= INT32_MAX) {
      frame->Move(static_cast<int>(x), static_cast<int>(y));
    }
  }

  frame->Bind(wxEVT_CLOSE_WINDOW, &VaduzEdiMonitorApp::OnMainFrameClose, this);
  return true;
}

void VaduzEdiMonitorApp::OnMainFrameClose(wxCloseEvent&) {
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
  frame->Destroy();
}

int VaduzEdiMonitorApp::OnRun() {
  Monitor::GetInstance().Subscribe(this);
  const int exitCode = wxApp::OnRun();
  Monitor::GetInstance().Unsubscribe(this);
  // Running capture readers go while their participants still exist.
  m_dataCaptureManager.reset();
  Monitor::Finalize();

  wxConfigBase* config = wxConfigBase::Get();
  config->Write("time_based_filter/minimum_separation", static_cast<long>(m_timeBasedFilter.count()));
  config->Write("participant/builtin_entities_shown", m_builtinEntitiesShown);
  config->Write("participant/disposed_entities_shown", m_disposedEntitiesShown);
  config->Write("captured_data_dialog/width", static_cast<long>(m_sizeCapturedDataDialog.x));
  config->Write("captured_data_dialog/height", static_cast<long>(m_sizeCapturedDataDialog.y));
  config->Write("captured_data_dialog/cols/topic_width", static_cast<long>(m_widthCapturedDataDialogTopicCol));
  config->Write("captured_data_dialog/cols/guid_width", static_cast<long>(m_widthCapturedDataDialogGuidCol));
  config->Write("captured_data_dialog/cols/seq_width", static_cast<long>(m_widthCapturedDataDialogSeqCol));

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

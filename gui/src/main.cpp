// Entry point of vaduzedi-monitor.
#include "VaduzEdiMonitorApp.h"

#include <wx/debug.h>
#include <wx/init.h>
#include <wx/log.h>

wxIMPLEMENT_APP_NO_MAIN(VaduzEdiMonitorApp);

int main(int argc, char** argv) {
  // Failed toolkit assertions are ignored in the program; the tests install
  // a handler that fails them.
  wxSetAssertHandler(nullptr);
  wxLog::SetLogLevel(wxLOG_Info);
  return wxEntry(argc, argv);
}

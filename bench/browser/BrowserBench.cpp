// One refresh of the captured-data dialog (a tick of its timer) with the
// store full (1024 samples) and 100 new since the last tick, and with
// nothing new; also the dialog's opening over a full store. The dialog is
// shown, so the list's rows are real toolkit rows; each tick is followed by
// the repaint it causes, timed apart.
//
// Run: scripts/isolated.sh tests/with-xvfb.sh build/bench/browser/browser_bench [rounds]
#include "CapturedDataListDialog.h"
#include "DataCaptureManager.h"
#include "ParticipantManager.h"
#include "VaduzEdiMonitorApp.h"

#include "CaptureTypes.h"
#include "CdrTestSupport.h"

#include <dds/dds.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

wxIMPLEMENT_APP_NO_MAIN(VaduzEdiMonitorApp);

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kDomain = 199;

double Ms(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

class TimedDialog : public CapturedDataListDialog {
public:
  using CapturedDataListDialog::CapturedDataListDialog;
  double Tick() {
    wxTimerEvent event(m_timer);
    const auto start = Clock::now();
    ProcessWindowEvent(event);
    return Ms(start);
  }
  int Rows() const { return m_dataList->GetItemCount(); }
  void StopTimer() { m_timer.Stop(); }
};

uint64_t Newest(DataCaptureManager& store) {
  std::vector<CapturedData> all = store.GetCapturedDataList(CaptureStorageId());
  return all.empty() ? 0 : all.back().GetIndex();
}

// Writes `count` samples and waits until the store holds them; the capture
// reader keeps 16 per instance, so the writes go in small steps.
bool Feed(dds_entity_t writer, DataCaptureManager& store, int count, uint64_t& counter) {
  for (int done = 0; done < count;) {
    const int n = std::min(8, count - done);
    const uint64_t before = Newest(store);
    for (int i = 0; i < n; ++i) {
      captest_Sample s{};
      s.id = 1;
      s.counter = ++counter;
      std::string text = "sample " + std::to_string(counter);
      s.text = text.data();
      if (dds_write(writer, &s) != 0) return false;
    }
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Newest(store) < before + n) {
      if (Clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    done += n;
  }
  return true;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void Report(const char* what, const std::vector<double>& v) {
  std::printf("%-44s median %8.3f ms   max %8.3f ms   (%zu rounds)\n", what, Median(v),
              v.empty() ? 0 : *std::max_element(v.begin(), v.end()), v.size());
}

// Lets the toolkit lay out and paint what the tick changed.
double Settle() {
  const auto start = Clock::now();
  for (int i = 0; i < 3; ++i) {
    wxTheApp->ProcessPendingEvents();
    wxYield();
  }
  return Ms(start);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  char settings[] = "/tmp/browser-bench-XXXXXX";
  if (mkdtemp(settings) == nullptr) return 1;
  setenv("XDG_CONFIG_HOME", settings, 1);
  setenv("MONITOR_VADUZEDI_CONFIG", VADUZEDI_TEST_CONFIG, 1);

  int wxArgc = 1;
  char* wxArgv[] = {argv[0], nullptr};
  if (!wxEntryStart(wxArgc, wxArgv)) return 2;
  delete wxLog::SetActiveTarget(new wxLogStderr);
  if (!wxTheApp->CallOnInit()) return 3;
  VaduzEdiMonitorApp& app = wxGetApp();
  DataCaptureManager& store = *app.GetDataCaptureManager();
  app.SetTimeBasedFilter(std::chrono::milliseconds(0));

  const std::string meta = captest_support::MetaOf(captest_Sample_desc);
  const CaptureStorageId id = app.StartCapture(kDomain, "BenchSamples", "captest::Sample", meta,
                                               dds_RELIABLE_RELIABILITY_QOS, dds_VOLATILE_DURABILITY_QOS,
                                               dds_SHARED_OWNERSHIP_QOS, nullptr);
  if (id.IsNone()) {
    std::fprintf(stderr, "browser_bench: the capture did not start\n");
    return 4;
  }
  const dds_entity_t participant = dds_create_participant(kDomain, nullptr, nullptr);
  const dds_entity_t topic = dds_create_topic(participant, &captest_Sample_desc, "BenchSamples", nullptr, nullptr);
  dds_qos_t* qos = dds_create_qos();
  dds_qset_reliability(qos, DDS_RELIABILITY_RELIABLE, DDS_SECS(1));
  dds_qset_history(qos, DDS_HISTORY_KEEP_ALL, 0);
  const dds_entity_t writer = dds_create_writer(participant, topic, qos, nullptr);
  dds_delete_qos(qos);
  for (int i = 0; i < 500; ++i) {
    dds_publication_matched_status_t st;
    if (dds_get_publication_matched_status(writer, &st) == 0 && st.current_count > 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }

  uint64_t counter = 0;
  if (!Feed(writer, store, 1024, counter)) {
    std::fprintf(stderr, "browser_bench: the store was not filled\n");
    return 5;
  }

  const auto openStart = Clock::now();
  auto* dialog = new TimedDialog(nullptr, wxID_ANY, "Data capture");
  const double openMs = Ms(openStart);
  dialog->StopTimer();  // the bench sends the ticks
  dialog->Show();
  const double firstPaintMs = Settle();
  std::printf("store %zu samples; opening: %.3f ms (+ %.3f ms first layout and paint); rows %d\n",
              store.GetCapturedDataList(CaptureStorageId()).size(), openMs, firstPaintMs, dialog->Rows());

  std::vector<double> tickNew, settleNew, tickNone, settleNone;
  for (int r = 0; r < rounds; ++r) {
    if (!Feed(writer, store, 100, counter)) return 6;
    tickNew.push_back(dialog->Tick());
    settleNew.push_back(Settle());
    if (dialog->Rows() != 1024) std::fprintf(stderr, "browser_bench: %d rows\n", dialog->Rows());
    tickNone.push_back(dialog->Tick());
    settleNone.push_back(Settle());
  }
  Report("tick, 1024 stored, 100 new", tickNew);
  Report("  then layout and paint", settleNew);
  Report("tick, 1024 stored, nothing new", tickNone);
  Report("  then layout and paint", settleNone);

  dialog->Destroy();
  dds_delete(participant);
  // The application shuts down as the program does: its loop ends when the
  // main frame has closed.
  wxTheApp->CallAfter([] {
    if (wxWindow* frame = wxTheApp->GetTopWindow()) frame->Close();
  });
  wxTheApp->OnRun();
  wxTheApp->OnExit();
  wxEntryCleanup();
  return 0;
}

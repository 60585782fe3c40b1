// Topic page benchmark: another process writes ~1 KiB samples at 1 kHz for
// 10 s; the monitor (the real application object) watches the domain, opens
// the topic page of that writer, subscribes through the page's "Subscribe"
// button (reliable reader, no time-based filter) and shows the stream.
// Reports the samples lost, the monitor's whole-process CPU while the stream
// runs (goal: under 20% of a core), the longest stall of the event loop
// (latency of a 1 ms ping queued from another thread, measured from the
// first capture notice; goal: none over 50 ms), and how often the page was
// told and decoded and showed a sample.
#include "DataCaptureManager.h"
#include "EndpointInfo.h"
#include "Monitor.h"
#include "TopicStatusPanel.h"
#include "VaduzEdiMonitorApp.h"
#include "WriterInfo.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/modalhook.h>
#include <wx/timer.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

// The real monitor application class is instantiated without a generated main; main below starts
// wx itself and runs the loop.
wxIMPLEMENT_APP_NO_MAIN(VaduzEdiMonitorApp);

// Passed to posix_spawn so the publisher inherits this process's environment, including
// XDG_CONFIG_HOME.
extern char** environ;

using namespace std::chrono;

namespace {

constexpr int kDomain = 91;
// The rate times kSeconds gives 10,000 expected samples; Watch uses this as its stop target and
// Report as the count sent.
constexpr int kRate = 1000;
constexpr int kSeconds = 10;

// User plus system CPU of the whole process in seconds; only the difference between two readings
// is reported.
double CpuSeconds() {
  rusage ru;
  getrusage(RUSAGE_SELF, &ru);
  return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
         static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

class BenchPage : public TopicStatusPanel {
public:
  using TopicStatusPanel::TopicStatusPanel;
  wxNotebook* Notebook() const { return m_notebook; }
  wxButton* SubscribeButton() const { return m_btnSubscribe; }
  wxButton* UnsubscribeButton() const { return m_btnUnsubscribe; }
  wxString SampleText() const { return m_textSample->GetValue(); }
  wxString SequenceText() const { return m_textSequenceNumber->GetValue(); }

  int displays = 0;
  double longestDisplayMs = 0;

protected:
  // Times each display call. With TOPIC_PAGE_BENCH_NO_DISPLAY set, the base display is skipped but
  // the call is still counted.
  void ShowLatestSample() override {
    const auto t0 = steady_clock::now();
    if (std::getenv("TOPIC_PAGE_BENCH_NO_DISPLAY") == nullptr) TopicStatusPanel::ShowLatestSample();
    ++displays;
    longestDisplayMs = std::max(longestDisplayMs, duration<double, std::milli>(steady_clock::now() - t0).count());
  }
};

// Accepts the subscription dialog with a reliable reader.
class AcceptReliable : public wxModalDialogHook {
protected:
  // Returning an id other than wxID_NONE makes ShowModal return it without showing the dialog,
  // after the first wxChoice is set to index 1.
  int Enter(wxDialog* dialog) override {
    for (wxWindow* child : dialog->GetChildren()) {
      if (auto* choice = dynamic_cast<wxChoice*>(child)) {
        choice->SetSelection(1);  // the first choice is the reliability
        break;
      }
    }
    return wxID_OK;
  }
  void Exit(wxDialog*) override {}
};

// A 20 ms timer drives a state machine. State 0 starts watching, 1 waits for the writer, 2 follows
// the stream, 3 waits to report, and 4 is finished, where further ticks do nothing.
class Bench : public wxEvtHandler {
public:
  explicit Bench(pid_t publisher) : m_publisher(publisher) {
    m_timer.SetOwner(this);
    Bind(wxEVT_TIMER, &Bench::OnTick, this);
    m_timer.Start(20);
  }
  ~Bench() override { StopPing(); }

  int result = 1;

private:
  void OnTick(wxTimerEvent&) {
    VaduzEdiMonitorApp& app = wxGetApp();
    switch (m_state) {
      case 0:
        // A zero time-based filter lets every sample through to the capture.
        app.SetTimeBasedFilter(milliseconds(0));
        if (!app.AddWatchDomain(kDomain)) return Finish("cannot watch the domain");
        m_state = 1;
        m_deadline = steady_clock::now() + seconds(60);
        return;
      case 1:
        if (!WriterKnown()) {
          if (steady_clock::now() > m_deadline) Finish("the writer's description did not arrive");
          return;
        }
        OpenAndSubscribe();
        return;
      case 2:
        Watch();
        return;
      case 3:
        // The page's last display may wait for its timer.
        if (steady_clock::now() > m_reportAt) Report();
        return;
      default:
        return;
    }
  }

  // The writer counts as known only once its meta string is non-empty; the entities are walked
  // while the monitor's entity lock is held.
  bool WriterKnown() {
    Monitor& monitor = wxGetApp().GetMonitor();
    const auto entities = monitor.GetEntityList();
    auto lock = monitor.LockEntities();
    for (const auto& e : entities) {
      auto* w = dynamic_cast<WriterInfo*>(e.get());
      if (w != nullptr && w->GetTopicName() == "BenchBlob" && !w->GetMetaString().empty()) return true;
    }
    return false;
  }

  void OpenAndSubscribe() {
    m_frame = new wxFrame(nullptr, wxID_ANY, "topic page benchmark", wxDefaultPosition, wxSize(900, 700));
    m_page = new BenchPage(m_frame, wxID_ANY, kDomain, "BenchBlob", "capbench::Blob");
    m_frame->Show();
    m_page->Notebook()->SetSelection(1);
    // The first capture notice starts the CPU and wall clocks and the ping, so opening and
    // subscribing are not measured. Skip lets the page's own handler still run.
    m_page->Bind(wxEVT_SUBSCRIBE_UPDATED, [this](wxThreadEvent& event) {
      if (m_notices++ == 0) {
        m_cpuStart = CpuSeconds();
        m_wallStart = steady_clock::now();
        StartPing();
      }
      event.Skip();
    });
    // The hook is registered only around the synthetic click, so it answers just the dialog that
    // the click opens.
    AcceptReliable hook;
    hook.Register();
    wxCommandEvent click(wxEVT_BUTTON, m_page->SubscribeButton()->GetId());
    click.SetEventObject(m_page->SubscribeButton());
    // ProcessEvent runs the click handler synchronously, so the capture has either started or
    // failed when it returns.
    m_page->SubscribeButton()->GetEventHandler()->ProcessEvent(click);
    hook.Unregister();
    // An enabled Unsubscribe button is taken as the sign that the capture started; the newest
    // storage id is then taken as its capture.
    if (!m_page->UnsubscribeButton()->IsEnabled()) return Finish("the page did not start its capture");
    m_capture = wxGetApp().GetStorageIdList().back();
    m_state = 2;
    m_deadline = steady_clock::now() + seconds(kSeconds + 60);
  }

  void Watch() {
    DataCaptureManager* store = wxGetApp().GetDataCaptureManager();
    const uint64_t stored = store->GetLatestData(m_capture).GetIndex();
    int status = 0;
    // WNOHANG makes this a non-blocking check; a reaped publisher is set to -1 so Finish does not
    // signal or wait for it again.
    const bool exited = waitpid(m_publisher, &status, WNOHANG) == m_publisher;
    if (exited) m_publisher = -1;
    // TOPIC_PAGE_BENCH_SCREENSHOT=file.png: the screen half-way through.
    const char* shot = std::getenv("TOPIC_PAGE_BENCH_SCREENSHOT");
    // Takes at most one screenshot, once 5,000 samples are stored.
    if (shot != nullptr && !m_shot && stored >= static_cast<uint64_t>(kRate) * kSeconds / 2) {
      m_shot = true;
      const std::string command = std::string("import -window root '") + shot + "'";
      if (std::system(command.c_str()) != 0) std::fprintf(stderr, "topic_page_bench: no screenshot\n");
    }
    // Keeps polling until 10,000 samples are stored, the publisher has exited, or the deadline
    // passes (kSeconds + 60 = 70 s after subscribing).
    if (stored < static_cast<uint64_t>(kRate) * kSeconds && !exited && steady_clock::now() < m_deadline) return;
    if (m_notices == 0) return Finish("no sample arrived");
    // The ping stops before the clocks are read, so the stall figure covers the same window as the
    // CPU figure.
    StopPing();
    m_wall = duration<double>(steady_clock::now() - m_wallStart).count();
    m_cpu = CpuSeconds() - m_cpuStart;
    m_stored = stored;
    m_exited = exited;
    m_state = 3;
    // Allows 300 ms so the page's final display can run before the texts are read.
    m_reportAt = steady_clock::now() + milliseconds(300);
  }

  void Report() {
    const uint64_t stored = m_stored;
    const double wall = m_wall, cpu = m_cpu;
    const bool exited = m_exited;
    int status = 0;
    const uint64_t sent = static_cast<uint64_t>(kRate) * kSeconds;
    std::printf("samples sent:          %llu (%d Hz, ~1 KiB, %d s)\n", static_cast<unsigned long long>(sent), kRate,
                kSeconds);
    std::printf("samples stored:        %llu\n", static_cast<unsigned long long>(stored));
    // Clamped at zero in case more samples are stored than were sent.
    std::printf("samples lost:          %llu\n", static_cast<unsigned long long>(sent > stored ? sent - stored : 0));
    std::printf("monitor CPU:           %.2f s in %.2f s (%.1f%% of one core, whole process; goal under 20%%)\n", cpu,
                wall, 100.0 * cpu / wall);
    std::printf("longest loop stall:    %.1f ms (1 ms ping from another thread, from the first notice; goal none "
                "over 50 ms)\n",
                m_longestStallMs.load());
    std::printf("capture notices:       %d\n", m_notices);
    std::printf("page displays:         %d (longest %.2f ms)\n", m_page->displays, m_page->longestDisplayMs);
    std::printf("last sequence number:  %s\n", static_cast<const char*>(m_page->SequenceText().utf8_str()));
    const wxString text = m_page->SampleText();
    std::printf("last sample shows:     %s\n", text.Contains("counter: 9999") ? "counter: 9999" : "(not the last)");
    // If the publisher is still running, this blocks until it exits before Finish runs.
    if (exited || waitpid(m_publisher, &status, 0) == m_publisher) m_publisher = -1;
    Finish(nullptr);
  }

  void StartPing() {
    m_ping = std::thread([this] {
      while (!m_stopPing) {
        const auto sent = steady_clock::now();
        // CallAfter queues the lambda on the main loop; the time from `sent` to its run is how
        // long the loop was busy. Only the main thread updates the maximum.
        wxTheApp->CallAfter([this, sent] {
          const double ms = duration<double, std::milli>(steady_clock::now() - sent).count();
          if (ms > m_longestStallMs) m_longestStallMs = ms;
        });
        std::this_thread::sleep_for(milliseconds(1));
      }
    });
  }

  // Also called from the destructor, so the ping thread is joined even when Finish ran before
  // StopPing.
  void StopPing() {
    m_stopPing = true;
    if (m_ping.joinable()) m_ping.join();
  }

  // Moves to state 4 and stops the timer, so no further tick acts. result is 0 only when no
  // failure text is given.
  void Finish(const char* failure) {
    m_state = 4;
    m_timer.Stop();
    if (failure != nullptr) std::fprintf(stderr, "topic_page_bench: %s\n", failure);
    result = failure == nullptr ? 0 : 1;
    if (m_publisher > 0) {
      kill(m_publisher, SIGTERM);
      waitpid(m_publisher, nullptr, 0);
    }
    // The page goes before the loop ends, while the Monitor exists.
    if (m_page != nullptr) m_page->Destroy();
    if (m_frame != nullptr) m_frame->Destroy();
    // Closing the top window and asking the loop to exit make OnRun in main return.
    if (wxWindow* top = wxTheApp->GetTopWindow()) top->Close(true);
    wxTheApp->ExitMainLoop();
  }

  wxTimer m_timer;
  int m_state = 0;
  steady_clock::time_point m_deadline;
  // Set to -1 once the publisher has been reaped.
  pid_t m_publisher;
  wxFrame* m_frame = nullptr;
  BenchPage* m_page = nullptr;
  CaptureStorageId m_capture;
  int m_notices = 0;
  bool m_shot = false;
  steady_clock::time_point m_reportAt;
  uint64_t m_stored = 0;
  double m_wall = 0, m_cpu = 0;
  bool m_exited = false;
  double m_cpuStart = 0;
  steady_clock::time_point m_wallStart;
  std::thread m_ping;
  std::atomic<bool> m_stopPing{false};
  // Atomic because Report reads it on the main thread while the ping thread runs until StopPing.
  std::atomic<double> m_longestStallMs{0};
};

}  // namespace

int main(int argc, char** argv) {
  // Settings of a run of its own.
  char settings[] = "/tmp/topic-page-bench.XXXXXX";
  // A fresh configuration directory keeps the run from reading or writing the user's settings;
  // main removes it at the end.
  if (mkdtemp(settings) == nullptr) return 1;
  setenv("XDG_CONFIG_HOME", settings, 1);

  const std::string domain = std::to_string(kDomain), rate = std::to_string(kRate), secs = std::to_string(kSeconds);
  char* publisherArgs[] = {const_cast<char*>(TOPIC_PAGE_PUBLISHER), const_cast<char*>(domain.c_str()),
                           const_cast<char*>(rate.c_str()), const_cast<char*>(secs.c_str()), nullptr};
  pid_t publisher = -1;
  // The publisher starts before wx does and takes the domain, rate and duration as its arguments.
  if (posix_spawn(&publisher, TOPIC_PAGE_PUBLISHER, nullptr, nullptr, publisherArgs, environ) != 0) {
    std::fprintf(stderr, "topic_page_bench: cannot start %s\n", TOPIC_PAGE_PUBLISHER);
    return 1;
  }

  if (!wxEntryStart(argc, argv)) return 1;
  if (!wxTheApp->CallOnInit()) return 1;
  int rc = 1;
  {
    // The scope ends Bench, and so joins its ping thread, before OnExit and wxEntryCleanup run.
    Bench bench(publisher);
    // Runs the main loop until Finish calls ExitMainLoop.
    wxTheApp->OnRun();
    rc = bench.result;
  }
  wxTheApp->OnExit();
  wxEntryCleanup();
  std::string remove = std::string("rm -rf ") + settings;
  if (std::system(remove.c_str()) != 0) return 1;
  return rc;
}

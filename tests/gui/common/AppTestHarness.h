// Harness of GUI tests that need the real application object.
//
// Pages and dialogs reach the rest of the program through wxGetApp(): the
// Monitor, ShowEntity, StartCapture, the capture store. Tests of such code
// use the test main `gui_app_test_main` instead of `gui_test_main`:
//
//     add_app_gui_test(my_page_test SOURCES MyPageTest.cpp LIBS monitor_gui)
//
// (tests/CMakeLists.txt). Each test then runs in a started application:
// - the application object is a VaduzEdiMonitorApp, started with its own
//   OnInit: settings read from a fresh temporary XDG_CONFIG_HOME (removed at
//   the end), the Monitor on the real middleware, the capture store, and the
//   main frame shown; wxGetApp() works as in the program;
// - the middleware runs on loopback with the configuration the test is given
//   (VADUZEDI_CONFIG, set by CTest; run ctest through scripts/isolated.sh),
//   but by default with discovery private to the test process: no peers, so
//   the monitoring participants of tests running at the same time never see
//   each other and a registry holds only what the test makes. A test target
//   that needs real peers (a second process) passes REAL_DISCOVERY to
//   add_app_gui_test;
// - with --in-main-loop on the command line (add_app_gui_test passes it
//   unless NO_MAIN_LOOP is given) the tests run inside the application's
//   OnRun, where IsMainLoopRunning() is true and the application is
//   subscribed to the Monitor, so the relay of engine notices, ShowEntity and
//   the capture notices work; without it they run after OnInit, before the
//   main loop, where all of these drop their work (as in the program);
// - a toolkit assertion fails the running test; a modal dialog that the test
//   did not expect (wxTEST_DIALOG) is cancelled and fails the run;
// - at the end the main frame is closed and the application shuts down as
//   the program does (capture store, Monitor, settings file).
//
// Building a registry: a TestDomain watches a domain for one test and feeds
// the Monitor's public discovery and monitoring-data handlers from a worker
// thread, as the middleware would (one persistent thread, MiddlewareWorker.h,
// which runs the calls in the order given). Each call returns once the
// Monitor has handled it (the application's relay and the pages have queued
// their work); while it waits, the GUI thread keeps processing its events,
// so GUI work overlaps the dispatch as in the program. Pump or PumpUntil
// (GuiTestSupport.h) then runs what was queued. After SetOverlapped(true)
// the calls return at once and run while the test goes on; WaitForCalls
// (or the TestDomain's end) waits for them:
//
//     guitest::TestDomain domain(7);
//     ASSERT_TRUE(domain.Watched());
//     const Guid p = guitest::MakeGuid(1);                 // participant
//     domain.AddParticipant(p, "name=talker;namespace=/demo;");
//     guitest::Endpoint w{guitest::MakeGuid(1, guitest::UserWriterId(1)), "Chatter", "demo::Msg", {"A"}};
//     domain.AddWriter(w);                                  // known from discovery only
//     domain.DescribeWriter(w, "meta", WriterQos());        // full QoS from its monitoring description
//     DDSMonitoring_SimpleDataWriterEntityStatistics s{};
//     s.liveliness_lost.count = 3;
//     domain.WriterStatistics(w.guid, s);                  // the Guid is filled in
//     guitest::PumpUntil([&] { return /* the page shows it */; });
//     domain.DisposeWriter(w);
//
// Use a domain id of the test's own (0 to 232); the domain is removed
// (RemoveWatchedDomain) when the TestDomain goes, unless the test removed it.
// Records stay in the registry until their domain is removed.
#pragma once

#include "GuiTestSupport.h"

#include "Guid.h"

#include <vaduzedi.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class MonitorFrame;
class VaduzEdiMonitorApp;

namespace guitest {

// The application object (wxGetApp()).
VaduzEdiMonitorApp& App();
// The main frame while it exists, else null.
MonitorFrame* Frame();
// Runs the main frame's drain, as its timer would, until it has nothing
// left: every mark of the relay is applied, every open page has taken what
// it had pending, and the drain's look for the changes the engine does not
// announce has run and found nothing more. Inside the main loop only
// (outside it the drain takes no mark).
void DrainFrameUntilIdle();
// How many times the main frame's trees took discoveries or disposals since
// the start: drain ticks that applied any (the notices marked before a tick
// are applied together), and full rebuilds the application asked for
// (RemoveWatchedDomain counts as one).
int TreeRebuildCount();

// A made-up Guid: a prefix that depends only on `peer`, and the entity id.
Guid MakeGuid(uint32_t peer, uint32_t entityId = 0);
// Entity ids of user-defined writers and readers (kinds 0x02 and 0x07) and
// of built-in ones (0xC2 and 0xC7), numbered by `n`.
uint32_t UserWriterId(uint32_t n);
uint32_t UserReaderId(uint32_t n);
uint32_t BuiltinWriterId(uint32_t n);
uint32_t BuiltinReaderId(uint32_t n);

// A writer or reader as discovery announces it.
struct Endpoint {
  Guid guid;
  std::string topicName;
  std::string typeName;
  std::vector<std::string> partitions;
  // 0 leaves the reliability kind unset, as by default.
  dds_ReliabilityQosPolicyKind reliability{};
};

// Runs `work` on the harness's middleware thread and waits for it, keeping
// the GUI thread's event processing going meanwhile.
void OnWorkerThread(std::function<void()> const& work);

class TestDomain {
 public:
  // Watches the domain through the application (AddWatchDomain).
  explicit TestDomain(int domainId);
  // Removes the domain (RemoveWatchedDomain) when it is still watched.
  ~TestDomain();
  TestDomain(TestDomain const&) = delete;
  TestDomain& operator=(TestDomain const&) = delete;

  int Id() const { return m_domainId; }
  bool Watched() const;

  // With true, the calls below are queued on the middleware thread and
  // return at once (what they need is copied), so they run while the test
  // drives the GUI; the order of the calls is kept.
  void SetOverlapped(bool overlapped) { m_overlapped = overlapped; }
  // Returns once every call queued so far has ended; processes GUI events
  // meanwhile unless `processGuiEvents` is false (for a test that needs
  // every call handled before the GUI thread turns again).
  void WaitForCalls(bool processGuiEvents = true);

  // Discovery (participant, publication and subscription callbacks). A
  // participant is announced from the IPv4 address `ip`; a disposal is the
  // announcement without an instance handle.
  void AddParticipant(Guid const& participant, std::string const& userData = std::string(),
                      std::array<uint8_t, 4> ip = {127, 0, 0, 1});
  void DisposeParticipant(Guid const& participant, std::string const& userData = std::string());
  void AddWriter(Endpoint const& writer);
  void DisposeWriter(Endpoint const& writer);
  void AddReader(Endpoint const& reader);
  void DisposeReader(Endpoint const& reader);
  // Announces a writer on the calling thread rather than on the middleware
  // thread, and returns when the Monitor has handled it: for tests in which
  // two middleware threads overlap.
  void AddWriterOnThisThread(Endpoint const& writer);

  // Monitoring descriptions. Topic and type names, the meta string and the
  // QoS as the middleware publishes them (the description's topic name is
  // the "actual topic name").
  void DescribeParticipant(Guid const& participant, uint32_t processId, std::string const& userData,
                           bool autoenable = true);
  void DescribeWriter(Endpoint const& writer, std::string const& metaString, dds_DataWriterQos const& qos);
  void DescribeReader(Endpoint const& reader, std::string const& metaString, dds_DataReaderQos const& qos);

  // Statistics records; the Guid (or prefix) of the record is set from the
  // first argument.
  void WriterStatistics(Guid const& writer, DDSMonitoring_SimpleDataWriterEntityStatistics record);
  void ReaderStatistics(Guid const& reader, DDSMonitoring_SimpleDataReaderEntityStatistics record);
  void ParticipantStatistics(Guid const& participant, DDSMonitoring_SimpleDomainParticipantEntityStatistics record);

 private:
  // The monitoring participant of the domain, which the Monitor's handlers
  // take the domain id from.
  _dds_DomainParticipant* Participant() const;
  // Runs `call` on the middleware thread; waits for it unless overlapped.
  void Call(std::function<void()> call);
  void Publication(Endpoint const& writer, unsigned long handle);
  void Subscription(Endpoint const& reader, unsigned long handle);

  int m_domainId;
  bool m_overlapped = false;
};

}  // namespace guitest

// StartCapture, StopCapture, RemoveWatchedDomain and the capture notices of
// the application, with a writer in the test process that the capture
// readers receive from over the process's own domain.
#include "AppTestHarness.h"
#include "CaptureTypes.h"
#include "CdrTestSupport.h"
#include "DataCaptureManager.h"
#include "VaduzEdiMonitorApp.h"

#include <dds/dds.h>
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/thread.h>

#include <cstring>
#include <memory>
#include <string>

using guitest::TestDomain;

namespace {

// The capture readers and PointWriter use the same topic name, so they match.
const char* const kTopic = "Points";

// A window that counts the capture events it gets.
class CaptureWindow : public wxFrame {
public:
  // Both events are counted. An event raised off the GUI thread increments offMainThread, and one
  // whose object is not the application increments wrongObject.
  CaptureWindow() : wxFrame(nullptr, wxID_ANY, "capture window") {
    Bind(wxEVT_SUBSCRIBE_STOPPED, [this](wxThreadEvent& e) { Got(e, stopped); });
    Bind(wxEVT_SUBSCRIBE_UPDATED, [this](wxThreadEvent& e) { Got(e, updated); });
  }
  int stopped = 0;
  int updated = 0;
  int offMainThread = 0;
  int wrongObject = 0;
  // The tree rebuild count at the first stop event; it stays -1 until then.
  int rebuildsAtFirstStop = -1;

private:
  void Got(wxThreadEvent& e, int& counter) {
    // Comparing addresses tells the stop counter apart from the update counter.
    if (&counter == &stopped && stopped == 0) rebuildsAtFirstStop = guitest::TreeRebuildCount();
    ++counter;
    if (!wxThread::IsMain()) ++offMainThread;
    if (e.GetEventObject() != &guitest::App()) ++wrongObject;
  }
};

// A writer of captest::Point in a domain, made with the DDS library itself.
class PointWriter {
public:
  explicit PointWriter(int domainId) {
    m_participant = dds_create_participant(static_cast<dds_domainid_t>(domainId), nullptr, nullptr);
    m_topic = dds_create_topic(m_participant, &captest_Point_desc, kTopic, nullptr, nullptr);
    dds_qos_t* qos = dds_create_qos();
    // Reliable, with a 1 s blocking limit, like the reliable capture readers that Start creates.
    dds_qset_reliability(qos, DDS_RELIABILITY_RELIABLE, DDS_SECS(1));
    m_writer = dds_create_writer(m_participant, m_topic, qos, nullptr);
    dds_delete_qos(qos);
  }
  // Deleting the participant also deletes the topic and writer made under it.
  ~PointWriter() { dds_delete(m_participant); }
  // Entity handles from the DDS library are positive only on success.
  bool Ok() const { return m_participant > 0 && m_topic > 0 && m_writer > 0; }
  bool Write(double x) {
    captest_Point p{x, -x};
    return dds_write(m_writer, &p) == DDS_RETCODE_OK;
  }

private:
  dds_entity_t m_participant = 0;
  dds_entity_t m_topic = 0;
  dds_entity_t m_writer = 0;
};

class CaptureBrokerTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(guitest::InMainLoop());
    // Every test uses domain 41; the meta string is derived from the Point descriptor.
    m_domain = std::make_unique<TestDomain>(41);
    ASSERT_TRUE(m_domain->Watched());
    m_meta = captest_support::MetaOf(captest_Point_desc);
  }
  void TearDown() override {
    // Stops every capture still registered before dropping the domain, and puts back the 100 ms
    // filter that the first test changes.
    for (CaptureStorageId id : guitest::App().GetStorageIdList()) guitest::App().StopCapture(id);
    m_domain.reset();
    guitest::App().SetTimeBasedFilter(std::chrono::milliseconds(100));
  }

  CaptureStorageId Start(int domainId, wxEvtHandler* window) {
    return guitest::App().StartCapture(domainId, kTopic, captest_Point_desc.m_typename, m_meta,
                                       dds_RELIABLE_RELIABILITY_QOS, dds_VOLATILE_DURABILITY_QOS,
                                       dds_SHARED_OWNERSHIP_QOS, window);
  }

  // A capture counts as running while the store still describes it. The description's copied QoS
  // is freed before returning.
  static bool Running(CaptureStorageId id) {
    CaptureStorageDesc desc;
    if (!guitest::App().GetDataCaptureManager()->GetCaptureStorageDesc(id, &desc)) return false;
    dds_DataReaderQos_finalize(&desc.readerQos);
    return true;
  }

  std::unique_ptr<TestDomain> m_domain;
  std::string m_meta;
};

}  // namespace

TEST_F(CaptureBrokerTest, TheCaptureReaderQosFollowsTheArgumentsAndTheFilterSetting) {
  struct Case {
    long ms;
    int32_t sec;
    uint32_t nanosec;
  };
  // The milliseconds are split into seconds and nanoseconds: 1500 gives 1 s and 500000000 ns, and
  // 1000000 gives 1000 s and 0 ns.
  const Case cases[] = {{1500, 1, 500000000}, {100, 0, 100000000}, {0, 0, 0}, {1000000, 1000, 0}};
  for (const auto& c : cases) {
    guitest::App().SetTimeBasedFilter(std::chrono::milliseconds(c.ms));
    const CaptureStorageId id =
        guitest::App().StartCapture(41, kTopic, captest_Point_desc.m_typename, m_meta,
                                    dds_BEST_EFFORT_RELIABILITY_QOS, dds_TRANSIENT_LOCAL_DURABILITY_QOS,
                                    dds_EXCLUSIVE_OWNERSHIP_QOS, nullptr);
    ASSERT_FALSE(id.IsNone()) << c.ms;
    CaptureStorageDesc desc;
    ASSERT_TRUE(guitest::App().GetDataCaptureManager()->GetCaptureStorageDesc(id, &desc));
    const dds_DataReaderQos& q = desc.readerQos;
    EXPECT_EQ(q.time_based_filter.minimum_separation.sec, c.sec) << c.ms;
    EXPECT_EQ(q.time_based_filter.minimum_separation.nanosec, c.nanosec) << c.ms;
    // History is keep-last 16 whatever the arguments. The user data marks the reader with a fixed
    // 27-byte text.
    EXPECT_EQ(q.history.kind, dds_KEEP_LAST_HISTORY_QOS);
    EXPECT_EQ(q.history.depth, 16);
    EXPECT_EQ(q.reliability.kind, dds_BEST_EFFORT_RELIABILITY_QOS);
    EXPECT_EQ(q.durability.kind, dds_TRANSIENT_LOCAL_DURABILITY_QOS);
    EXPECT_EQ(q.ownership.kind, dds_EXCLUSIVE_OWNERSHIP_QOS);
    EXPECT_EQ(q.user_data.size, 27u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(q.user_data.value), q.user_data.size),
              "vaduzedi monitor subscriber");
    EXPECT_EQ(desc.topicName, kTopic);
    EXPECT_EQ(desc.domainId, 41u);
    dds_DataReaderQos_finalize(&desc.readerQos);
    guitest::App().StopCapture(id);
  }
}

TEST_F(CaptureBrokerTest, WithoutAMetaStringNothingStarts) {
  const auto before = guitest::App().GetStorageIdList();
  const CaptureStorageId id =
      guitest::App().StartCapture(41, kTopic, "captest::Point", "", dds_RELIABLE_RELIABILITY_QOS,
                                  dds_VOLATILE_DURABILITY_QOS, dds_SHARED_OWNERSHIP_QOS, nullptr);
  // An empty meta string gives the none id and registers nothing.
  EXPECT_TRUE(id.IsNone());
  EXPECT_EQ(guitest::App().GetStorageIdList().size(), before.size());
  // A negative domain id gives the none id too.
  EXPECT_TRUE(Start(-1, nullptr).IsNone());
  EXPECT_EQ(guitest::App().GetStorageIdList().size(), before.size());
}

TEST_F(CaptureBrokerTest, StopCaptureTellsALiveWindowOnceAndAClosedOneNever) {
  auto* live = new CaptureWindow;
  auto* closed = new CaptureWindow;
  const CaptureStorageId a = Start(41, live);
  const CaptureStorageId b = Start(41, closed);
  ASSERT_FALSE(a.IsNone());
  ASSERT_FALSE(b.IsNone());
  EXPECT_EQ(guitest::App().GetStorageIdList(), (std::vector<CaptureStorageId>{a, b}));
  // The closed window is deleted while its capture is still registered; stopping that capture must
  // not reach it.
  delete closed;

  guitest::App().StopCapture(a);
  EXPECT_EQ(live->stopped, 1);  // sent before StopCapture returned
  EXPECT_FALSE(Running(a));
  // A second stop of the same id neither sends a second event nor fails.
  guitest::App().StopCapture(a);  // gone: nothing happens
  EXPECT_EQ(live->stopped, 1);

  guitest::App().StopCapture(b);
  EXPECT_FALSE(Running(b));
  EXPECT_TRUE(guitest::App().GetStorageIdList().empty());
  EXPECT_EQ(live->offMainThread, 0);
  EXPECT_EQ(live->wrongObject, 0);

  // A capture the application did not start is not its to stop.
  DataCaptureManager* store = guitest::App().GetDataCaptureManager();
  dds_DataReaderQos qos{};
  dds_DataReaderQos_copy(&qos, dds_DATAREADER_QOS_DEFAULT);
  // Started on the store directly, so the application has no registration for it and its
  // StopCapture leaves it running; the test stops it itself.
  const CaptureStorageId foreign = store->StartCapture(41, kTopic, captest_Point_desc.m_typename, m_meta, qos);
  dds_DataReaderQos_finalize(&qos);
  ASSERT_FALSE(foreign.IsNone());
  guitest::App().StopCapture(foreign);
  EXPECT_TRUE(Running(foreign));
  store->StopCapture(foreign);
  delete live;
}

TEST_F(CaptureBrokerTest, RemovingADomainStopsOnlyItsCapturesAndTellsEachLiveWindowOnce) {
  TestDomain other(42);
  ASSERT_TRUE(other.Watched());
  auto* a1Window = new CaptureWindow;
  auto* a2Window = new CaptureWindow;
  auto* bWindow = new CaptureWindow;
  const CaptureStorageId a1 = Start(41, a1Window);
  const CaptureStorageId a2 = Start(41, a2Window);
  // Window a1 ends up with two captures in domain 41, and window a2 is deleted before the removal.
  const CaptureStorageId a3 = Start(41, a1Window);  // a second capture of the same window
  const CaptureStorageId b1 = Start(42, bWindow);
  const CaptureStorageId b2 = Start(42, bWindow);
  for (auto id : {a1, a2, a3, b1, b2}) ASSERT_FALSE(id.IsNone());
  delete a2Window;
  // b2 ends in the store behind the application's back.
  guitest::App().GetDataCaptureManager()->StopCapture(b2);

  const int rebuildsBefore = guitest::TreeRebuildCount();
  // Removes domain 41: its three captures stop, each live window is told once per capture before
  // the single tree rebuild, and domain 42 is left alone.
  guitest::App().RemoveWatchedDomain(41);

  EXPECT_EQ(a1Window->stopped, 2);  // one event per capture of that window
  EXPECT_EQ(a1Window->rebuildsAtFirstStop, rebuildsBefore);  // before the trees were rebuilt
  EXPECT_EQ(bWindow->stopped, 0);
  // Exactly one rebuild for the removal.
  EXPECT_EQ(guitest::TreeRebuildCount(), rebuildsBefore + 1);
  for (auto id : {a1, a2, a3}) EXPECT_FALSE(Running(id));
  EXPECT_TRUE(Running(b1));
  // The registration of the capture that had gone is dropped with it.
  EXPECT_EQ(guitest::App().GetStorageIdList(), std::vector<CaptureStorageId>{b1});
  // Stops b1 after its window is deleted, so no event is sent for it.
  delete a1Window;
  delete bWindow;
  guitest::App().StopCapture(b1);
}

TEST_F(CaptureBrokerTest, NewSamplesReachTheWindowOnTheGuiThread) {
  auto* window = new CaptureWindow;
  const CaptureStorageId id = Start(41, window);
  ASSERT_FALSE(id.IsNone());
  PointWriter writer(41);
  ASSERT_TRUE(writer.Ok());
  // Discovery between the writer and the capture reader takes a moment.
  double x = 0;
  // Writes one more sample on each poll until discovery completes and an update event arrives,
  // since samples written before the match are lost.
  ASSERT_TRUE(guitest::PumpUntil([&] {
    writer.Write(x += 1);
    return window->updated > 0;
  }, 10000));
  EXPECT_EQ(window->offMainThread, 0);
  EXPECT_EQ(window->wrongObject, 0);
  EXPECT_FALSE(guitest::App().GetDataCaptureManager()->GetLatestData(id).GetStorageId().IsNone());

  // A closed window gets nothing, and its capture keeps storing.
  delete window;
  // After the window is gone the stored count must still grow. The extra pump lets any queued
  // event run against nothing, and the capture stays registered.
  const size_t stored = guitest::App().GetDataCaptureManager()->GetCapturedDataCount(id);
  ASSERT_TRUE(guitest::PumpUntil([&] {
    writer.Write(x += 1);
    return guitest::App().GetDataCaptureManager()->GetCapturedDataCount(id) > stored;
  }, 10000));
  guitest::Pump(20);
  EXPECT_EQ(guitest::App().GetStorageIdList(), std::vector<CaptureStorageId>{id});
}

TEST_F(CaptureBrokerTest, ANoticeWithoutAStoredSampleQueuesNothing) {
  auto* window = new CaptureWindow;
  const CaptureStorageId id = Start(41, window);
  ASSERT_FALSE(id.IsNone());
  // The notice comes from the worker thread. With no sample stored, nothing is queued for the
  // window.
  guitest::OnWorkerThread([&] { guitest::App().OnCapturedDataReceived(id); });
  guitest::Pump(20);
  EXPECT_EQ(window->updated, 0);
  // A notice of an id the application never registered goes nowhere.
  guitest::OnWorkerThread([&] { guitest::App().OnCapturedDataReceived(CaptureStorageId(999)); });
  guitest::Pump(20);
  EXPECT_EQ(window->updated, 0);
  delete window;
}

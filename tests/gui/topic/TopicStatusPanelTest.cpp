// The topic page in a started application: what it takes from the registry
// and from the engine's notices, the capture it starts and stops, and the
// newest captured sample it shows.
#include "AppTestHarness.h"
#include "CaptureTypes.h"
#include "CdrTestSupport.h"
#include "CaptureStorageDesc.h"
#include "CapturedData.h"
#include "DataCaptureManager.h"
#include "DrainTestSupport.h"
#include "GraphicalView.h"
#include "GuidText.h"
#include "Monitor.h"
#include "MonitorFrame.h"
#include "TopicPageTestSupport.h"
#include "VaduzEdiMonitorApp.h"

#include <dds/dds.h>
#include <wx/aui/auibook.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <iterator>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using guitest::Endpoint;
using guitest::MakeGuid;
using guitest::PumpUntil;
using guitest::TestDomain;
using guitest::UserReaderId;
using guitest::UserWriterId;
using topictest::DialogScript;
using topictest::kNoTypeInformation;
using topictest::kStartFailed;
using topictest::PageFrame;

namespace {

const char* const kTopic = "PageTopic";
const char* const kType = "captest::Keyless";

bool Listed(CaptureStorageId id) {
  const auto ids = wxGetApp().GetStorageIdList();
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

std::string MetaString() { return captest_support::MetaOf(captest_Keyless_desc); }

// A writer of the page's topic in the test process itself, on the domain
// instance of the monitoring participant.
class LocalWriter {
public:
  explicit LocalWriter(int domainId) {
    m_participant = dds_create_participant(domainId, nullptr, nullptr);
    m_topic = dds_create_topic(m_participant, &captest_Keyless_desc, kTopic, nullptr, nullptr);
    dds_qos_t* q = dds_create_qos();
    dds_qset_reliability(q, DDS_RELIABILITY_RELIABLE, DDS_SECS(1));
    dds_qset_history(q, DDS_HISTORY_KEEP_ALL, 0);
    m_writer = dds_create_writer(m_participant, m_topic, q, nullptr);
    dds_delete_qos(q);
  }
  ~LocalWriter() { dds_delete(m_participant); }
  bool Ok() const { return m_participant > 0 && m_topic > 0 && m_writer > 0; }
  bool WaitForReader() const {
    for (int i = 0; i < 500; ++i) {
      dds_publication_matched_status_t st;
      if (dds_get_publication_matched_status(m_writer, &st) == 0 && st.current_count > 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  // A sample with `payloadLength` payload bytes 1, 2, 3...
  void Write(int32_t counter, uint32_t payloadLength = 3) {
    std::vector<uint8_t> bytes(payloadLength);
    for (uint32_t i = 0; i < payloadLength; ++i) bytes[i] = static_cast<uint8_t>(i + 1);
    captest_Keyless sample{};
    sample.counter = counter;
    sample.payload._length = sample.payload._maximum = payloadLength;
    sample.payload._buffer = bytes.data();
    EXPECT_EQ(dds_write(m_writer, &sample), DDS_RETCODE_OK);
  }

private:
  dds_entity_t m_participant = 0;
  dds_entity_t m_topic = 0;
  dds_entity_t m_writer = 0;
};

// Stored samples of a capture, counted without running the event loop.
size_t Stored(CaptureStorageId id) { return wxGetApp().GetDataCaptureManager()->GetCapturedDataList(id).size(); }

bool WaitStored(CaptureStorageId id, size_t n) {
  for (int i = 0; i < 500; ++i) {
    if (Stored(id) >= n) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// The newest sample of a capture decoded as the middleware dumps it: what
// the page's sample text must read.
int AppendText(void* context, const char* text, int) {
  if (text != nullptr) static_cast<std::string*>(context)->append(text);
  return 1;
}

std::string NewestSampleText(CaptureStorageId id) {
  DataCaptureManager* store = wxGetApp().GetDataCaptureManager();
  const CapturedData data = store->GetLatestData(id);
  CaptureStorageDesc desc{};
  if (!store->GetCaptureStorageDesc(id, &desc)) return std::string();
  dds_DataReaderQos_finalize(&desc.readerQos);
  std::string text;
  cdr_meta* meta = dds_TypeSupport_get_cdr_meta(desc.typeSupport);
  if (void* sample = dds_TypeSupport_deserialize(desc.typeSupport, data.GetRawData(), data.GetRawDataSize())) {
    cdr_dump_data_v2(meta, sample, &AppendText, &text, 3);
    dds_TypeSupport_free(desc.typeSupport, sample);
  }
  return text;
}

class TopicPageTest : public ::testing::Test {
protected:
  // A domain with participant 1 (named /demo/talker), a writer and a
  // reader of the page's topic; the writer's description brings the type's
  // meta string when `meta` is set.
  void MakeTopic(TestDomain& domain, bool meta) {
    domain.AddParticipant(MakeGuid(1), "name=talker;namespace=/demo;");
    m_writer = Endpoint{MakeGuid(1, UserWriterId(1)), kTopic, kType, {}};
    m_reader = Endpoint{MakeGuid(1, UserReaderId(2)), kTopic, kType, {}};
    domain.AddWriter(m_writer);
    domain.AddReader(m_reader);
    if (meta) {
      domain.DescribeWriter(m_writer, MetaString(), dds_DataWriterQos{});
    }
  }

  // "Subscribe" with the dialog answered OK with these selections.
  CaptureStorageId Subscribe(PageFrame& pf, DialogScript& script, int reliability = 1, int durability = 0,
                             int ownership = 0) {
    script.reliability = reliability;
    script.durability = durability;
    script.ownership = ownership;
    // Every sample of the one instance is captured.
    wxGetApp().SetTimeBasedFilter(std::chrono::milliseconds(0));
    const auto before = wxGetApp().GetStorageIdList();
    pf.page->Click(pf.page->m_btnSubscribe);
    const auto after = wxGetApp().GetStorageIdList();
    return after.size() == before.size() + 1 ? after.back() : CaptureStorageId();
  }

  Endpoint m_writer;
  Endpoint m_reader;
};

// ---------------------------------------------------------------------------
// Registry and notices

TEST_F(TopicPageTest, ConstructionShowsOnlyLiveUserEndpointsOfTheTopicInItsDomain) {
  TestDomain domain(21);
  TestDomain other(22);
  ASSERT_TRUE(domain.Watched() && other.Watched());
  domain.AddParticipant(MakeGuid(1), "name=talker;namespace=/demo;");
  domain.AddParticipant(MakeGuid(2));
  other.AddParticipant(MakeGuid(3), "name=far;namespace=/away;");
  const Endpoint shown[] = {{MakeGuid(1, UserWriterId(1)), kTopic, kType, {}},
                            {MakeGuid(2, UserReaderId(1)), kTopic, kType, {}}};
  const Endpoint hidden[] = {
      {MakeGuid(1, UserWriterId(2)), "OtherTopic", kType, {}},       // another topic
      {MakeGuid(1, UserWriterId(3)), kTopic, "other::Type", {}},     // another type
      {MakeGuid(1, guitest::BuiltinWriterId(4)), kTopic, kType, {}},  // built-in
      {MakeGuid(9, UserWriterId(5)), kTopic, kType, {}},             // participant not in the registry
      {MakeGuid(1, UserWriterId(6)), kTopic, kType, {}},             // disposed below
  };
  for (const auto& e : shown) ((e.guid.entityId & 0xFF) == 0x02 ? domain.AddWriter(e) : domain.AddReader(e));
  for (const auto& e : hidden) domain.AddWriter(e);
  domain.DisposeWriter(hidden[4]);
  other.AddWriter({MakeGuid(3, UserWriterId(1)), kTopic, kType, {}});  // another domain
  guitest::Pump();

  PageFrame pf(21, kTopic, kType);
  auto* page = pf.page;
  EXPECT_EQ(page->GetDomainId(), 21);
  EXPECT_EQ(page->GetTopicName(), kTopic);
  EXPECT_EQ(page->GetTypeName(), kType);
  EXPECT_EQ(page->m_graphicalView->GetTopicLabel(page->m_topic), "21/PageTopic\ncaptest::Keyless");
  ASSERT_EQ(page->Rows(), 2);
  EXPECT_EQ(page->Row(0)[1], GuidToStr(shown[0].guid).utf8_string());
  EXPECT_EQ(page->Row(1)[1], GuidToStr(shown[1].guid).utf8_string());
  EXPECT_EQ(page->Row(0)[0], "Writer");
  EXPECT_EQ(page->Row(1)[0], "Reader");
  EXPECT_EQ(page->NodeLabel(MakeGuid(1)), "DP[/demo/talker]");
  EXPECT_EQ(page->NodeLabel(MakeGuid(2)), "DP[" + GuidPrefixToStr(MakeGuid(2)) + "]");
  EXPECT_EQ(page->NodeLabel(shown[0].guid), wxString::Format("DW[%08X]", shown[0].guid.entityId));
  EXPECT_EQ(page->m_nodes.size(), 4u);
  for (const auto& e : hidden) EXPECT_EQ(page->NodeLabel(e.guid), "");
  // A named participant of another domain is remembered all the same: its
  // name shows when an endpoint of it would.
  EXPECT_EQ(page->NodeLabel(MakeGuid(3)), "");
}

TEST_F(TopicPageTest, NamesThatAreNotUtf8MatchNoNamedPage) {
  TestDomain domain(23);
  domain.AddParticipant(MakeGuid(1));
  domain.AddWriter({MakeGuid(1, UserWriterId(1)), "bad\xFF", kType, {}});
  guitest::Pump();
  PageFrame pf(23, wxString::FromUTF8("bad\xC3\xBF"), kType);
  EXPECT_EQ(pf.page->Rows(), 0);
}

TEST_F(TopicPageTest, NoticesAddRenameUpdateAndRemoveEndpoints) {
  TestDomain domain(24);
  TestDomain other(25);
  PageFrame pf(24, kTopic, kType);
  auto* page = pf.page;
  EXPECT_EQ(page->Rows(), 0);

  // Participants discovered while the page is open: a named one of the
  // page's domain is named on the page; another domain's is not looked at.
  domain.AddParticipant(MakeGuid(1), "name=talker;namespace=/demo;");
  domain.AddParticipant(MakeGuid(2));
  other.AddParticipant(MakeGuid(5), "name=x;namespace=/y;");
  const Endpoint w{MakeGuid(1, UserWriterId(1)), kTopic, kType, {}};
  const Endpoint r{MakeGuid(2, UserReaderId(2)), kTopic, kType, {}};
  domain.AddWriter(w);
  domain.AddReader(r);
  domain.AddWriter({MakeGuid(1, UserWriterId(3)), "Else", kType, {}});
  other.AddWriter({MakeGuid(5, UserWriterId(1)), kTopic, kType, {}});
  ASSERT_TRUE(guitest::DrainUntil(*page, [&] { return page->Rows() == 2; }));
  guitest::DrainAll(*page);
  EXPECT_EQ(page->Rows(), 2);
  EXPECT_EQ(page->Row(0)[1], GuidToStr(w.guid).utf8_string());
  EXPECT_EQ(page->Row(1)[1], GuidToStr(r.guid).utf8_string());
  EXPECT_EQ(page->NodeLabel(MakeGuid(1)), "DP[/demo/talker]");
  EXPECT_EQ(page->NodeLabel(MakeGuid(2)), "DP[" + GuidPrefixToStr(MakeGuid(2)) + "]");
  EXPECT_EQ(page->NodeLabel(MakeGuid(5)), "");
  EXPECT_EQ(page->NodeLabel(w.guid), wxString::Format("DW[%08X]", w.guid.entityId));
  EXPECT_EQ(page->NodeLabel(r.guid), wxString::Format("DR[%08X]", r.guid.entityId));

  // The writer's description: its row, in place, shows the meta string.
  domain.DescribeWriter(w, MetaString(), dds_DataWriterQos{});
  ASSERT_TRUE(guitest::DrainUntil(*page, [&] { return page->Row(0)[5] == MetaString(); }));
  EXPECT_EQ(page->Row(0)[1], GuidToStr(w.guid).utf8_string());
  EXPECT_EQ(page->Rows(), 2);

  domain.DisposeWriter(w);
  ASSERT_TRUE(guitest::DrainUntil(*page, [&] { return page->Rows() == 1; }));
  EXPECT_EQ(page->Row(0)[1], GuidToStr(r.guid).utf8_string());
  EXPECT_EQ(page->NodeLabel(w.guid), "");
  domain.DisposeReader(r);
  ASSERT_TRUE(guitest::DrainUntil(*page, [&] { return page->Rows() == 0; }));
  EXPECT_TRUE(page->m_nodes.empty());
  EXPECT_EQ(page->m_graphicalView->GetTopicLinkCount(page->m_topic), 0);
}

TEST_F(TopicPageTest, AnEndpointBackBeforeItsQueuedRemovalRunsStays) {
  TestDomain domain(26);
  MakeTopic(domain, false);
  PageFrame pf(26, kTopic, kType);
  auto* page = pf.page;
  ASSERT_EQ(page->Rows(), 2);

  // Both disposals are marked; both endpoints are announced again before
  // the drain applies them.
  // The GUI thread does not turn until every call has been handled.
  domain.SetOverlapped(true);
  domain.DisposeWriter(m_writer);
  domain.DisposeReader(m_reader);
  domain.AddWriter(m_writer);
  domain.AddReader(m_reader);
  domain.WaitForCalls(false);
  domain.SetOverlapped(false);
  guitest::DrainAll(*page);
  EXPECT_EQ(page->Rows(), 2);
  EXPECT_NE(page->NodeLabel(m_writer.guid), "");
  EXPECT_NE(page->NodeLabel(m_reader.guid), "");

  // A disposal that stands still removes them.
  domain.DisposeWriter(m_writer);
  ASSERT_TRUE(guitest::DrainUntil(*page, [&] { return page->Rows() == 1; }));
  EXPECT_EQ(page->NodeLabel(m_writer.guid), "");
}

// The page subscribes before it reads the registry: an endpoint discovered
// while the page is being made is placed, once, whether the registry read
// saw it or not. A worker thread announces readers for as long as the page
// takes to place the many writers the registry already holds.
TEST_F(TopicPageTest, EndpointsDiscoveredWhileThePageIsMadeArePlacedOnce) {
  TestDomain domain(37);
  ASSERT_TRUE(domain.Watched());
  domain.AddParticipant(MakeGuid(1));
  const uint32_t kKnown = 150;
  for (uint32_t i = 1; i <= kKnown; ++i) domain.AddWriter({MakeGuid(1, UserWriterId(i)), kTopic, kType, {}});
  guitest::Pump();

  // A loaded machine may not run the worker while a page is made: pages are
  // made (and the ones that missed closed again) until an announcement
  // falls within the making of one, for 30 seconds at most. Readers
  // announced for a page that missed are in the registry when the next one
  // reads it.
  std::atomic<uint32_t> announced{0};
  std::unique_ptr<PageFrame> pf;
  int attempts = 0;
  bool overlapped = false;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!overlapped && std::chrono::steady_clock::now() < giveUp) {
    ++attempts;
    pf.reset();
    std::atomic<bool> made{false};
    const uint32_t start = announced.load();
    std::thread announcer([&] {
      while (!made.load()) {
        domain.AddReader({MakeGuid(1, UserReaderId(1000 + announced.load())), kTopic, kType, {}});
        announced.fetch_add(1);
      }
    });
    while (announced.load() == start) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const uint32_t before = announced.load();
    pf = std::make_unique<PageFrame>(37, kTopic, kType);
    const uint32_t after = announced.load();
    made = true;
    announcer.join();
    overlapped = after > before;
  }
  ASSERT_TRUE(overlapped) << "no endpoint was announced while any of " << attempts << " pages was made";

  auto* page = pf->page;
  const int expected = static_cast<int>(kKnown + announced.load());
  // Thousands may have come while the page was made in an instrumented
  // build: what counts is that each is placed once, not how soon.
  EXPECT_TRUE(guitest::DrainUntil(*page, [&] { return page->Rows() == expected; }, 60000)) << page->Rows();
  guitest::DrainAll(*page);
  EXPECT_EQ(page->Rows(), expected);
  EXPECT_EQ(page->m_nodes.size(), 1u + static_cast<size_t>(expected));
  for (uint32_t n = 0; n < announced.load(); ++n) {
    EXPECT_NE(page->NodeLabel(MakeGuid(1, UserReaderId(1000 + n))), "") << n;
  }
}

// ---------------------------------------------------------------------------
// The capture

TEST_F(TopicPageTest, SubscribeWithoutEndpointsRefusesWithoutTheDialog) {
  TestDomain domain(27);
  PageFrame pf(27, kTopic, kType);
  DialogScript script;
  pf.page->Click(pf.page->m_btnSubscribe);
  ASSERT_EQ(script.seen.size(), 1u);
  EXPECT_EQ(script.seen[0].title, "VaduzEDI Monitor");
  EXPECT_EQ(script.seen[0].message, kNoTypeInformation);
  EXPECT_TRUE(pf.page->m_btnSubscribe->IsEnabled());
  EXPECT_FALSE(pf.page->m_btnUnsubscribe->IsEnabled());
  EXPECT_TRUE(wxGetApp().GetStorageIdList().empty());
}

struct RefusalCase {
  const char* name;
  bool describe;        // the writer's description (with a meta string) arrives
  const char* meta;     // the meta string it brings
  int answer;           // how the dialog ends
  const char* message;  // the message box that follows; null for none
};

class TopicPageRefusalTest : public TopicPageTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(TopicPageRefusalTest, PageStaysIdle) {
  const RefusalCase& c = GetParam();
  TestDomain domain(28);
  MakeTopic(domain, false);
  if (c.describe) {
    domain.DescribeWriter(m_writer, c.meta, dds_DataWriterQos{});
  }
  PageFrame pf(28, kTopic, kType);
  DialogScript script;
  script.answer = c.answer;
  pf.page->Click(pf.page->m_btnSubscribe);

  ASSERT_GE(script.seen.size(), 1u);
  EXPECT_EQ(script.seen[0].title, "Topic Subscription");
  // The dialog belongs to the main frame, not to the page.
  EXPECT_EQ(script.seen[0].parent, wxGetTopLevelParent(pf.page));
  if (c.message == nullptr) {
    EXPECT_EQ(script.seen.size(), 1u);
  } else {
    ASSERT_EQ(script.seen.size(), 2u);
    EXPECT_EQ(script.seen[1].title, "VaduzEDI Monitor");
    EXPECT_EQ(script.seen[1].message, c.message);
  }
  EXPECT_TRUE(pf.page->m_btnSubscribe->IsEnabled());
  EXPECT_FALSE(pf.page->m_btnUnsubscribe->IsEnabled());
  EXPECT_TRUE(wxGetApp().GetStorageIdList().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Capture, TopicPageRefusalTest,
    ::testing::Values(RefusalCase{"Cancelled", true, "", wxID_CANCEL, nullptr},
                      RefusalCase{"NoMetaString", false, "", wxID_OK, kNoTypeInformation},
                      RefusalCase{"MetaNotUtf8", true, "captest::Keyless;0;\xFF\xFE", wxID_OK, kStartFailed},
                      RefusalCase{"MetaNotUsable", true, "not a type description", wxID_OK, kStartFailed}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST_F(TopicPageTest, SubscribeStartsACaptureWithTheChosenKindsAndEveryStopReturnsToIdle) {
  TestDomain domain(29);
  MakeTopic(domain, true);
  PageFrame pf(29, kTopic, kType);
  auto* page = pf.page;
  DialogScript script;

  // "RELIABILE", "PERSISTENT", "EXCLUSIVE".
  const CaptureStorageId id = Subscribe(pf, script, 1, 3, 1);
  ASSERT_FALSE(id.IsNone());
  EXPECT_EQ(script.seen.size(), 1u);
  EXPECT_FALSE(page->m_btnSubscribe->IsEnabled());
  EXPECT_TRUE(page->m_btnUnsubscribe->IsEnabled());
  CaptureStorageDesc desc{};
  ASSERT_TRUE(wxGetApp().GetDataCaptureManager()->GetCaptureStorageDesc(id, &desc));
  EXPECT_EQ(desc.readerQos.reliability.kind, dds_RELIABLE_RELIABILITY_QOS);
  EXPECT_EQ(desc.readerQos.durability.kind, dds_PERSISTENT_DURABILITY_QOS);
  EXPECT_EQ(desc.readerQos.ownership.kind, dds_EXCLUSIVE_OWNERSHIP_QOS);
  EXPECT_EQ(desc.topicName, kTopic);
  EXPECT_EQ(desc.typeName, kType);
  EXPECT_EQ(desc.domainId, 29u);
  dds_DataReaderQos_finalize(&desc.readerQos);

  // A click that reaches "Subscribe" while capturing does nothing.
  page->Click(page->m_btnSubscribe);
  EXPECT_EQ(script.seen.size(), 1u);
  EXPECT_EQ(wxGetApp().GetStorageIdList().size(), 1u);

  // "Unsubscribe".
  page->Click(page->m_btnUnsubscribe);
  EXPECT_TRUE(page->m_btnSubscribe->IsEnabled());
  EXPECT_FALSE(page->m_btnUnsubscribe->IsEnabled());
  EXPECT_FALSE(Listed(id));

  // Stopped from elsewhere (the captured-data dialog): idle, no message.
  const CaptureStorageId second = Subscribe(pf, script);
  ASSERT_FALSE(second.IsNone());
  wxGetApp().StopCapture(second);
  EXPECT_TRUE(page->m_btnSubscribe->IsEnabled());
  EXPECT_FALSE(page->m_btnUnsubscribe->IsEnabled());

  // Stopped by the removal of its domain.
  const CaptureStorageId third = Subscribe(pf, script);
  ASSERT_FALSE(third.IsNone());
  wxGetApp().RemoveWatchedDomain(29);
  EXPECT_TRUE(page->m_btnSubscribe->IsEnabled());
  EXPECT_FALSE(page->m_btnUnsubscribe->IsEnabled());
  EXPECT_FALSE(Listed(third));
  EXPECT_EQ(script.Count("VaduzEDI Monitor"), 0);
}

TEST_F(TopicPageTest, MetaStringOfTheMostRecentLiveWriterIsUsed) {
  TestDomain domain(30);
  domain.AddParticipant(MakeGuid(1));
  const Endpoint reader{MakeGuid(1, UserReaderId(1)), kTopic, kType, {}};
  const Endpoint older{MakeGuid(1, UserWriterId(2)), kTopic, kType, {}};
  const Endpoint newer{MakeGuid(1, UserWriterId(3)), kTopic, kType, {}};
  domain.AddReader(reader);
  domain.AddWriter(older);
  domain.AddWriter(newer);
  const dds_DataWriterQos wq{};
  const dds_DataReaderQos rq{};
  // Only the newest writer's description is usable: whatever the order of
  // the page's set, the capture starts from it.
  domain.DescribeReader(reader, "reader's unusable description", rq);
  domain.DescribeWriter(older, "older writer's unusable description", wq);
  domain.DescribeWriter(newer, MetaString(), wq);

  PageFrame pf(30, kTopic, kType);
  DialogScript script;
  EXPECT_FALSE(Subscribe(pf, script).IsNone());
  EXPECT_EQ(script.Count("VaduzEDI Monitor"), 0);
  pf.page->Click(pf.page->m_btnUnsubscribe);

  // With the newest writer gone, the older one's description is tried.
  domain.DisposeWriter(newer);
  ASSERT_TRUE(guitest::DrainUntil(*pf.page, [&] { return pf.page->Rows() == 2; }));
  EXPECT_TRUE(Subscribe(pf, script).IsNone());
  ASSERT_EQ(script.seen.back().message, kStartFailed);
}

TEST_F(TopicPageTest, ShowsTheNewestSampleOncePerBatchOfNotices) {
  TestDomain domain(31);
  MakeTopic(domain, true);
  PageFrame pf(31, kTopic, kType);
  auto* page = pf.page;
  DialogScript script;
  LocalWriter writer(31);
  ASSERT_TRUE(writer.Ok());
  const CaptureStorageId id = Subscribe(pf, script, 1);
  ASSERT_FALSE(id.IsNone());
  ASSERT_TRUE(writer.WaitForReader());

  // Five samples stored while the event loop does not run.
  for (int i = 1; i <= 5; ++i) writer.Write(100 + i);
  ASSERT_TRUE(WaitStored(id, 5));
  const CapturedData newest = wxGetApp().GetDataCaptureManager()->GetLatestData(id);
  ASSERT_TRUE(PumpUntil([&] { return page->displays > 0; }));
  guitest::Pump();
  EXPECT_EQ(page->displays, 1);
  const std::string text = page->m_textSample->GetValue().utf8_string();
  EXPECT_NE(text.find("counter: 105"), std::string::npos) << text;
  EXPECT_EQ(text.find("counter: 104"), std::string::npos) << text;
  EXPECT_EQ(page->m_textWriterGuid->GetValue(), GuidToStr(newest.GetSenderGuid()));
  EXPECT_EQ(page->m_textWriterGuid->GetValue().length(), 35u);
  const wxString seq = wxString::Format("%lu", newest.GetSeq());
  EXPECT_EQ(page->m_textSequenceNumber->GetValue(), seq);

  // After "Unsubscribe" a late notice changes nothing; the fields keep the
  // last sample.
  page->Click(page->m_btnUnsubscribe);
  wxThreadEvent late(wxEVT_SUBSCRIBE_UPDATED);
  page->ProcessWindowEvent(late);
  guitest::Pump();
  EXPECT_EQ(page->displays, 1);
  EXPECT_NE(page->m_textSample->GetValue().utf8_string().find("counter: 105"), std::string::npos);
  EXPECT_EQ(page->m_textSequenceNumber->GetValue(), seq);
}

// However many samples arrive, the page gets one notice per display, and
// its text, changed in place, reads exactly as the newest sample decoded
// afresh: longer, shorter, and with lines added and removed.
TEST_F(TopicPageTest, EachDisplayTakesOneNoticeAndItsTextFollowsTheNewestSample) {
  TestDomain domain(38);
  MakeTopic(domain, true);
  PageFrame pf(38, kTopic, kType);
  auto* page = pf.page;
  int notices = 0;
  page->Bind(wxEVT_SUBSCRIBE_UPDATED, [&](wxThreadEvent& e) {
    ++notices;
    e.Skip();
  });
  DialogScript script;
  LocalWriter writer(38);
  ASSERT_TRUE(writer.Ok());
  const CaptureStorageId id = Subscribe(pf, script, 1);
  ASSERT_FALSE(id.IsNone());
  ASSERT_TRUE(writer.WaitForReader());

  struct Step {
    int32_t counter;
    uint32_t payloadLength;
  };
  const Step steps[] = {{7, 3}, {8, 3}, {10, 3}, {9, 3}, {123456, 40}, {-5, 1}, {-5, 0}, {11, 12}, {11, 12}};
  size_t stored = 0;
  for (const Step& step : steps) {
    const int displays = page->displays;
    writer.Write(step.counter, step.payloadLength);
    ASSERT_TRUE(WaitStored(id, ++stored));
    ASSERT_TRUE(PumpUntil([&] { return page->displays > displays; })) << step.counter;
    EXPECT_EQ(page->m_textSample->GetValue().utf8_string(), NewestSampleText(id)) << step.counter;
  }
  guitest::Pump();
  EXPECT_EQ(notices, page->displays);
  EXPECT_EQ(page->displays, static_cast<int>(std::size(steps)));

  // A burst stored while the loop does not turn: one notice, one display.
  // The store's handler is watched: the burst is handled once the call that
  // began with its last sample stored has returned.
  struct Handled {
    std::mutex mutex;
    std::condition_variable changed;
    size_t stored = 0;  // the most samples a returned call found stored when it began
  };
  const auto handled = std::make_shared<Handled>();
  DataCaptureManager* store = wxGetApp().GetDataCaptureManager();
  store->SetDataReceivedHandler([handled](CaptureStorageId captured) {
    const size_t storedNow = Stored(captured);
    wxGetApp().OnCapturedDataReceived(captured);
    std::lock_guard<std::mutex> lock(handled->mutex);
    handled->stored = std::max(handled->stored, storedNow);
    handled->changed.notify_all();
  });
  struct RestoreHandler {
    DataCaptureManager* store;
    ~RestoreHandler() {
      store->SetDataReceivedHandler([](CaptureStorageId captured) { wxGetApp().OnCapturedDataReceived(captured); });
    }
  } restore{store};
  const int noticesBefore = notices;
  const int displaysBefore = page->displays;
  for (int32_t i = 0; i < 50; ++i) writer.Write(1000 + i, static_cast<uint32_t>(i % 7));
  {
    std::unique_lock<std::mutex> lock(handled->mutex);
    ASSERT_TRUE(handled->changed.wait_for(lock, std::chrono::seconds(30), [&] { return handled->stored >= stored + 50; }));
  }
  ASSERT_TRUE(PumpUntil([&] { return page->displays > displaysBefore; }));
  // Whatever is queued runs, and a display the page's timer holds back runs
  // now: a second notice or display would show.
  guitest::Pump();
  while (page->m_sampleDisplayTimer.IsRunning()) {
    page->m_sampleDisplayTimer.Stop();
    wxTimerEvent tick(page->m_sampleDisplayTimer);
    page->ProcessWindowEvent(tick);
    guitest::Pump();
  }
  EXPECT_EQ(notices - noticesBefore, 1);
  EXPECT_EQ(page->displays - displaysBefore, 1);
  EXPECT_EQ(page->m_textSample->GetValue().utf8_string(), NewestSampleText(id));
  EXPECT_NE(page->m_textSample->GetValue().utf8_string().find("counter: 1049"), std::string::npos);
}

TEST_F(TopicPageTest, ClosingThePageLeavesItsCaptureRunningAndListed) {
  TestDomain domain(32);
  MakeTopic(domain, true);
  PageFrame pf(32, kTopic, kType);
  DialogScript script;
  LocalWriter writer(32);
  ASSERT_TRUE(writer.Ok());
  const CaptureStorageId id = Subscribe(pf, script);
  ASSERT_FALSE(id.IsNone());
  ASSERT_TRUE(writer.WaitForReader());
  writer.Write(1);
  ASSERT_TRUE(WaitStored(id, 1));

  // Notices queued for the page are dropped with it.
  writer.Write(2);
  ASSERT_TRUE(WaitStored(id, 2));
  pf.ClosePage();
  guitest::Pump();
  EXPECT_TRUE(Listed(id));
  writer.Write(3);
  EXPECT_TRUE(WaitStored(id, 3));
  guitest::Pump();

  // A page opened again for the topic starts idle.
  PageFrame again(32, kTopic, kType);
  EXPECT_TRUE(again.page->m_btnSubscribe->IsEnabled());
  EXPECT_FALSE(again.page->m_btnUnsubscribe->IsEnabled());
  EXPECT_TRUE(again.page->m_textSample->IsEmpty());

  // Stopped from elsewhere, the capture goes without a window to tell.
  wxGetApp().StopCapture(id);
  EXPECT_FALSE(Listed(id));
  EXPECT_TRUE(again.page->m_btnSubscribe->IsEnabled());
}

TEST_F(TopicPageTest, PageClosedWhileItsDialogIsOpenStartsNothing) {
  TestDomain domain(33);
  MakeTopic(domain, true);
  PageFrame pf(33, kTopic, kType);
  topictest::PageProbe* clicked = pf.page;
  pf.page = nullptr;  // it goes while its dialog is open
  DialogScript script;
  // While the dialog runs, queued work destroys the page (from idle time,
  // which the dialog's own loop runs). A page the main frame closes stays
  // until its drain destroys it: the frame's page lifetime tests cover that.
  script.whileOpen = [clicked] {
    wxTheApp->ScheduleForDestruction(clicked);
    wxTheApp->ProcessIdle();
  };
  wxWeakRef<wxWindow> page(clicked);
  clicked->Click(clicked->m_btnSubscribe);
  EXPECT_FALSE(page);
  EXPECT_EQ(script.seen.size(), 1u);
  EXPECT_TRUE(wxGetApp().GetStorageIdList().empty());
  guitest::Pump();
}

// ---------------------------------------------------------------------------
// Closing by the main frame

class FrameWithPages : public MonitorFrame {
public:
  using MonitorFrame::MonitorFrame;
  using MonitorFrameBase::m_entityNotebook;

  topictest::PageProbe* AddTopicPage(int domainId, const wxString& topic, const wxString& type) {
    auto* page = new topictest::PageProbe(m_entityNotebook, wxID_ANY, domainId, topic, type);
    m_entityNotebook->AddPage(page, topic, false);
    return page;
  }
  void Rebuild() {
    Monitor& monitor = wxGetApp().GetMonitor();
    SetEntityList(monitor.GetWatchedDomainIdList(), monitor.GetEntityList());
  }
  bool Holds(wxWindow* page) const { return m_entityNotebook->GetPageIndex(page) != wxNOT_FOUND; }
};

TEST_F(TopicPageTest, RebuildClosesTopicPagesWhoseTopicOrDomainHasGone) {
  TestDomain domain(34);
  TestDomain other(35);
  MakeTopic(domain, false);
  other.AddParticipant(MakeGuid(7));
  other.AddWriter({MakeGuid(7, UserWriterId(1)), kTopic, kType, {}});
  guitest::Pump();

  auto* frame = new FrameWithPages(nullptr, wxID_ANY, "VaduzEDI Monitor");
  frame->Show();
  wxWeakRef<wxWindow> live(frame->AddTopicPage(34, kTopic, kType));
  wxWeakRef<wxWindow> otherType(frame->AddTopicPage(34, kTopic, "other::Type"));
  wxWeakRef<wxWindow> otherDomain(frame->AddTopicPage(35, kTopic, kType));
  wxWeakRef<wxWindow> unknownDomain(frame->AddTopicPage(36, kTopic, kType));

  frame->Rebuild();
  EXPECT_TRUE(frame->Holds(live));
  EXPECT_TRUE(frame->Holds(otherDomain));
  EXPECT_FALSE(frame->Holds(otherType));
  EXPECT_FALSE(frame->Holds(unknownDomain));
  // Closed pages leave the notebook at once and are destroyed when idle.
  EXPECT_TRUE(PumpUntil([&] { return !otherType && !unknownDomain; }));

  // The last live endpoints of the topic go: its page closes.
  domain.DisposeWriter(m_writer);
  domain.DisposeReader(m_reader);
  frame->Rebuild();
  EXPECT_FALSE(frame->Holds(live));
  EXPECT_TRUE(frame->Holds(otherDomain));

  // Its domain stops being watched: the other page closes.
  wxGetApp().RemoveWatchedDomain(35);
  frame->Rebuild();
  EXPECT_FALSE(frame->Holds(otherDomain));
  EXPECT_TRUE(PumpUntil([&] { return !live && !otherDomain; }));
  frame->Destroy();
  guitest::Pump();
}

}  // namespace

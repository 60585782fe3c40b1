// The QoS and status grids of the selected entity, filled from records that
// the Monitor built from discovery, monitoring descriptions and statistics.
#include "AppTestHarness.h"
#include "GuidText.h"
#include "MonitorFrame.h"
#include "MainFrameReader.h"
#include "ParticipantInfo.h"
#include "VaduzEdiMonitorApp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace relaytest;
using guitest::Endpoint;
using guitest::MakeGuid;
using guitest::TestDomain;

namespace {

// Each test gets a fresh TestDomain on domain 21 with one participant. TearDown resets the domain
// before the next test builds its own.
class EntityGridTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The harness runs the tests inside the application's main loop. Without it the pumps below
    // would have nothing to run, so SetUp stops the test.
    ASSERT_TRUE(guitest::InMainLoop());
    m_domain = std::make_unique<TestDomain>(21);
    // A domain the application does not watch would never reach the grids. Stopping here avoids
    // later failures that merely report missing rows.
    ASSERT_TRUE(m_domain->Watched());
    m_domain->AddParticipant(m_participant, "name=grid;namespace=/t;");
  }
  void TearDown() override { m_domain.reset(); }

  // Pumping once after ShowEntity lets the grids fill before the caller reads any row.
  void Select(Guid const& guid) {
    guitest::App().ShowEntity(guid);
    guitest::Pump();
  }

  std::unique_ptr<TestDomain> m_domain;
  // MakeGuid with the domain alone gives the participant's guid. The endpoints use MakeGuid(21,
  // id) with the same domain.
  const Guid m_participant = MakeGuid(21);
};

// Visibility of the thirteen categories and the packet "recv" rows for the
// kind of entity shown last.
struct StatusVisibility {
  // A name without a slash is a category label. With a slash, the part before it is the category
  // and the rest is a row label inside it.
  const char* row;  // category, or "category/row"
  bool participant, writer, reader;
};

// true means the row must be shown for that kind. The packet categories show for all three kinds,
// but their recv rows show only for a participant. Labels, including "Mulicast", must match the
// grid exactly, since lookup is by label.
const StatusVisibility kStatusVisibility[] = {
    {"Sample sending", true, true, false},
    {"Sample Reception", true, false, true},
    {"Process", true, false, false},
    {"LivelinessLostStatus", false, true, false},
    {"LivelinessChangedStatus", false, false, true},
    {"OfferedDeadlineMissedStatus", false, true, false},
    {"RequestedDeadlineMissedStatus", false, false, true},
    {"OfferedIncompatibleQosStatus", false, true, false},
    {"RequestedIncompatibleQosStatus", false, false, true},
    {"PublicationMatchedStatus", false, true, false},
    {"SubscriptionMatchedStatus", false, false, true},
    {"SampleRejectedStatus", false, false, true},
    {"SampleLostStatus", false, false, true},
    {"Unicast Packet", true, true, true},
    {"Mulicast Packet", true, true, true},
    {"Shared Memory Packet", true, true, true},
    {"Unicast Packet/sent packet count", true, true, true},
    {"Unicast Packet/sent packet bytes", true, true, true},
    {"Unicast Packet/recv packet count", true, false, false},
    {"Unicast Packet/recv packet bytes", true, false, false},
    {"Mulicast Packet/recv packet count", true, false, false},
    {"Mulicast Packet/recv packet bytes", true, false, false},
    {"Shared Memory Packet/recv packet count", true, false, false},
    {"Shared Memory Packet/recv packet bytes", true, false, false},
};

enum Kind { kParticipant, kWriter, kReader };

// An entry is split at its first '/': "Unicast Packet/recv packet count" becomes category "Unicast
// Packet" and row "recv packet count". A missing row ends this helper through ASSERT_NE. Shown
// also checks the parents, so a visible row under a hidden category counts as hidden.
void ExpectStatusVisibility(Kind kind) {
  for (const auto& v : kStatusVisibility) {
    const std::string path = v.row;
    const size_t slash = path.find('/');
    wxPGProperty* p = slash == std::string::npos
                          ? StatusCategory(path.c_str())
                          : StatusRowProperty(path.substr(0, slash).c_str(), path.substr(slash + 1).c_str());
    ASSERT_NE(p, nullptr) << path;
    // The nested conditional picks the table column matching the kind shown last.
    const bool expected = kind == kParticipant ? v.participant : kind == kWriter ? v.writer : v.reader;
    EXPECT_EQ(Shown(p), expected) << path << " for kind " << kind;
  }
}

// The whole writer QoS is zero-filled and then given three distinctive values. The grid can then
// be checked for "7" and "12".
dds_DataWriterQos FullWriterQos() {
  dds_DataWriterQos qos;
  std::memset(&qos, 0, sizeof qos);
  qos.transport_priority.value = 7;
  qos.ownership_strength.value = 12;
  qos.history.depth = 5;
  return qos;
}

}  // namespace

// A writer known only from discovery shows its names and partitions, with full qos false and the
// QoS-only rows hidden. Once a description and a statistics notice arrive, those rows appear with
// the described values.
TEST_F(EntityGridTest, WriterKnownFromDiscoveryAloneThenWithFullQos) {
  const Endpoint w{MakeGuid(21, guitest::UserWriterId(1)), "Square", "ShapeType", {"A", "B\xC3\xA9"}};
  m_domain->AddWriter(w);
  Select(w.guid);
  EXPECT_EQ(CurrentQosPage(), kWriterPage);
  EXPECT_EQ(QosRow(kWriterPage, "guid"), GuidToStr(w.guid));
  EXPECT_EQ(QosRow(kWriterPage, "topic name"), "Square");
  // Discovery alone leaves the actual topic name empty. It reads "Square" only after the
  // description.
  EXPECT_EQ(QosRow(kWriterPage, "actual topic name"), "");
  EXPECT_EQ(QosRow(kWriterPage, "type name"), "ShapeType");
  EXPECT_EQ(QosPageOf(kWriterPage)->GetPropertyByName("full qos")->GetValue().GetBool(), false);
  EXPECT_EQ(QosPageOf(kWriterPage)->GetPropertyByName("disposed")->GetValue().GetBool(), false);
  const wxArrayString partitions = QosPageOf(kWriterPage)->GetPropertyByName("partition")->GetValue().GetArrayString();
  ASSERT_EQ(partitions.size(), 2u);
  EXPECT_EQ(partitions[0], "A");
  EXPECT_EQ(partitions[1], wxString::FromUTF8("B\xC3\xA9"));
  for (const char* row : {"history", "resource_limits", "transport_priority"}) {
    EXPECT_FALSE(QosRowShown(kWriterPage, row)) << row;
  }
  ExpectStatusVisibility(kWriter);

  // The monitoring description brings the full QoS; it shows at the next
  // statistics notice.
  m_domain->DescribeWriter(w, "meta", FullWriterQos());
  // The statistics notice is handled through the event loop. PumpUntil waits for full qos to turn
  // true before any row is read.
  m_domain->WriterStatistics(w.guid, {});
  ASSERT_TRUE(guitest::PumpUntil(
      [] { return QosPageOf(kWriterPage)->GetPropertyByName("full qos")->GetValue().GetBool(); }));
  for (const char* row : {"history", "resource_limits", "transport_priority"}) {
    EXPECT_TRUE(QosRowShown(kWriterPage, row)) << row;
  }
  EXPECT_EQ(QosRow(kWriterPage, "transport_priority"), "7");
  EXPECT_EQ(QosRow(kWriterPage, "ownership_strength"), "12");
  EXPECT_EQ(QosRow(kWriterPage, "actual topic name"), "Square");
}

TEST_F(EntityGridTest, ReaderNeverShowsTransportPriority) {
  const Endpoint r{MakeGuid(21, guitest::UserReaderId(1)), "Square", "ShapeType", {}};
  m_domain->AddReader(r);
  // The participant is selected first, so the reader checks below prove that visibility changes
  // when switching kinds, not just that it is right from the start.
  Select(m_participant);
  ExpectStatusVisibility(kParticipant);
  Select(r.guid);
  EXPECT_EQ(CurrentQosPage(), kReaderPage);
  EXPECT_FALSE(QosRowShown(kReaderPage, "transport_priority"));
  EXPECT_FALSE(QosRowShown(kReaderPage, "history"));
  EXPECT_TRUE(QosPageOf(kReaderPage)->GetPropertyByName("partition")->GetValue().GetArrayString().empty());
  ExpectStatusVisibility(kReader);

  // A zeroed QoS is enough here: only the arrival of a description matters, not its values.
  dds_DataReaderQos qos;
  std::memset(&qos, 0, sizeof qos);
  m_domain->DescribeReader(r, "meta", qos);
  m_domain->ReaderStatistics(r.guid, {});
  ASSERT_TRUE(guitest::PumpUntil(
      [] { return QosPageOf(kReaderPage)->GetPropertyByName("full qos")->GetValue().GetBool(); }));
  EXPECT_TRUE(QosRowShown(kReaderPage, "history"));
  EXPECT_TRUE(QosRowShown(kReaderPage, "resource_limits"));
  EXPECT_FALSE(QosRowShown(kReaderPage, "transport_priority"));
}

// The statistics arrive before selection, so the rows come from the record the Monitor stored,
// filled at the moment of selection.
TEST_F(EntityGridTest, ParticipantRows) {
  m_domain->DescribeParticipant(m_participant, 4242, "name=grid;namespace=/t;");
  DDSMonitoring_SimpleDomainParticipantEntityStatistics s{};
  s.user_cpu_time.nanosec = 1500;
  s.user_cpu_time_change.nanosec = 20;
  s.kernel_cpu_time.sec = 2;
  s.kernel_cpu_time_change.nanosec = 1;
  s.physical_memory_bytes = 4096;
  s.total_memory_bytes = 8192;
  // Sample counters are {count, count change, bytes, bytes change}. Only the count and the bytes
  // show in the rows checked below: "10" and "1100".
  s.sent_samples = {10, 2, 1000, 200};
  s.recv_samples = {11, 3, 1100, 300};
  s.sent_unicast = {120, 3, 9000, 50};
  s.recv_multicast = {7, 0, 70, 0};
  // The count is the largest 64-bit unsigned value. It must print as all its digits, not wrap to a
  // negative number.
  s.recv_shmem = {18446744073709551615ull, 1, 0, 0};
  m_domain->ParticipantStatistics(m_participant, s);
  Select(m_participant);

  EXPECT_EQ(CurrentQosPage(), kParticipantPage);
  EXPECT_EQ(QosRow(kParticipantPage, "guid"), GuidToStr(m_participant));
  EXPECT_EQ(QosRow(kParticipantPage, "domain id"), "21");
  EXPECT_EQ(QosRow(kParticipantPage, "process id"), "4242");
  ExpectStatusVisibility(kParticipant);

  // CPU times show in nanoseconds with the change as "( + n)": kernel 2 sec becomes "2000000000
  // nsec ( + 1)". Packet rows use "value( + change )", with no space before the parenthesis.
  const struct {
    const char* category;
    const char* row;
    const char* text;
  } rows[] = {
      {"Process", "user cpu time", "1500 nsec ( + 20)"},
      {"Process", "kernel cpu time", "2000000000 nsec ( + 1)"},
      {"Process", "physical memory bytes", "4096 bytes"},
      {"Process", "total memory bytes", "8192 bytes"},
      {"Sample sending", "sent sample count", "10"},
      {"Sample Reception", "recv sample bytes", "1100"},
      {"Unicast Packet", "sent packet count", "120( + 3 )"},
      {"Unicast Packet", "sent packet bytes", "9000( + 50 )"},
      {"Mulicast Packet", "recv packet count", "7( + 0 )"},
      {"Shared Memory Packet", "recv packet count", "18446744073709551615( + 1 )"},
  };
  for (const auto& r : rows) EXPECT_EQ(StatusRow(r.category, r.row), r.text) << r.category << "/" << r.row;
}

TEST_F(EntityGridTest, ParticipantWhoseDomainIsNotKnownShowsMinusOne) {
  // Discovery always gives the domain; a record made before it is learnt
  // has none.
  auto record = std::make_shared<ParticipantInfo>();
  // A record built directly and selected through the frame bypasses the domain, so only the guid
  // is set and the domain id shows as -1.
  record->m_guid = MakeGuid(99);
  guitest::Frame()->SelectEntity(record);
  EXPECT_EQ(QosRow(kParticipantPage, "domain id"), "-1");
}

// Each pass sends a notice with a new incompatible-QoS total count n. Waiting for "n ( + 1 )"
// ensures the last policy id is read from that pass's notice and not from the previous one.
TEST_F(EntityGridTest, StatusTextsOfAWriter) {
  const Endpoint w{MakeGuid(21, guitest::UserWriterId(2)), "Texts", "T", {}};
  m_domain->AddWriter(w);
  Select(w.guid);
  struct Case {
    int32_t policyId;
    const char* policyText;
  };
  // Known ids show by name: 11 is Reliability, 25 is DataTags, 0 is Invalid. Ids 26 and -3 have no
  // name and show as plain numbers.
  const Case cases[] = {{11, "Reliability"}, {25, "DataTags"}, {0, "Invalid"}, {26, "26"}, {-3, "-3"}};
  int32_t n = 0;
  for (const auto& c : cases) {
    DDSMonitoring_SimpleDataWriterEntityStatistics s{};
    s.liveliness_lost = {3, 1};
    // Counts are printed signed, so -2 shows as "-2 ( + 0 )".
    s.offered_deadline_missed = {-2, 0};
    s.offered_incompatible_qos.total_count = ++n;
    s.offered_incompatible_qos.total_count_change = 1;
    s.offered_incompatible_qos.last = c.policyId;
    // Fields in order are total count 4, its change 1, current count 2 and its change -1. The last
    // shows as "( + -1 )".
    s.publication_matched = {4, 1, 2, -1};
    s.sent_samples = {5, 1, 50, 10};
    s.sent_shmem = {6, 2, 600, 20};
    m_domain->WriterStatistics(w.guid, s);
    const wxString count = wxString::Format("%d ( + 1 )", n);
    // ASSERT ends the test if a notice never shows, since the checks after it would read stale
    // rows.
    ASSERT_TRUE(guitest::PumpUntil([&] { return StatusRow("OfferedIncompatibleQosStatus", "count") == count; }));
    EXPECT_EQ(StatusRow("OfferedIncompatibleQosStatus", "last policy id"), c.policyText) << c.policyId;
  }
  EXPECT_EQ(StatusRow("LivelinessLostStatus", "count"), "3 ( + 1 )");
  EXPECT_EQ(StatusRow("OfferedDeadlineMissedStatus", "count"), "-2 ( + 0 )");
  EXPECT_EQ(StatusRow("PublicationMatchedStatus", "total count"), "4 ( + 1 )");
  EXPECT_EQ(StatusRow("PublicationMatchedStatus", "current count"), "2 ( + -1 )");
  EXPECT_EQ(StatusRow("Sample sending", "sent sample count"), "5");
  EXPECT_EQ(StatusRow("Sample sending", "sent sample bytes change"), "10");
  EXPECT_EQ(StatusRow("Shared Memory Packet", "sent packet count"), "6( + 2 )");
  EXPECT_EQ(StatusRow("Shared Memory Packet", "sent packet bytes"), "600( + 20 )");
}

TEST_F(EntityGridTest, StatusTextsOfAReader) {
  const Endpoint r{MakeGuid(21, guitest::UserReaderId(2)), "Texts", "T", {}};
  m_domain->AddReader(r);
  Select(r.guid);
  struct Case {
    int32_t reason;
    const char* text;
  };
  // Reasons 0, 1 and 3 show by name, while 4 and -1 show as numbers. The count's change stays 0
  // because total_count_change is never set.
  const Case cases[] = {{0, "NOT_REJECTED"},
                        {1, "REJECTED_BY_INSTANCES_LIMIT"},
                        {3, "REJECTED_BY_SAMPLES_PER_INSTANCE_LIMIT"},
                        {4, "4"},
                        {-1, "-1"}};
  int32_t n = 0;
  for (const auto& c : cases) {
    DDSMonitoring_SimpleDataReaderEntityStatistics s{};
    s.sample_lost.total_count = ++n;
    s.sample_lost.last = c.reason;
    s.sample_rejected.total_count = 9;
    s.sample_rejected.last = 2;
    s.liveliness_changed = {1, 1, 0, 0};
    s.requested_deadline_missed = {8, 8};
    // Policy id 13 must show as "History". This checks the reader's incompatible-QoS row uses the
    // same id names as the writer's.
    s.requested_incompatible_qos.last = 13;
    s.subscription_matched = {3, 0, 1, 0};
    s.recv_samples = {40, 4, 400, 40};
    s.sent_unicast = {2, 1, 20, 10};
    m_domain->ReaderStatistics(r.guid, s);
    const wxString count = wxString::Format("%d ( + 0 )", n);
    ASSERT_TRUE(guitest::PumpUntil([&] { return StatusRow("SampleLostStatus", "count") == count; }));
    EXPECT_EQ(StatusRow("SampleLostStatus", "last reason"), c.text) << c.reason;
  }
  EXPECT_EQ(StatusRow("SampleRejectedStatus", "last reason"), "REJECTED_BY_SAMPLES_LIMIT");
  EXPECT_EQ(StatusRow("LivelinessChangedStatus", "alive count"), "1 ( + 1 )");
  EXPECT_EQ(StatusRow("RequestedDeadlineMissedStatus", "count"), "8 ( + 8 )");
  EXPECT_EQ(StatusRow("RequestedIncompatibleQosStatus", "last policy id"), "History");
  EXPECT_EQ(StatusRow("SubscriptionMatchedStatus", "current count"), "1 ( + 0 )");
  EXPECT_EQ(StatusRow("Sample Reception", "recv sample count change"), "4");
  EXPECT_EQ(StatusRow("Unicast Packet", "sent packet bytes"), "20( + 10 )");
}

// Counts the paint events of a window and all its descendants.
class PaintCounter : public wxEvtHandler {
public:
  // Binds OnPaint on the frame and every non-top-level descendant. The destructor unbinds from the
  // same list, so every collected window must still exist when the counter is destroyed.
  explicit PaintCounter(wxWindow* top) { Collect(top); for (wxWindow* w : m_windows) w->Bind(wxEVT_PAINT, &PaintCounter::OnPaint, this); }
  ~PaintCounter() override {
    for (wxWindow* w : m_windows) w->Unbind(wxEVT_PAINT, &PaintCounter::OnPaint, this);
  }
  int paints = 0;

private:
  // Recursion stops at top-level children, such as dialogs, whose paints belong to other windows.
  void Collect(wxWindow* window) {
    m_windows.push_back(window);
    for (wxWindow* child : window->GetChildren()) {
      if (!child->IsTopLevel()) Collect(child);
    }
  }
  // Skip lets each window's own paint handler still run, so counting changes nothing that is
  // drawn.
  void OnPaint(wxPaintEvent& event) {
    ++paints;
    event.Skip();
  }
  std::vector<wxWindow*> m_windows;
};

// Filling the grids of the shown entity leaves painting to the event loop:
// a row set does not paint the window there and then, with everything else
// in it that waits to be painted (a full tree, a domain graph).
TEST_F(EntityGridTest, FillingTheGridsPaintsNothingAtOnce) {
  // One pump handles the writer's discovery before any paint is counted.
  const Endpoint w{MakeGuid(21, guitest::UserWriterId(2)), "Painted", "demo::T", {}};
  m_domain->AddWriter(w);
  guitest::Pump();
  MonitorFrame* frame = guitest::Frame();
  ASSERT_NE(frame, nullptr);
  // A frame not shown on screen gets no paint events, and the final PumpUntil could never succeed.
  ASSERT_TRUE(frame->IsShownOnScreen());
  PaintCounter counter(frame);
  // Writer, participant, writer: the grids switch between pages in both directions.
  for (const Guid& shown : {w.guid, m_participant, w.guid}) {
    // Refresh marks the frame as needing a paint, and the count is reset after it. Any paint
    // ShowEntity delivered synchronously would then be counted.
    frame->Refresh();
    counter.paints = 0;
    guitest::App().ShowEntity(shown);
    EXPECT_EQ(counter.paints, 0) << GuidToStr(shown);
    // The counter does see the paint the loop makes.
    EXPECT_TRUE(guitest::PumpUntil([&] { return counter.paints > 0; })) << GuidToStr(shown);
  }
  EXPECT_EQ(QosRow(kWriterPage, "topic name"), "Painted");
}

// A statistics update of the shown entity leaves the QoS row the operator
// selected, and its editor, as they are.
TEST_F(EntityGridTest, AStatisticsUpdateKeepsTheSelectedQosRowAndItsEditor) {
  const Endpoint w{MakeGuid(21, guitest::UserWriterId(3)), "Kept", "demo::T", {}};
  m_domain->AddWriter(w);
  Select(w.guid);
  // The three-page manager holds the QoS grid. Selecting with focus opens the row's editor, and
  // the pump lets the editor control appear.
  wxPropertyGrid* qos = Grid(3)->GetGrid();
  wxPGProperty* row = QosPageOf(kWriterPage)->GetPropertyByName("topic name");
  ASSERT_TRUE(qos->SelectProperty(row, true));
  guitest::Pump();
  wxWindow* editor = qos->GetEditorControl();
  ASSERT_NE(editor, nullptr);

  DDSMonitoring_SimpleDataWriterEntityStatistics s{};
  s.liveliness_lost.count = 4;
  m_domain->WriterStatistics(w.guid, s);
  // After the row shows the notice, another pump lets any deferred refill run. Selection and the
  // editor pointer are compared only then, so a recreated editor would fail.
  ASSERT_TRUE(guitest::PumpUntil([] { return StatusRow("LivelinessLostStatus", "count") == "4 ( + 0 )"; }));
  guitest::Pump();
  EXPECT_EQ(qos->GetSelection(), row);
  EXPECT_EQ(qos->GetEditorControl(), editor);
}

// A statistics update of the shown entity leaves the status row the
// operator selected selected, in a category the kind always shows and in
// one whose other rows the kind hides.
TEST_F(EntityGridTest, AStatisticsUpdateKeepsTheSelectedStatusRow) {
  const Endpoint w{MakeGuid(21, guitest::UserWriterId(4)), "Watched", "demo::T", {}};
  m_domain->AddWriter(w);
  Select(w.guid);
  wxPropertyGrid* status = Grid(1)->GetGrid();
  // A writer always shows every row of LivelinessLostStatus. Unicast Packet is shown, but its recv
  // rows are hidden for a writer.
  const std::pair<const char*, const char*> rows[] = {{"LivelinessLostStatus", "count"},
                                                      {"Unicast Packet", "sent packet count"}};
  uint64_t count = 0;
  for (const auto& [category, name] : rows) {
    wxPGProperty* row = StatusRowProperty(category, name);
    ASSERT_NE(row, nullptr) << category;
    ASSERT_TRUE(status->SelectProperty(row, true));
    guitest::Pump();

    DDSMonitoring_SimpleDataWriterEntityStatistics s{};
    s.liveliness_lost.count = ++count;
    m_domain->WriterStatistics(w.guid, s);
    // The liveliness count is unsigned 64-bit, so it is formatted with %llu after a cast.
    const wxString expected = wxString::Format("%llu ( + 0 )", static_cast<unsigned long long>(count));
    ASSERT_TRUE(guitest::PumpUntil([&] { return StatusRow("LivelinessLostStatus", "count") == expected; }));
    guitest::Pump();
    EXPECT_EQ(status->GetSelection(), row) << category;
  }
}

// Discovery of a known endpoint changes its record without a notice of its
// own. The change shows in the endpoint's QoS rows (no full QoS is known:
// the rows come from discovery) at its next statistics notice, or, for an
// application that sends no statistics at all, once the drain has looked
// for quiet changes; the QoS row the operator selected stays selected. A
// notice or a look after which nothing changed, even when discovery handed
// the same data again, leaves the rows as they are.
TEST_F(EntityGridTest, TheQosRowsShowWhatDiscoveryChangedQuietly) {
  struct Case {
    Endpoint before, after;
    QosPage page;
    const char* row;
    const char* shownAfter;
    bool statistics;  // false: the endpoint never sends any
  };
  const Guid writer = MakeGuid(21, guitest::UserWriterId(5));
  const Guid reader = MakeGuid(21, guitest::UserReaderId(5));
  const Guid silentWriter = MakeGuid(21, guitest::UserWriterId(6));
  // Three cases: a writer's partition A to B with statistics, a reader's reliability from best
  // effort to reliable, and a writer that sends no statistics and relies on the drain.
  const Case cases[] = {
      {{writer, "Moved", "demo::T", {"A"}}, {writer, "Moved", "demo::T", {"B"}}, kWriterPage, "partition", "B", true},
      {{reader, "Moved", "demo::T", {}, dds_BEST_EFFORT_RELIABILITY_QOS},
       {reader, "Moved", "demo::T", {}, dds_RELIABLE_RELIABILITY_QOS},
       kReaderPage,
       "reliability.kind",
       "RELIABLE",
       true},
      {{silentWriter, "Moved", "demo::T", {"A"}},
       {silentWriter, "Moved", "demo::T", {"B"}},
       kWriterPage,
       "partition",
       "B",
       false},
  };
  // notices grows across all cases, so each notice's count differs from the one before and
  // PumpUntil can tell when the new one has arrived.
  int32_t notices = 0;
  // A statistics notice of the endpoint; returns once its status rows show it.
  auto notice = [&](Endpoint const& e) {
    const wxString count = wxString::Format("%d ( + 0 )", ++notices);
    // Only the writer guid gets writer statistics. The silent writer never calls notice, so every
    // other guid here is the reader.
    if (e.guid == writer) {
      DDSMonitoring_SimpleDataWriterEntityStatistics s{};
      s.liveliness_lost.count = notices;
      m_domain->WriterStatistics(e.guid, s);
      return guitest::PumpUntil([&] { return StatusRow("LivelinessLostStatus", "count") == count; });
    }
    DDSMonitoring_SimpleDataReaderEntityStatistics s{};
    s.sample_lost.total_count = notices;
    m_domain->ReaderStatistics(e.guid, s);
    return guitest::PumpUntil([&] { return StatusRow("SampleLostStatus", "count") == count; });
  };
  auto add = [&](Case const& c, Endpoint const& e) {
    if (c.page == kWriterPage) {
      m_domain->AddWriter(e);
    } else {
      m_domain->AddReader(e);
    }
  };

  wxPropertyGrid* grid = Grid(3)->GetGrid();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    add(c, c.before);
    Select(c.before.guid);
    // Draining first settles the state from before the change, so a leftover look for quiet
    // changes cannot pass for the one under test.
    guitest::DrainFrameUntilIdle();
    // The row must not yet show the expected text. Otherwise the check after the change would
    // prove nothing.
    ASSERT_NE(QosRow(c.page, c.row).ToStdString(), c.shownAfter);
    // "type name" is not touched by any of the changes, so it stays in place through a refill of
    // the rows.
    wxPGProperty* selectedRow = QosPageOf(c.page)->GetPropertyByName("type name");
    ASSERT_TRUE(grid->SelectProperty(selectedRow, true));
    guitest::Pump();

    // The endpoint's next statistics notice, or, without statistics, the
    // drain with its look for quiet changes.
    add(c, c.after);
    if (c.statistics) {
      ASSERT_TRUE(notice(c.after));
    } else {
      guitest::DrainFrameUntilIdle();
    }
    EXPECT_EQ(QosRow(c.page, c.row).ToStdString(), c.shownAfter);
    EXPECT_EQ(grid->GetSelection(), selectedRow);

    // Only the grid text changes here, not the record. Any refill after the repeated, unchanged
    // discovery would bring back "Moved".
    QosPageOf(c.page)->SetPropertyValue("topic name", "not refilled");
    add(c, c.after);
    if (c.statistics) {
      ASSERT_TRUE(notice(c.after));
    }
    // Both kinds of endpoint drain here, so the look for quiet changes also gets its chance to
    // refill wrongly.
    guitest::DrainFrameUntilIdle();
    EXPECT_EQ(QosRow(c.page, "topic name").ToStdString(), "not refilled");
    EXPECT_EQ(QosRow(c.page, c.row).ToStdString(), c.shownAfter);
    // Clearing the selection gives the next case a grid with nothing selected.
    grid->ClearSelection();
  }
}

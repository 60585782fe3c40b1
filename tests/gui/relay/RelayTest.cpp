// The application's relay of engine notices to the GUI thread, ShowEntity,
// and the watched-domain operations, inside the running main loop.
#include "AppTestHarness.h"
#include "MainFrameReader.h"
#include "GuidText.h"
#include "Monitor.h"
#include "VaduzEdiMonitorApp.h"

#include <gtest/gtest.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

#include <algorithm>

using namespace relaytest;
using guitest::Endpoint;
using guitest::MakeGuid;
using guitest::TestDomain;

namespace {

// SetUp asserts that the main loop is running, so a test body never runs outside it, where the
// relay drops notices.
class RelayTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(guitest::InMainLoop()); }
};

// The result is compared as a whole vector, so both the order and any repeated id count.
std::vector<int> Watched() { return guitest::App().GetMonitor().GetWatchedDomainIdList(); }

}  // namespace

TEST_F(RelayTest, ABurstOfDiscoveriesIsDrainedInBatchesThatShowEverything) {
  TestDomain domain(11);
  ASSERT_TRUE(domain.Watched());
  // Draining first means that marks left over from the domain's setup do not count toward
  // `before`.
  guitest::DrainFrameUntilIdle();
  const int before = guitest::TreeRebuildCount();
  // Nothing runs on the GUI thread between these: all of them are marked
  // before the first drain could start.
  const Guid p = MakeGuid(1);
  domain.SetOverlapped(true);
  domain.AddParticipant(p, "name=burst;namespace=/relay;");
  // 40 writers, one participant and one reader give the 42 notices counted below.
  for (uint32_t i = 1; i <= 40; ++i) {
    domain.AddWriter(Endpoint{MakeGuid(1, guitest::UserWriterId(i)), "Topic" + std::to_string(i), "T", {}});
  }
  domain.AddReader(Endpoint{MakeGuid(1, guitest::UserReaderId(1)), "Topic1", "T", {}});
  domain.WaitForCalls(false);
  domain.SetOverlapped(false);
  guitest::DrainFrameUntilIdle();
  // A drain takes at least a batch of 32 marks before it looks at the
  // clock: the 42 notices are one drain, two on a slow machine, never one
  // per notice.
  const int drains = guitest::TreeRebuildCount() - before;
  // With a batch of at least 32 marks, the 42 marks take one drain, or two when the clock cuts the
  // first drain after 32 marks.
  EXPECT_GE(drains, 1);
  EXPECT_LE(drains, 2);
  EXPECT_TRUE(TreesShow("Participant[/relay/burst]"));
  EXPECT_TRUE(TreesShow("Topic40"));

  // A notice after the drain has run is taken by the next one.
  const int afterBurst = guitest::TreeRebuildCount();
  // The queue is idle here, so this single disposal must cost exactly one rebuild.
  domain.DisposeWriter(Endpoint{MakeGuid(1, guitest::UserWriterId(40)), "Topic40", "T", {}});
  guitest::DrainFrameUntilIdle();
  EXPECT_EQ(guitest::TreeRebuildCount(), afterBurst + 1);
  EXPECT_FALSE(TreesShow("Topic40"));
}

TEST_F(RelayTest, EveryDiscoveryAndDisposalKindRebuilds) {
  TestDomain domain(12);
  const Guid p = MakeGuid(2);
  const Endpoint w{MakeGuid(2, guitest::UserWriterId(1)), "Kinds", "T", {}};
  const Endpoint r{MakeGuid(2, guitest::UserReaderId(1)), "Kinds", "T", {}};
  const std::vector<std::pair<const char*, std::function<void()>>> notices = {
      {"participant discovered", [&] { domain.AddParticipant(p); }},
      {"writer discovered", [&] { domain.AddWriter(w); }},
      {"reader discovered", [&] { domain.AddReader(r); }},
      {"reader disposed", [&] { domain.DisposeReader(r); }},
      {"writer disposed", [&] { domain.DisposeWriter(w); }},
      {"participant disposed", [&] { domain.DisposeParticipant(p); }},
  };
  // Each notice runs alone between idle drains, so each must add exactly one rebuild. The order
  // disposes endpoints before their participant, the reverse of their discovery.
  for (const auto& [name, notice] : notices) {
    guitest::DrainFrameUntilIdle();
    const int before = guitest::TreeRebuildCount();
    notice();
    guitest::DrainFrameUntilIdle();
    EXPECT_EQ(guitest::TreeRebuildCount(), before + 1) << name;
  }
  // Statistics and descriptions of known endpoints rebuild nothing.
  const int before = guitest::TreeRebuildCount();
  // These notices go through the relay like the others; only the tree rebuild count is checked.
  domain.WriterStatistics(w.guid, {});
  domain.ParticipantStatistics(p, {});
  domain.DescribeWriter(w, "", dds_DataWriterQos{});
  guitest::DrainFrameUntilIdle();
  EXPECT_EQ(guitest::TreeRebuildCount(), before);
}

TEST_F(RelayTest, StatisticsRefreshTheGridsOnlyForTheSelectedEntity) {
  TestDomain domain(13);
  const Guid p = MakeGuid(3);
  const Endpoint selected{MakeGuid(3, guitest::UserWriterId(1)), "Selected", "T", {}};
  const Endpoint other{MakeGuid(3, guitest::UserWriterId(2)), "Other", "T", {}};
  domain.AddParticipant(p);
  domain.AddWriter(selected);
  domain.AddWriter(other);
  guitest::App().ShowEntity(selected.guid);
  EXPECT_EQ(QosRow(kWriterPage, "topic name"), "Selected");
  EXPECT_EQ(StatusRow("LivelinessLostStatus", "count"), "0 ( + 0 )");

  // Each pass reports count n with change 1, so pass 2 must read "2 ( + 1 )", refreshed by a
  // single drain.
  for (int32_t n = 1; n <= 3; ++n) {
    DDSMonitoring_SimpleDataWriterEntityStatistics s{};
    s.liveliness_lost.count = n;
    s.liveliness_lost.change = 1;
    domain.WriterStatistics(selected.guid, s);
    guitest::DrainFrameUntilIdle();
    EXPECT_EQ(StatusRow("LivelinessLostStatus", "count"), wxString::Format("%d ( + 1 )", n)) << "update " << n;
  }

  // A statistic for the unselected writer and one for the participant must leave the grid at the
  // last pass's "3 ( + 1 )" and keep the writer page.
  DDSMonitoring_SimpleDataWriterEntityStatistics s{};
  s.liveliness_lost.count = 99;
  domain.WriterStatistics(other.guid, s);
  DDSMonitoring_SimpleDomainParticipantEntityStatistics ps{};
  ps.user_cpu_time.nanosec = 77;
  domain.ParticipantStatistics(p, ps);
  guitest::DrainFrameUntilIdle();
  EXPECT_EQ(StatusRow("LivelinessLostStatus", "count"), "3 ( + 1 )");
  EXPECT_EQ(QosRow(kWriterPage, "topic name"), "Selected");
  EXPECT_EQ(CurrentQosPage(), kWriterPage);
}

TEST_F(RelayTest, ShowEntitySelectsOnlyWhatTheRegistryHolds) {
  TestDomain domain(14);
  const Endpoint w{MakeGuid(4, guitest::UserWriterId(1)), "Shown", "T", {}};
  domain.AddParticipant(MakeGuid(4));
  domain.AddWriter(w);
  guitest::App().ShowEntity(w.guid);
  ASSERT_EQ(QosRow(kWriterPage, "topic name"), "Shown");
  ASSERT_EQ(QosRow(kWriterPage, "guid"), GuidToStr(w.guid));

  // None of these three Guids names a writer the registry holds, so each call is ignored and the
  // first writer stays shown.
  guitest::App().ShowEntity(Guid{});                                  // what pages pass when nothing is selected
  guitest::App().ShowEntity(MakeGuid(4, guitest::UserWriterId(9)));   // never discovered
  guitest::App().ShowEntity(MakeGuid(4, guitest::UserReaderId(1)));
  EXPECT_EQ(QosRow(kWriterPage, "guid"), GuidToStr(w.guid));
  EXPECT_EQ(CurrentQosPage(), kWriterPage);
}

// The cases run in order against one application, so each row's expected list depends on the rows
// before it. 232 is accepted, while 233 and -1 are refused.
TEST(DomainsTest, AddWatchDomainAcceptsAWatchedDomainAgainAndRefusesBadIds) {
  struct Case {
    int domainId;
    bool result;
    std::vector<int> watchedAfter;
  };
  const Case cases[] = {
      {7, true, {7}},
      {7, true, {7}},  // already watched: true, and watched once
      {233, false, {7}},
      {-1, false, {7}},
      {232, true, {7, 232}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(guitest::App().AddWatchDomain(c.domainId), c.result) << c.domainId;
    EXPECT_EQ(Watched(), c.watchedAfter) << c.domainId;
  }
  // Both accepted domains are removed so that later tests start with none watched.
  guitest::App().RemoveWatchedDomain(7);
  guitest::App().RemoveWatchedDomain(232);
  EXPECT_TRUE(Watched().empty());
}

TEST(DomainsTest, RemovingADomainThatIsNotWatchedSaysSo) {
  TestDomain domain(15);
  // wxTEST_DIALOG requires exactly one modal message dialog, ended with OK, during the call.
  wxTEST_DIALOG(guitest::App().RemoveWatchedDomain(16),
                wxExpectModal<wxMessageDialog>(wxOK).Describe("Failed to remove monitoring domain"));
  EXPECT_EQ(Watched(), std::vector<int>{15});
}

TEST(DomainsTest, RemovingADomainDropsItsRecordsAndRebuildsTheTrees) {
  TestDomain kept(17);
  auto removed = std::make_unique<TestDomain>(18);
  kept.AddParticipant(MakeGuid(17), "name=kept;namespace=/d;");
  removed->AddParticipant(MakeGuid(18), "name=removed;namespace=/d;");
  guitest::DrainFrameUntilIdle();
  ASSERT_TRUE(TreesShow("/d/removed") && TreesShow("/d/kept"));
  const int before = guitest::TreeRebuildCount();
  // The rebuild count is read right after the call without pumping the loop.
  guitest::App().RemoveWatchedDomain(18);
  // Rebuilt before RemoveWatchedDomain returns.
  EXPECT_EQ(guitest::TreeRebuildCount(), before + 1);
  EXPECT_FALSE(TreesShow("/d/removed"));
  EXPECT_TRUE(TreesShow("/d/kept"));
  // The removed domain's participant is gone from the registry as well as from the trees.
  EXPECT_EQ(guitest::App().GetMonitor().FindEntityByGuid(MakeGuid(18)), nullptr);
  EXPECT_EQ(Watched(), std::vector<int>{17});
}

// The relay and ShowEntity before the main loop runs: everything is dropped.
#include "AppTestHarness.h"
#include "MainFrameReader.h"
#include "MonitorFrame.h"
#include "PendingChanges.h"
#include "VaduzEdiMonitorApp.h"

#include <gtest/gtest.h>
#include <wx/app.h>

using namespace relaytest;

TEST(RelayOutsideTheLoop, NoticesAndShowEntityAreDropped) {
  ASSERT_FALSE(guitest::InMainLoop());
  ASSERT_FALSE(wxTheApp->IsMainLoopRunning());
  // The application subscribes to the Monitor when its main loop starts;
  // here its watcher operations are called as the Monitor would.
  guitest::TestDomain domain(31);
  const guitest::Endpoint w{guitest::MakeGuid(31, guitest::UserWriterId(1)), "Dropped", "T", {}};
  domain.AddParticipant(guitest::MakeGuid(31), "name=dropped;namespace=/x;");
  domain.AddWriter(w);
  guitest::OnWorkerThread([&] {
    guitest::App().OnParticipantDiscovered(guitest::MakeGuid(31));
    guitest::App().OnDataWriterDiscovered(w.guid);
    guitest::App().OnDataWriterStatUpdated(w.guid);
  });
  guitest::App().ShowEntity(w.guid);
  // No mark is kept for a drain to apply once the loop runs.
  EXPECT_TRUE(guitest::App().GetPendingChanges().Empty());

  // Nor does the frame's drain apply a mark before the loop runs.
  guitest::App().GetPendingChanges().Mark(guitest::MakeGuid(31), PendingChanges::kDiscovered);
  guitest::App().GetPendingChanges().Mark(w.guid, PendingChanges::kDiscovered);
  MonitorFrame* frame = guitest::Frame();
  ASSERT_NE(frame, nullptr);
  for (int ticks = 0; frame->DrainTick(); ++ticks) ASSERT_LT(ticks, 10000) << "the drain never ends";
  EXPECT_EQ(guitest::TreeRebuildCount(), 0);
  EXPECT_FALSE(TreesShow("/x/dropped"));
  EXPECT_EQ(QosRow(kWriterPage, "topic name"), "");
  EXPECT_EQ(QosRow(kWriterPage, "guid"), "");
  guitest::App().GetPendingChanges().Clear();
}

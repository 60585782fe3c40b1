#include "AppTestHarness.h"
#include "Monitor.h"
#include "MonitorFrame.h"
#include "VaduzEdiMonitorApp.h"

#include <gtest/gtest.h>

TEST(HarnessSmoke, MakesARegistry) {
  ASSERT_TRUE(guitest::InMainLoop());
  guitest::TestDomain domain(11);
  ASSERT_TRUE(domain.Watched());
  const Guid p = guitest::MakeGuid(1);
  domain.AddParticipant(p, "name=talker;namespace=/demo;");
  EXPECT_TRUE(guitest::App().GetMonitor().FindEntityByGuid(p) != nullptr);
  const int before = guitest::TreeRebuildCount();
  EXPECT_TRUE(guitest::PumpUntil([&] { return guitest::TreeRebuildCount() > before; }));
}

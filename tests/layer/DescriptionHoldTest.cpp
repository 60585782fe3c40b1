// The wait of descriptions that overtake discovery: released with their
// entity, or after the short wait once their participant is known; dropped
// when their participant stays unknown for a lease or the bound is reached.
#include <gtest/gtest.h>

#include <set>

#include "DescriptionHold.h"
#include "GuidUtil.h"
#include "RefusedRecords.h"

namespace {

using namespace std::chrono_literals;
using vaduzedi::DescriptionHold;

dds_Guid_t Entity(uint8_t participant, uint32_t entityId) {
  dds_Guid_t g{};
  for (int i = 0; i < 12; ++i) g.prefix[i] = static_cast<uint8_t>(participant + i);
  g.entity_id = entityId;
  return g;
}

std::unique_ptr<vaduzedi::MonitoringSample> Description(dds_Guid_t const& entity) {
  auto s = std::make_unique<vaduzedi::MonitoringSample>();
  s->topic = vaduzedi::MonitoringTopic::WriterDescription;
  s->entity_key = entity;
  return s;
}

struct Announced {
  std::set<std::pair<uint8_t, uint32_t>> keys;  // first prefix byte, entity id
  void Add(dds_Guid_t const& g) { keys.insert({g.prefix[0], g.entity_id}); }
  DescriptionHold::Announced Fn() const {
    return [this](dds_Guid_t const& g) { return keys.count({g.prefix[0], g.entity_id}) != 0; };
  }
};

std::vector<uint32_t> Ids(DescriptionHold::Released const& released) {
  std::vector<uint32_t> ids;
  for (auto& s : released) ids.push_back(s->entity_key.entity_id);
  return ids;
}

TEST(DescriptionHold, ReleasesWithTheEntityOrAfterTheWaitOnceItsParticipantIsKnown) {
  DescriptionHold hold(1s, 10s, 100);
  const auto t0 = DescriptionHold::Clock::time_point{} + 1000s;
  Announced announced;
  DescriptionHold::Released out;
  const auto expiredBefore = vaduzedi::RefusedRecords().expired;

  hold.Hold(Description(Entity(0x10, 0x102)), t0, announced.Fn(), out);  // entity comes at once
  hold.Hold(Description(Entity(0x10, 0x202)), t0, announced.Fn(), out);  // never announced, participant known
  hold.Hold(Description(Entity(0x20, 0x302)), t0, announced.Fn(), out);  // participant never discovered
  hold.Hold(Description(Entity(0x30, 0x402)), t0, announced.Fn(), out);  // participant discovered late
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(hold.Size(), 4u);

  announced.Add(Entity(0x10, 0));
  announced.Add(Entity(0x10, 0x102));
  hold.Release(t0 + 100ms, announced.Fn(), out);
  EXPECT_EQ(Ids(out), std::vector<uint32_t>{0x102});
  out.clear();

  hold.Release(t0 + 1s, announced.Fn(), out);  // the short wait is over
  EXPECT_EQ(Ids(out), std::vector<uint32_t>{0x202});
  out.clear();

  announced.Add(Entity(0x30, 0));
  hold.Release(t0 + 9s, announced.Fn(), out);
  EXPECT_EQ(Ids(out), std::vector<uint32_t>{0x402});
  out.clear();
  EXPECT_EQ(hold.Size(), 1u);

  hold.Release(t0 + 10s, announced.Fn(), out);  // a lease without its participant
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(hold.Empty());
  EXPECT_EQ(vaduzedi::RefusedRecords().expired, expiredBefore + 1);
}

TEST(DescriptionHold, AtTheBoundKnownParticipantsGoFirstThenTheOldest) {
  DescriptionHold hold(1s, 10s, 3);
  const auto t0 = DescriptionHold::Clock::time_point{} + 1000s;
  Announced announced;
  announced.Add(Entity(0x40, 0));
  DescriptionHold::Released out;
  const auto overflowBefore = vaduzedi::RefusedRecords().overflow;

  hold.Hold(Description(Entity(0x50, 0x1)), t0, announced.Fn(), out);  // unknown participants
  hold.Hold(Description(Entity(0x40, 0x2)), t0, announced.Fn(), out);  // known participant
  hold.Hold(Description(Entity(0x60, 0x3)), t0, announced.Fn(), out);
  EXPECT_TRUE(out.empty());
  hold.Hold(Description(Entity(0x70, 0x4)), t0, announced.Fn(), out);  // full: the known one goes on early
  EXPECT_EQ(Ids(out), std::vector<uint32_t>{0x2});
  EXPECT_EQ(vaduzedi::RefusedRecords().overflow, overflowBefore);
  out.clear();
  hold.Hold(Description(Entity(0x80, 0x5)), t0, announced.Fn(), out);  // full of unknowns: the oldest is dropped
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(hold.Size(), 3u);
  EXPECT_EQ(vaduzedi::RefusedRecords().overflow, overflowBefore + 1);

  for (uint8_t p : {0x60, 0x70, 0x80, 0x50}) announced.Add(Entity(p, 0));
  hold.Release(t0 + 1s, announced.Fn(), out);
  EXPECT_EQ(Ids(out), (std::vector<uint32_t>{0x3, 0x4, 0x5}));
}

}  // namespace

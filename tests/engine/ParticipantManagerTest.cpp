/*
 * Exercises the participant manager and its reference-counted participant handles against the fake
 * middleware, whose log, counters, hooks and per-domain participants are global and are reset
 * before each test. Each test asks the manager for a handle by domain id, then drives the
 * middleware through the fake's fire functions and checks the effects in the fake's log and
 * counters. The tests cover the domain range, how handles count and delete the shared participant,
 * how per-kind callbacks are installed and routed, failed creation, and deletion racing a
 * discovery callback. The last test checks concurrent first calls to GetInstance.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

#include "EngineTestSupport.h"
#include "FakeMiddleware.h"
#include "ParticipantManager.h"
#include "ParticipantRef.h"

namespace {

using namespace std::chrono_literals;

class ParticipantManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    // The fake is reset before the manager is taken, so no participant, log entry or hook from an
    // earlier test is seen. This pointer is the fixture's only strong hold on the manager.
    manager = ParticipantManager::GetInstance();
  }
  std::shared_ptr<ParticipantManager> manager;
};

TEST_F(ParticipantManagerTest, GetInstanceSharesOneManagerWhileItIsHeld) {
  EXPECT_EQ(ParticipantManager::GetInstance(), manager);
  std::weak_ptr<ParticipantManager> weak = manager;
  // Releasing the only strong pointer destroys the manager, so the manager does not keep itself
  // alive; a later GetInstance builds a new one.
  manager.reset();
  EXPECT_TRUE(weak.expired());
}

TEST_F(ParticipantManagerTest, DomainIdsOutsideTheRangeAreRefused) {
  // The accepted range is 0 through 232 inclusive: 233 and -1 sit just past its two ends. A
  // refused id yields a handle that reports domain 234 and creates no participant.
  const std::pair<int, bool> cases[] = {{0, true}, {232, true}, {233, false}, {-1, false}, {1000, false}};
  for (auto [domainId, accepted] : cases) {
    // The log is cleared for each case, so the create_participant count belongs to that domain id
    // alone.
    fake::ClearLog();
    ParticipantRef ref = manager->GetParticipant(domainId);
    EXPECT_EQ(ref.IsValid(), accepted) << domainId;
    EXPECT_EQ(ref.HasParticipant(), accepted) << domainId;
    EXPECT_EQ(ref.GetDomainId(), accepted ? domainId : 234) << domainId;
    EXPECT_EQ(fake::LogWith("create_participant").size(), accepted ? 1u : 0u) << domainId;
  }
}

TEST_F(ParticipantManagerTest, TheParticipantIsCreatedWithTheMonitorsUserData) {
  ParticipantRef ref = manager->GetParticipant(5);
  _dds_DomainParticipant* p = fake::ParticipantOf(5);
  ASSERT_NE(p, nullptr);
  dds_UserDataQosPolicy userData = fake::CreationUserData(p);
  // 33 bytes is the string below with no terminator: 13 for the name field plus 20 for the
  // namespace field.
  EXPECT_EQ(userData.size, 33u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(userData.value), userData.size),
            "name=monitor;namespace=/vaduzedi;");
  EXPECT_TRUE(fake::CreationAutoenable(p));
}

TEST_F(ParticipantManagerTest, HandlesCountTheParticipantAndTheLastOneDeletesIt) {
  const int created = fake::CreatedParticipants();
  const int deleted = fake::DeletedParticipants();
  auto first = std::make_unique<ParticipantRef>(manager->GetParticipant(7));
  auto second = std::make_unique<ParticipantRef>(manager->GetParticipant(7));
  EXPECT_EQ(fake::CreatedParticipants(), created + 1);  // one participant, shared
  _dds_DomainParticipant* p = fake::ParticipantOf(7);

  // Counts traced: first and second make 2, and the copy makes 3. The move hands second's count to
  // moved. Resetting the moved-from second leaves 3, and the first and copy resets bring it to 1,
  // held by moved.
  auto copy = std::make_unique<ParticipantRef>(*first);
  ParticipantRef moved(std::move(*second));
  second.reset();  // moved-from: uncounts nothing
  first.reset();
  copy.reset();
  EXPECT_FALSE(fake::IsDeleted(p));
  fake::ClearLog();
  { ParticipantRef last(std::move(moved)); }
  EXPECT_TRUE(fake::IsDeleted(p));
  EXPECT_EQ(fake::DeletedParticipants(), deleted + 1);
  // Contained entities are deleted before the participant itself.
  EXPECT_EQ(fake::Log(), (std::vector<std::string>{"delete_contained_entities 7", "delete_participant 7"}));

  // A later request creates a new participant without the old callbacks.
  ParticipantRef again = manager->GetParticipant(7);
  EXPECT_EQ(fake::CreatedParticipants(), created + 2);
  EXPECT_NE(fake::ParticipantOf(7), nullptr);
}

// A callback set on a participant that was later deleted must not fire on the participant created
// next for the same domain, so calls stays at 1.
TEST_F(ParticipantManagerTest, ANewParticipantStartsWithoutCallbacks) {
  std::atomic<int> calls{0};
  {
    ParticipantRef ref = manager->GetParticipant(8);
    ref.SetPublicationMonitor([&](_dds_DomainParticipant*, dds_PublicationBuiltinTopicData const&, unsigned long) {
      ++calls;
    });
    ref.EnableDiscoveryCallbacks();
    EndpointData data;
    FillEndpoint(data, MakeGuid(1, 0x102), "T", "X");
    fake::FirePublication(fake::ParticipantOf(8), data.publication, 1);
    EXPECT_EQ(calls.load(), 1);
  }
  ParticipantRef ref = manager->GetParticipant(8);
  ref.EnableDiscoveryCallbacks();
  EndpointData data;
  FillEndpoint(data, MakeGuid(1, 0x102), "T", "X");
  fake::FirePublication(fake::ParticipantOf(8), data.publication, 1);
  EXPECT_EQ(calls.load(), 1);
}

// The middleware holds back discovery until the participant's listener
// context is set, so the context waits until the callbacks are installed;
// each later enabling sets it again, which makes the middleware replay.
TEST_F(ParticipantManagerTest, ListenerContextIsSetOnceCallbacksMayBeEnabled) {
  ParticipantRef ref = manager->GetParticipant(6);
  _dds_DomainParticipant* p = fake::ParticipantOf(6);
  // The context is still unset after creation, so the middleware holds back discovery until
  // callbacks can be installed.
  EXPECT_EQ(dds_DomainParticipant_get_listener_context(p), nullptr);
  ref.EnableDiscoveryCallbacks();
  void* slot = dds_DomainParticipant_get_listener_context(p);
  EXPECT_NE(slot, nullptr);
  fake::ClearLog();
  ParticipantRef other = manager->GetParticipant(6);
  // Set again with the same slot: the middleware then announces everything
  // it knows once more (a domain watched again gets its registry back).
  other.EnableDiscoveryCallbacks();
  // The second enabling sets the context exactly once more, with the same slot pointer.
  EXPECT_EQ(fake::LogWith("set_participant_context"), std::vector<std::string>{"set_participant_context 6"});
  EXPECT_EQ(dds_DomainParticipant_get_listener_context(p), slot);
}

TEST_F(ParticipantManagerTest, CallbacksAreRoutedAndRemovedByKind) {
  ParticipantRef ref = manager->GetParticipant(9);
  _dds_DomainParticipant* p = fake::ParticipantOf(9);
  std::vector<std::string> seen;
  std::mutex m;
  auto note = [&](std::string s) {
    std::lock_guard<std::mutex> lock(m);
    seen.push_back(std::move(s));
  };
  ref.SetParticipantMonitor([&](_dds_DomainParticipant* q, dds_ParticipantBuiltinTopicData const& d, unsigned long h) {
    EXPECT_EQ(q, p);
    // The user data size is 3 because of the "abc" given to ParticipantData; h is the handle
    // passed to the fire call.
    note("participant " + std::to_string(d.user_data.size) + " " + std::to_string(h));
  });
  ref.SetPublicationMonitor([&](_dds_DomainParticipant*, dds_PublicationBuiltinTopicData const& d, unsigned long h) {
    note(std::string("publication ") + d.topic_name + " " + std::to_string(h));
  });
  ref.SetSubscriptionMonitor([&](_dds_DomainParticipant*, dds_SubscriptionBuiltinTopicData const& d, unsigned long h) {
    note(std::string("subscription ") + d.topic_name + " " + std::to_string(h));
  });
  ref.EnableDiscoveryCallbacks();
  EndpointData data;
  FillEndpoint(data, MakeGuid(1, 0x102), "Circle", "ShapeType");
  fake::FireParticipant(p, ParticipantData(MakeGuid(1), "abc"), 7);
  fake::FirePublication(p, data.publication, 0);
  fake::FireSubscription(p, data.subscription, 3);
  // Passing an empty function removes only the publication callback; the participant and
  // subscription callbacks stay installed.
  ref.SetPublicationMonitor({});
  fake::FirePublication(p, data.publication, 5);  // removed: reaches nothing
  EXPECT_EQ(seen, (std::vector<std::string>{"participant 3 7", "publication Circle 0", "subscription Circle 3"}));
}

// The trampoline reads the firing participant's listener context and calls nothing unless that
// slot holds that same participant.
TEST_F(ParticipantManagerTest, TrampolineIgnoresAForeignOrMissingContext) {
  ParticipantRef a = manager->GetParticipant(10);
  ParticipantRef b = manager->GetParticipant(11);
  _dds_DomainParticipant* pa = fake::ParticipantOf(10);
  _dds_DomainParticipant* pb = fake::ParticipantOf(11);
  std::atomic<int> calls{0};
  auto count = [&](_dds_DomainParticipant*, dds_ParticipantBuiltinTopicData const&, unsigned long) { ++calls; };
  a.SetParticipantMonitor(count);
  b.SetParticipantMonitor(count);
  a.EnableDiscoveryCallbacks();
  b.EnableDiscoveryCallbacks();
  void* slotOfB = dds_DomainParticipant_get_listener_context(pb);

  // With the context cleared, the firing reaches no callback.
  dds_DomainParticipant_set_listener_context(pa, nullptr);
  fake::FireParticipant(pa, ParticipantData(MakeGuid(1)), 1);
  // The slot of b is registered under a, so firing on a must not run b's callback through a.
  dds_DomainParticipant_set_listener_context(pa, slotOfB);  // a slot that holds another participant
  fake::FireParticipant(pa, ParticipantData(MakeGuid(1)), 1);
  EXPECT_EQ(calls.load(), 0);
  // Only b firing through its own context reaches a callback.
  fake::FireParticipant(pb, ParticipantData(MakeGuid(1)), 1);
  EXPECT_EQ(calls.load(), 1);
}

TEST_F(ParticipantManagerTest, ARefusedCreationGivesAnInertHandleAndIsTriedAgain) {
  fake::SetFailCreateParticipant(true);
  fake::ClearLog();
  ParticipantRef inert = manager->GetParticipant(12);
  // The handle is valid, because 12 is in range, but it holds no participant, and every operation
  // below returns a neutral result.
  EXPECT_TRUE(inert.IsValid());
  EXPECT_FALSE(inert.HasParticipant());
  // No null participant reaches the middleware.
  EXPECT_TRUE(fake::LogWith("set_participant_context").empty());

  bool kept = false;
  ParticipantRef::PublicationCallback callback =
      [&](_dds_DomainParticipant*, dds_PublicationBuiltinTopicData const&, unsigned long) { kept = true; };
  inert.SetPublicationMonitor(std::move(callback));
  // The callback is taken by rvalue, but an inert handle does not consume it, so the function
  // remains in the argument.
  ASSERT_TRUE(callback);  // nothing installed: the argument keeps its function
  EXPECT_EQ(inert.GetBuiltinReader("dds_DataWriterDescription"), nullptr);
  EXPECT_EQ(inert.CreateSubscriber(dds_SubscriberQos{}), nullptr);
  // RegisterType returns 1 on an inert handle and 0 on a live one.
  EXPECT_EQ(inert.RegisterType("T", nullptr), 1);
  EXPECT_EQ(inert.CreateTopic("T", "X"), nullptr);
  inert.DeleteSubscriber(nullptr);

  fake::SetFailCreateParticipant(false);
  auto live = std::make_unique<ParticipantRef>(manager->GetParticipant(12));
  ASSERT_TRUE(live->HasParticipant());
  _dds_DomainParticipant* p = fake::ParticipantOf(12);
  {
    // The slot is shared with the later live handle, so a copy made now sees the participant and
    // adds a count.
    ParticipantRef copyOfInert(inert);  // counts: the slot holds a participant now
    EXPECT_TRUE(copyOfInert.HasParticipant());
  }
  // The handle made while creation failed uncounts nothing.
  { ParticipantRef gone(std::move(inert)); }
  EXPECT_FALSE(fake::IsDeleted(p));
  live.reset();
  EXPECT_TRUE(fake::IsDeleted(p));
  // The callback was never installed, so it never ran.
  EXPECT_FALSE(kept);
}

TEST_F(ParticipantManagerTest, OperationsOfALiveHandleReachTheParticipant) {
  ParticipantRef ref = manager->GetParticipant(13);
  fake::ClearLog();
  EXPECT_NE(ref.GetBuiltinReader("dds_DataReaderDescription"), nullptr);
  EXPECT_EQ(ref.GetBuiltinReader("no such reader"), nullptr);
  _dds_Subscriber* subscriber = ref.CreateSubscriber(dds_SubscriberQos{});
  EXPECT_NE(subscriber, nullptr);
  EXPECT_EQ(ref.RegisterType("ShapeType", nullptr), 0);
  EXPECT_NE(ref.CreateTopic("Square", "ShapeType"), nullptr);
  ref.DeleteSubscriber(subscriber);
  // The log records each operation in call order with its domain id or names; the lookups of
  // builtin readers add no entry.
  EXPECT_EQ(fake::Log(), (std::vector<std::string>{"create_subscriber 13", "register_type ShapeType",
                                                   "create_topic Square ShapeType", "delete_subscriber 13"}));
}

// The participant's deletion waits for discovery callbacks in progress; one
// of them is about to take the slot lock. Deleting under that lock would
// leave both threads waiting for each other.
TEST_F(ParticipantManagerTest, DeletionDoesNotWaitForACallbackUnderTheSlotLock) {
  auto ref = std::make_unique<ParticipantRef>(manager->GetParticipant(14));
  _dds_DomainParticipant* p = fake::ParticipantOf(14);
  ref->SetPublicationMonitor([](_dds_DomainParticipant*, dds_PublicationBuiltinTopicData const&, unsigned long) {});
  ref->EnableDiscoveryCallbacks();

  std::promise<void> inTrampoline, deletionStarted;
  std::shared_future<void> started = deletionStarted.get_future().share();
  std::atomic<bool> once{true};
  // The middleware thread pauses inside the trampoline, right after it reads the context and
  // before it takes the slot lock, until deletion has begun.
  fake::SetGetParticipantContextHook([&](_dds_DomainParticipant* q) {
    if (q == p && once.exchange(false)) {
      inTrampoline.set_value();
      started.wait();
    }
  });
  fake::SetDeleteParticipantHook([&](_dds_DomainParticipant* q) {
    if (q == p) deletionStarted.set_value();
  });

  EndpointData data;
  FillEndpoint(data, MakeGuid(1, 0x102), "T", "X");
  std::thread middleware([&] { fake::FirePublication(p, data.publication, 1); });
  inTrampoline.get_future().wait();
  // Deletion runs on another thread so the test can bound its wait. If it held the slot lock while
  // deleting, the paused callback could never take that lock, and deletion would wait on that
  // callback forever.
  auto deletion = std::async(std::launch::async, [&] { ref.reset(); });
  // A deadlocked thread cannot be joined, so the test aborts after 10 seconds instead of hanging.
  if (deletion.wait_for(10s) != std::future_status::ready) {
    std::fprintf(stderr, "deadlock: participant deletion and a discovery callback wait for each other\n");
    std::abort();
  }
  middleware.join();
  EXPECT_TRUE(fake::IsDeleted(p));
  // Resetting removes the hooks, whose captures refer to locals of this test.
  fake::Reset();
}

}  // namespace

namespace {

TEST(ParticipantManagerInstance, ConcurrentFirstDemandsShareOneManager) {
  fake::Reset();
  // Each round's vector is destroyed at the end of the round, releasing the manager, so every
  // round is again a first demand raced by four threads.
  for (int round = 0; round < 20; ++round) {
    std::vector<std::shared_ptr<ParticipantManager>> got(4);
    std::vector<std::thread> threads;
    for (auto& slot : got) threads.emplace_back([&slot] { slot = ParticipantManager::GetInstance(); });
    for (auto& t : threads) t.join();
    for (auto& m : got) EXPECT_EQ(m, got[0]);
  }
}

}  // namespace

// A layer participant watches the sample publisher, a second process on
// loopback: discovery with user data and address, endpoints with topics,
// types, partitions and QoS kinds, monitoring descriptions and statistics,
// and gone-notices with the last full records when the publisher exits.
#include <gtest/gtest.h>

#include <algorithm>

#include "LayerTestSupport.h"

using namespace layertest;

namespace {

constexpr int kDomain = 11;
const char kUserData[] = "name=twoproc;namespace=/layer/test;";

const EndpointEvent* FindEndpoint(const Recorder& r, const std::string& topic, bool writer, bool gone) {
  for (const auto& e : r.endpoints)
    if (e.topic == topic && e.writer == writer && e.gone == gone) return &e;
  return nullptr;
}

}  // namespace

TEST(TwoProcess, DiscoversDescribesAndSeesThePublisherGo) {
  Recorder rec(kDomain);
  ASSERT_NE(rec.Participant(), nullptr);
  ChildProcess pub({SamplePublisherPath(), "--domain", std::to_string(kDomain), "--name", "twoproc", "--namespace",
                    "/layer/test", "--rate", "20"});
  ASSERT_GT(pub.Pid(), 0);

  // Participant with its user data and loopback address.
  ASSERT_TRUE(rec.WaitFor([](const Recorder& r) {
    return std::any_of(r.participants.begin(), r.participants.end(),
                       [](const ParticipantEvent& p) { return p.user_data == kUserData && !p.gone; });
  }));
  std::string prefix;
  {
    std::lock_guard<std::mutex> lock(rec.mutex);
    for (const auto& p : rec.participants) {
      if (p.user_data != kUserData) continue;
      prefix = p.prefix;
      EXPECT_TRUE(p.record_ok);
      EXPECT_EQ(p.ipv4[0], 127);
      EXPECT_EQ(p.ipv4[1], 0);
      EXPECT_EQ(p.ipv4[2], 0);
      EXPECT_EQ(p.ipv4[3], 1);
      EXPECT_FALSE(p.in_create_call);
      break;
    }
  }

  // Its six endpoints, with topic, type, partitions and QoS kinds in the
  // API's numbering (reliability best effort 1, reliable 2).
  ASSERT_TRUE(rec.WaitFor([](const Recorder& r) {
    return FindEndpoint(r, "SensorTemperature", true, false) && FindEndpoint(r, "SensorTemperature", false, false) &&
           FindEndpoint(r, "RobotCommand", true, false) && FindEndpoint(r, "RobotCommand", false, false) &&
           FindEndpoint(r, "RobotStatus", true, false) && FindEndpoint(r, "RobotStatus", false, false);
  }));
  std::vector<std::string> endpointGuids;
  {
    std::lock_guard<std::mutex> lock(rec.mutex);
    const EndpointEvent* w = FindEndpoint(rec, "SensorTemperature", true, false);
    EXPECT_EQ(w->type, "SamplePublisher::Temperature");
    EXPECT_EQ(w->partitions, std::vector<std::string>{"sensors"});
    EXPECT_EQ(w->reliability, dds_RELIABLE_RELIABILITY_QOS);
    EXPECT_EQ(w->durability, dds_TRANSIENT_LOCAL_DURABILITY_QOS);
    const EndpointEvent* r = FindEndpoint(rec, "SensorTemperature", false, false);
    EXPECT_EQ(r->reliability, dds_BEST_EFFORT_RELIABILITY_QOS);
    EXPECT_EQ(r->partitions, std::vector<std::string>{"sensors"});
    const EndpointEvent* s = FindEndpoint(rec, "RobotStatus", true, false);
    EXPECT_EQ(s->type, "SamplePublisher::RobotStatus");
    EXPECT_TRUE(s->partitions.empty());
    EXPECT_EQ(s->ownership, dds_EXCLUSIVE_OWNERSHIP_QOS);
    // Other tests of the run may have participants in the domain too, so
    // only the publisher's endpoints are followed; monitoring endpoints are
    // never reported, whoever owns them.
    for (const auto& e : rec.endpoints) {
      EXPECT_EQ(e.topic.rfind("dds_", 0), std::string::npos) << "monitoring endpoint reported: " << e.topic;
      if (e.guid.substr(0, 24) == prefix) endpointGuids.push_back(e.guid);
    }
  }

  // Descriptions: the participant's with the publisher's pid, the
  // endpoints' with names and QoS, each after its discovery callback.
  ASSERT_TRUE(rec.WaitFor([&](const Recorder& r) {
    bool participant = false;
    size_t endpoints = 0;
    for (const auto& d : r.descriptions) {
      if (d.topic == 0 && d.guid == prefix) participant = true;
      if (d.topic != 0 && d.guid.substr(0, 24) == prefix) endpoints++;
    }
    return participant && endpoints >= 6;
  }));
  {
    std::lock_guard<std::mutex> lock(rec.mutex);
    for (const auto& d : rec.descriptions) {
      if (d.topic == 0 && d.guid == prefix) {
        EXPECT_EQ(d.process_id, static_cast<uint32_t>(pub.Pid()));
        EXPECT_EQ(d.user_data, kUserData);
      }
      if (d.topic == 1 && d.topic_name == "SensorTemperature") {
        EXPECT_EQ(d.type, "SamplePublisher::Temperature");
        EXPECT_EQ(d.reliability, dds_RELIABLE_RELIABILITY_QOS);
        EXPECT_EQ(d.durability, dds_TRANSIENT_LOCAL_DURABILITY_QOS);
        EXPECT_EQ(d.history_depth, 4);
        EXPECT_FALSE(d.meta_null) << "the writer's description carries its type's meta string";
      }
      if (d.topic != 0) {
        auto disc = std::find_if(rec.endpoints.begin(), rec.endpoints.end(),
                                 [&](const EndpointEvent& e) { return e.guid == d.guid; });
        ASSERT_NE(disc, rec.endpoints.end()) << "description of an undiscovered endpoint " << d.guid;
        EXPECT_LT(disc->sequence, d.sequence) << "description before discovery of " << d.guid;
      }
    }
  }

  // Statistics: CPU time grows; the writers count what they sent.
  ASSERT_TRUE(rec.WaitFor([&](const Recorder& r) {
    int64_t first = -1, last = -1;
    for (const auto& s : r.statistics) {
      if (s.topic != 3 || s.guid != prefix) continue;
      const int64_t cpu = s.user_cpu_ns + s.kernel_cpu_ns;
      if (first < 0) first = cpu;
      last = cpu;
    }
    return first >= 0 && last > first;
  }, std::chrono::seconds(60)));
  // The temperature writer counts its samples and sees the publisher's own
  // temperature reader matched (DDS status counters).
  std::string temperatureWriter;
  {
    std::lock_guard<std::mutex> lock(rec.mutex);
    temperatureWriter = FindEndpoint(rec, "SensorTemperature", true, false)->guid;
  }
  ASSERT_TRUE(rec.WaitFor([&](const Recorder& r) {
    return std::any_of(r.statistics.begin(), r.statistics.end(), [&](const StatisticsEvent& s) {
      return s.topic == 4 && s.guid == temperatureWriter && s.sent_samples > 0 && s.matched >= 1;
    });
  }));

  // The publisher exits: every endpoint and the participant are reported
  // gone, with their last full records.
  EXPECT_EQ(pub.Stop(), 0);
  ASSERT_TRUE(rec.WaitFor([&](const Recorder& r) {
    size_t goneEndpoints = 0;
    for (const auto& e : r.endpoints)
      if (e.gone && e.guid.substr(0, 24) == prefix) goneEndpoints++;
    bool participantGone = std::any_of(r.participants.begin(), r.participants.end(),
                                       [&](const ParticipantEvent& p) { return p.gone && p.prefix == prefix; });
    return goneEndpoints >= 6 && participantGone;
  }));
  std::lock_guard<std::mutex> lock(rec.mutex);
  for (const auto& e : rec.endpoints) {
    if (!e.gone || e.guid.substr(0, 24) != prefix) continue;
    EXPECT_FALSE(e.topic.empty()) << e.guid;
    EXPECT_FALSE(e.type.empty()) << e.guid;
    if (e.topic == "SensorTemperature") {
      EXPECT_EQ(e.partitions, std::vector<std::string>{"sensors"});
    }
  }
  for (const auto& p : rec.participants)
    if (p.gone && p.prefix == prefix) {
      EXPECT_EQ(p.user_data, kUserData);
    }
}

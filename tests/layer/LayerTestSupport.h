// Test support for the middleware layer: a discovery recorder bound to a
// layer participant, polling waits, and child processes.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "vaduzedi.h"

namespace layertest {

// The GUID prefix as text (24 hex digits).
std::string PrefixText(const uint8_t* prefix);
std::string GuidText(const dds_Guid_t& guid);
std::string UserDataText(const dds_UserDataQosPolicy& ud);

struct ParticipantEvent {
  std::string prefix;
  std::string user_data;
  bool gone = false;
  uint8_t ipv4[4] = {0, 0, 0, 0};
  bool record_ok = false;  // the handle pointed to a well-formed record
  bool in_create_call = false;
  uint64_t sequence = 0;  // order among all recorded events
};

struct EndpointEvent {
  bool writer = false;
  std::string guid;  // prefix + entity id
  std::string topic;
  std::string type;
  std::vector<std::string> partitions;
  int reliability = 0;
  int durability = 0;
  int ownership = 0;
  bool gone = false;
  uint64_t sequence = 0;  // order among all recorded events
};

struct DescriptionEvent {
  int topic = 0;  // 0 participant, 1 writer, 2 reader
  std::string guid;
  uint32_t process_id = 0;
  std::string user_data;
  std::string type;
  std::string topic_name;
  bool meta_null = true;
  int reliability = 0;
  int durability = 0;
  int history_depth = 0;
  uint64_t sequence = 0;
};

struct StatisticsEvent {
  int topic = 0;  // 3 participant, 4 writer, 5 reader
  std::string guid;
  int64_t user_cpu_ns = 0;
  int64_t kernel_cpu_ns = 0;
  uint64_t rss = 0;
  uint64_t sent_samples = 0;
  int32_t matched = 0;
  int64_t duration_us = 0;
};

// A layer participant whose discovery callbacks and six monitoring
// listeners record what they see.
class Recorder {
 public:
  explicit Recorder(int domain, bool attachMonitoring = true, const char* name = "recorder", bool setContext = true);
  ~Recorder();

  _dds_DomainParticipant* Participant() const { return m_participant; }
  // Sets the participant's listener context (done by the constructor unless
  // told otherwise).
  void SetContext();
  // Attaches the recording listeners to the six builtin readers, with this
  // recorder as their listener context (or none).
  void AttachMonitoring(bool withContext = true);
  // Sets this recorder as the listener context of the six builtin readers.
  void SetMonitoringContext();
  // Deletes the participant now (the destructor does it otherwise).
  int Delete();

  // Waits until pred(*this) holds under the recorder's lock; polls.
  bool WaitFor(const std::function<bool(const Recorder&)>& pred,
               std::chrono::milliseconds timeout = std::chrono::seconds(30));

  std::vector<ParticipantEvent> participants;
  std::vector<EndpointEvent> endpoints;
  std::vector<DescriptionEvent> descriptions;
  std::vector<StatisticsEvent> statistics;
  int callbacksAfterDelete = 0;
  uint64_t nextSequence = 1;
  // Discovery callbacks that began, counted before they wait for the lock.
  std::atomic<int> discoveryCallbacksBegun{0};

  // Set while the test thread is inside a layer create call.
  static thread_local bool t_inCreate;

  mutable std::mutex mutex;
  std::condition_variable changed;
  bool deleted = false;

 private:
  static void OnParticipant(_dds_DomainParticipant*, const dds_ParticipantBuiltinTopicData*, dds_InstanceHandle_t);
  static void OnPublication(_dds_DomainParticipant*, const dds_PublicationBuiltinTopicData*, dds_InstanceHandle_t);
  static void OnSubscription(_dds_DomainParticipant*, const dds_SubscriptionBuiltinTopicData*, dds_InstanceHandle_t);
  template <int Topic>
  static void OnMonitoring(_dds_DataReader* reader);

  _dds_DomainParticipant* m_participant = nullptr;
};

// Discovery callbacks that found no listener context (process-wide).
int NullContextCallbacks();

// A child process (fork + exec), stopped with SIGTERM on destruction.
class ChildProcess {
 public:
  explicit ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env = {});
  ~ChildProcess();
  pid_t Pid() const { return m_pid; }
  // Sends sig and waits for the exit; returns the exit status (or -1).
  int Stop(int sig = 15, std::chrono::milliseconds timeout = std::chrono::seconds(30));

 private:
  pid_t m_pid = -1;
};

// Paths and settings given by the build.
std::string SamplePublisherPath();
std::string LoopbackConfigPath();
// Writes a Cyclone XML configuration for loopback into the test build
// directory and returns its file:// URI (for CYCLONEDDS_URI of programs not
// built on the layer).
std::string LoopbackCycloneUri();

}  // namespace layertest

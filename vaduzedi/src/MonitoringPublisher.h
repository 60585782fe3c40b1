// MonitoringPublisher: the thread that publishes, on the monitoring topics,
// what a layer participant is: a description of the participant and of each
// of its writers and readers (republished when it changes, disposed when
// the endpoint goes), and statistics once a second. The layer's own
// infrastructure endpoints are never described. The DCPS status getters
// reset their change fields on every read, so this thread is their only
// reader.
#pragma once

#include <dds/dds.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "GuidUtil.h"
#include "Participant.h"
#include "ProcessStatistics.h"

namespace vaduzedi {

class MonitoringPublisher {
 public:
  static constexpr std::chrono::milliseconds kStatisticsPeriod{1000};

  explicit MonitoringPublisher(Participant& participant);
  ~MonitoringPublisher();
  // Requests an early scan of the participant's endpoints.
  void Poke();
  void Stop();

 private:
  struct Endpoint {
    dds_entity_t entity = 0;
    bool is_writer = false;
    dds_Guid_t guid{};
    std::string topic_name;
    std::string type_name;
    std::string meta_string;
    bool has_meta_string = false;
    dds_DataWriterQos writer_qos{};
    dds_DataReaderQos reader_qos{};
    std::chrono::steady_clock::time_point first_seen;
    EndpointCounts last_counts;
    bool seen = false;
  };

  void Run();
  void PublishParticipantDescription();
  void ScanEndpoints();
  bool Describe(dds_entity_t entity, bool is_writer, Endpoint& out) const;
  void WriteDescription(const Endpoint& e);
  void DisposeEndpoint(const Endpoint& e);
  void PublishStatistics();

  Participant& m_participant;
  std::mutex m_mutex;
  std::condition_variable m_cv;
  bool m_poked = false;
  bool m_stop = false;
  std::thread m_thread;

  const std::chrono::steady_clock::time_point m_start;
  std::unordered_map<dds_Guid_t, Endpoint, GuidHash, GuidEqual> m_endpoints;
  ProcessStatistics::Sample m_lastCpu;
  EndpointCounts m_lastTotals;
};

}  // namespace vaduzedi

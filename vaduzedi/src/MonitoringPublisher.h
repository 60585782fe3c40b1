// MonitoringPublisher: publishes, on the monitoring topics, what a layer
// participant is: a description of the participant and of each
// of its writers and readers (republished when it changes, disposed when
// the endpoint goes), and statistics once a second. The layer's own
// infrastructure endpoints are never described. The DCPS status getters
// reset their change fields on every read, so this publisher is their only
// reader. The process's MonitoringPublisherThread runs every publisher.
#pragma once

#include <dds/dds.h>

#include <chrono>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "GuidUtil.h"
#include "Participant.h"
#include "ProcessStatistics.h"

namespace vaduzedi {

class MonitoringPublisher {
 public:
  static constexpr std::chrono::milliseconds kStatisticsPeriod{1000};

  // Adds the publisher to the process's publisher thread.
  explicit MonitoringPublisher(Participant& participant);
  ~MonitoringPublisher();
  // Requests an early scan of the participant's endpoints.
  void Poke();
  // Takes the publisher off the thread; once it returns, nothing of it runs.
  void Stop();

  // Run by the publisher thread only.
  // The first round: the participant's description.
  void Begin();
  // Describes new and changed endpoints, disposes gone ones.
  void ScanEndpoints();
  // The statistics of every endpoint and of the participant; `cpu` is the
  // process's CPU and memory read for this round.
  void PublishStatistics(const ProcessStatistics::Sample& cpu);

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
    // The Cyclone QoS it was described with: an entity already known whose
    // QoS is unchanged needs no new description (its GUID, topic and type
    // never change).
    std::shared_ptr<dds_qos_t> cyclone_qos;
    // The last write of its description succeeded. The writers never block:
    // a write that fails (a reader's resource limits full, too much data not
    // yet acknowledged) is made again at the next scan.
    bool described = false;
  };

  // True when the write succeeded.
  bool PublishParticipantDescription();
  bool Describe(dds_entity_t entity, bool is_writer, Endpoint& out) const;
  bool WriteDescription(const Endpoint& e);
  void DisposeEndpoint(const Endpoint& e);

  Participant& m_participant;

  const std::chrono::steady_clock::time_point m_start;
  std::unordered_map<dds_Guid_t, Endpoint, GuidHash, GuidEqual> m_endpoints;
  std::unordered_map<dds_entity_t, dds_Guid_t> m_byEntity;
  // Reused by the scans.
  std::shared_ptr<dds_qos_t> m_scratchQos;
  std::vector<dds_entity_t> m_groups;
  std::vector<dds_entity_t> m_children;
  ProcessStatistics::Sample m_lastCpu;
  EndpointCounts m_lastTotals;
  // The participant's description was written; tried again at each scan
  // until it is.
  bool m_participantDescribed = false;
};

}  // namespace vaduzedi

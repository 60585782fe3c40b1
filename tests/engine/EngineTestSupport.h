#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <vaduzedi.h>

#include "AnyMonitorWatcher.h"
#include "Guid.h"

// A Guid whose prefix bytes are seed, seed+1, ..., seed+11.
Guid MakeGuid(uint8_t seed, uint32_t entityId = 0);

dds_ParticipantBuiltinTopicData ParticipantData(Guid const& participant, std::string const& userData = "");

// Discovery record of an endpoint; `partitions` live in `storage`, which
// must outlive the record's use.
struct EndpointData {
  dds_PublicationBuiltinTopicData publication{};
  dds_SubscriptionBuiltinTopicData subscription{};
  std::vector<std::string> names;
  std::vector<char*> pointers;
};
void FillEndpoint(EndpointData& out, Guid const& endpoint, std::string const& topic, std::string const& type,
                  std::vector<std::string> const& partitions = {});

// A watcher that records every operation as "Operation PP:XX" (PP: the
// first prefix byte, XX: the low byte of the entity id, in hex) and may run a hook first.
class RecordingWatcher : public AnyMonitorWatcher {
 public:
  std::vector<std::string> Calls() const;
  void Clear();
  std::function<void(std::string const& operation, Guid const& guid)> hook;

  void OnParticipantDiscovered(Guid const& g) override { Add("ParticipantDiscovered", g); }
  void OnDataWriterDiscovered(Guid const& g) override { Add("DataWriterDiscovered", g); }
  void OnDataReaderDiscovered(Guid const& g) override { Add("DataReaderDiscovered", g); }
  void OnDataWriterQosChanged(Guid const& g) override { Add("DataWriterQosChanged", g); }
  void OnDataReaderQosChanged(Guid const& g) override { Add("DataReaderQosChanged", g); }
  void OnParticipantStatUpdated(Guid const& g) override { Add("ParticipantStatUpdated", g); }
  void OnDataWriterStatUpdated(Guid const& g) override { Add("DataWriterStatUpdated", g); }
  void OnDataReaderStatUpdated(Guid const& g) override { Add("DataReaderStatUpdated", g); }
  void OnParticipantDisposed(Guid const& g) override { Add("ParticipantDisposed", g); }
  void OnDataReaderDisposed(Guid const& g) override { Add("DataReaderDisposed", g); }
  void OnDataWriterDisposed(Guid const& g) override { Add("DataWriterDisposed", g); }

 private:
  void Add(std::string const& operation, Guid const& guid);
  mutable std::mutex m_mutex;
  std::vector<std::string> m_calls;
};

// "Operation PP:XX" as RecordingWatcher writes it.
std::string Call(std::string const& operation, Guid const& guid);

#include <gtest/gtest.h>

#include <memory>

#include "FakeMiddleware.h"
#include "Monitor.h"

// A Monitor on the test double, watching domain 0.
class MonitorTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Announces a writer with the given entity id (first time: discovered).
  void DiscoverWriter(Guid const& writer, unsigned long handle = 1, std::string const& topic = "Square");
  // Applies a writer statistics record to a known writer (one dispatch of
  // OnDataWriterStatUpdated).
  void WriterStatistics(Guid const& writer);

  std::unique_ptr<Monitor> monitor;
  _dds_DomainParticipant* participant = nullptr;
};

// A participant callback's instance handle: the address of a layer record
// of a remote participant at 127.0.0.1 (valid for the whole test run).
unsigned long LoopbackHandle();

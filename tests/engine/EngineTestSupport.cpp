/*
 * Builds GUIDs, discovery records and a loopback instance handle for the engine tests, and
 * implements the MonitorTest fixture, which starts a Monitor on domain 0 of the fake middleware
 * and then calls the Monitor's discovery and data entry points directly rather than through
 * middleware callbacks.
 */
#include "EngineTestSupport.h"

#include <cstdio>
#include <cstring>

Guid MakeGuid(uint8_t seed, uint32_t entityId) {
  Guid g;
  // The byte sum wraps: seed 0xFA gives FA, FB, ..., FF, 00, ..., 05.
  for (int i = 0; i < 12; ++i) g.prefix[i] = static_cast<uint8_t>(seed + i);
  g.entityId = entityId;
  return g;
}

dds_ParticipantBuiltinTopicData ParticipantData(Guid const& participant, std::string const& userData) {
  dds_ParticipantBuiltinTopicData data{};
  std::memcpy(data.key.value, participant.prefix, 12);
  std::memcpy(data.user_data.value, userData.data(), userData.size());
  data.user_data.size = static_cast<uint32_t>(userData.size());
  return data;
}

void FillEndpoint(EndpointData& out, Guid const& endpoint, std::string const& topic, std::string const& type,
                  std::vector<std::string> const& partitions) {
  out.names = partitions;
  out.pointers.clear();
  // pointers hold addresses inside the strings of out.names, so the partition lists stay usable
  // only while this EndpointData and its names are left unchanged.
  for (auto& name : out.names) out.pointers.push_back(&name[0]);
  auto fill = [&](auto& d) {
    std::memset(&d, 0, sizeof d);
    d.key.value[0] = endpoint.entityId;
    std::memcpy(d.participant_key.value, endpoint.prefix, 12);
    // After the memset, copying at most size-1 bytes always leaves a terminating zero; longer
    // names are cut.
    std::strncpy(d.topic_name, topic.c_str(), sizeof d.topic_name - 1);
    std::strncpy(d.type_name, type.c_str(), sizeof d.type_name - 1);
    d.partition.name._length = static_cast<uint32_t>(out.pointers.size());
    d.partition.name._maximum = d.partition.name._length;
    d.partition.name._buffer = out.pointers.empty() ? nullptr : out.pointers.data();
  };
  // The generic lambda fills both records alike, so one EndpointData can announce either a writer
  // or a reader.
  fill(out.publication);
  fill(out.subscription);
}

std::vector<std::string> RecordingWatcher::Calls() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_calls;
}

void RecordingWatcher::Clear() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_calls.clear();
}

void RecordingWatcher::Add(std::string const& operation, Guid const& guid) {
  // The hook runs before m_mutex is taken, so it may block or call back into the Monitor without
  // holding this watcher's lock.
  if (hook) hook(operation, guid);
  std::lock_guard<std::mutex> lock(m_mutex);
  m_calls.push_back(Call(operation, guid));
}

std::string Call(std::string const& operation, Guid const& guid) {
  char text[16];
  // MakeGuid(0x10, 0x102) prints as " 10:02".
  std::snprintf(text, sizeof text, " %02X:%02X", static_cast<unsigned>(guid.prefix[0]),
                static_cast<unsigned>(guid.entityId & 0xFF));
  return operation + text;
}

void MonitorTest::SetUp() {
  fake::Reset();
  monitor = std::make_unique<Monitor>();
  ASSERT_TRUE(monitor->StartMonitoring(0));
  participant = fake::ParticipantOf(0);
  ASSERT_NE(participant, nullptr);
}

void MonitorTest::TearDown() { monitor.reset(); }

void MonitorTest::DiscoverWriter(Guid const& writer, unsigned long handle, std::string const& topic) {
  EndpointData data;
  FillEndpoint(data, writer, topic, "ShapeType");
  monitor->OnRemotePublicationChanged(participant, data.publication, handle);
}

void MonitorTest::WriterStatistics(Guid const& writer) {
  DDSMonitoring_SimpleDataWriterEntityStatistics record{};
  std::memcpy(&record.guid, &writer, sizeof writer);
  monitor->DataProcess(0, record);
}

unsigned long LoopbackHandle() {
  static const dds_RemoteParticipantRecord record = [] {
    dds_RemoteParticipantRecord r{};
    r.magic = dds_REMOTE_PARTICIPANT_RECORD_MAGIC;
    r.ipv4[0] = 127;
    r.ipv4[3] = 1;
    return r;
  }();
  return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(&record));
}

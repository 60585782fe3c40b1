/*
 * Helpers the GUI tests share: reaching the running application and its main frame, draining the
 * frame's queued changes, building test GUIDs and entity ids, and playing a watched domain. A
 * TestDomain adds its domain to the Monitor's watch list when made and removes it when destroyed.
 * Its Add, Dispose, Describe and Statistics methods build discovery or monitoring records and pass
 * them to the Monitor's callbacks on the MiddlewareWorker thread through Call. Call waits for each
 * posted call unless m_overlapped is set. Records that point at strings are built inside the
 * posted work, so their pointers stay valid for the whole callback.
 */
#include "AppTestHarness.h"

#include "MiddlewareWorker.h"

#include "Monitor.h"
#include "MonitorFrame.h"
#include "ParticipantManager.h"
#include "ParticipantRef.h"
#include "VaduzEdiMonitorApp.h"

#include <gtest/gtest.h>
#include <wx/toplevel.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace guitest {

VaduzEdiMonitorApp& App() { return wxGetApp(); }

// Returns the first top-level MonitorFrame that is not being deleted, so a frame on its way out is
// passed over; returns nullptr when there is none.
MonitorFrame* Frame() {
  for (wxWindow* window : wxTopLevelWindows) {
    auto* frame = dynamic_cast<MonitorFrame*>(window);
    if (frame != nullptr && !frame->IsBeingDeleted()) return frame;
  }
  return nullptr;
}

// The first drain loops until DrainTick reports no work and the application has no pending
// changes. The idle ticks then let the frame reach its reconcile point, and the second drain
// handles whatever that produced. More than 10000 ticks fails the test; the ASSERT only leaves the
// lambda.
void DrainFrameUntilIdle() {
  MonitorFrame* frame = Frame();
  ASSERT_NE(frame, nullptr);
  const auto drain = [frame] {
    for (int ticks = 0; frame->DrainTick() || !App().GetPendingChanges().Empty(); ++ticks) {
      ASSERT_LT(ticks, 10000) << "the drain never ends";
    }
  };
  drain();
  for (int i = 0; i < MonitorFrame::kIdleTicksPerReconcile; ++i) frame->DrainTick();
  drain();
}

// Bytes 4 to 7 of the prefix hold `peer` high byte first: peer 0x01020304 gives 01 02 03 04 there.
Guid MakeGuid(uint32_t peer, uint32_t entityId) {
  Guid guid;
  // A prefix no real participant has: a fixed vendor-like head, the number.
  guid.prefix[0] = 0x7E;
  guid.prefix[1] = 0x57;
  for (int i = 0; i < 4; ++i) guid.prefix[4 + i] = static_cast<uint8_t>(peer >> (24 - 8 * i));
  guid.prefix[11] = 0x01;
  guid.entityId = entityId;
  return guid;
}

// `n` is shifted above the low byte, and the low byte is the fixed kind value. For example,
// UserWriterId(3) is 0x302 and BuiltinReaderId(1) is 0x1C7.
uint32_t UserWriterId(uint32_t n) { return (n << 8) | 0x02u; }
uint32_t UserReaderId(uint32_t n) { return (n << 8) | 0x07u; }
uint32_t BuiltinWriterId(uint32_t n) { return (n << 8) | 0xC2u; }
uint32_t BuiltinReaderId(uint32_t n) { return (n << 8) | 0xC7u; }

// Posts the work to the middleware worker and blocks until it has run.
void OnWorkerThread(std::function<void()> const& work) {
  MiddlewareWorker& worker = MiddlewareWorker::Instance();
  worker.Wait(worker.Post(work));
}

namespace {

dds_UserDataQosPolicy UserData(std::string const& text) {
  dds_UserDataQosPolicy data{};
  // Text longer than the value buffer is cut to fit, and no terminator is added; size records the
  // bytes copied.
  const size_t size = std::min(text.size(), sizeof data.value);
  std::memcpy(data.value, text.data(), size);
  data.size = static_cast<uint32_t>(size);
  return data;
}

// Discovery data of an endpoint; the partition names live in `names` and
// `pointers`, which must outlive the call that gets the data.
template <class Data>
Data EndpointData(Endpoint const& endpoint, std::vector<std::string>& names, std::vector<char*>& pointers) {
  Data data;
  // The zeroed record, with strncpy limited to size minus one, keeps the topic and type names
  // terminated even when they are cut short.
  std::memset(&data, 0, sizeof data);
  data.key.value[0] = endpoint.guid.entityId;
  std::memcpy(data.participant_key.value, endpoint.guid.prefix, sizeof endpoint.guid.prefix);
  std::strncpy(data.topic_name, endpoint.topicName.c_str(), sizeof data.topic_name - 1);
  std::strncpy(data.type_name, endpoint.typeName.c_str(), sizeof data.type_name - 1);
  data.reliability.kind = endpoint.reliability;
  // The partition pointers point into `names`, the caller's copy, not into the endpoint. With no
  // partitions the buffer is nullptr and the length is 0.
  names = endpoint.partitions;
  pointers.clear();
  for (auto& name : names) pointers.push_back(&name[0]);
  data.partition.name._length = static_cast<uint32_t>(pointers.size());
  data.partition.name._maximum = data.partition.name._length;
  data.partition.name._buffer = pointers.empty() ? nullptr : pointers.data();
  return data;
}

// Calls the Monitor's publication callback on the calling thread.
void AnnouncePublication(_dds_DomainParticipant* p, Endpoint const& writer, unsigned long handle) {
  std::vector<std::string> names;
  std::vector<char*> pointers;
  const auto data = EndpointData<dds_PublicationBuiltinTopicData>(writer, names, pointers);
  App().GetMonitor().OnRemotePublicationChanged(p, data, handle);
}

}  // namespace

// A domain that cannot be watched fails the test but still makes the object; Watched() reports the
// real state.
TestDomain::TestDomain(int domainId) : m_domainId(domainId) {
  EXPECT_TRUE(App().AddWatchDomain(domainId)) << "domain " << domainId << " cannot be watched";
}

TestDomain::~TestDomain() {
  // No call may reach the domain's participant once it is gone.
  WaitForCalls();
  if (Watched()) App().RemoveWatchedDomain(m_domainId);
}

void TestDomain::WaitForCalls(bool processGuiEvents) { MiddlewareWorker::Instance().WaitAll(processGuiEvents); }

void TestDomain::Call(std::function<void()> call) {
  MiddlewareWorker& worker = MiddlewareWorker::Instance();
  const uint64_t ticket = worker.Post(std::move(call));
  // With m_overlapped set, the call is only posted, so several calls may run while the test goes
  // on; WaitForCalls joins them.
  if (!m_overlapped) worker.Wait(ticket);
}

bool TestDomain::Watched() const {
  const std::vector<int> ids = App().GetMonitor().GetWatchedDomainIdList();
  return std::find(ids.begin(), ids.end(), m_domainId) != ids.end();
}

// Reaches the participant through the subscriber of its builtin participant-description reader. It
// fails the test and returns nullptr if the domain is unwatched or has no such reader.
_dds_DomainParticipant* TestDomain::Participant() const {
  if (!Watched()) {
    ADD_FAILURE() << "domain " << m_domainId << " is not watched";
    return nullptr;
  }
  // The Monitor holds the participant while the domain is watched; this
  // handle only finds it.
  ParticipantRef ref = ParticipantManager::GetInstance()->GetParticipant(m_domainId);
  _dds_DataReader* reader = ref.GetBuiltinReader("dds_DomainParticipantDescription");
  if (reader == nullptr) {
    ADD_FAILURE() << "no monitoring participant in domain " << m_domainId;
    return nullptr;
  }
  return dds_Subscriber_get_participant(dds_DataReader_get_subscriber(reader));
}

void TestDomain::AddParticipant(Guid const& participant, std::string const& userData, std::array<uint8_t, 4> ip) {
  _dds_DomainParticipant* p = Participant();
  if (p == nullptr) return;
  dds_ParticipantBuiltinTopicData data{};
  std::memcpy(data.key.value, participant.prefix, sizeof participant.prefix);
  data.user_data = UserData(userData);
  // The record lives on the worker's stack inside the lambda, so its address is a handle that
  // stays valid only until OnRemoteParticipantChanged returns.
  Call([p, data, participant, ip] {
    // The handle is the address of the participant's record, which lives
    // for the call.
    dds_RemoteParticipantRecord record{};
    record.magic = dds_REMOTE_PARTICIPANT_RECORD_MAGIC;
    std::memcpy(record.ipv4, ip.data(), sizeof record.ipv4);
    std::memcpy(&record.guid, &participant, sizeof record.guid);
    const auto handle = static_cast<unsigned long>(reinterpret_cast<uintptr_t>(&record));
    record.handle = handle;
    App().GetMonitor().OnRemoteParticipantChanged(p, data, handle);
  });
}

void TestDomain::DisposeParticipant(Guid const& participant, std::string const& userData) {
  _dds_DomainParticipant* p = Participant();
  if (p == nullptr) return;
  dds_ParticipantBuiltinTopicData data{};
  std::memcpy(data.key.value, participant.prefix, sizeof participant.prefix);
  data.user_data = UserData(userData);
  // Handle 0 marks the participant as gone.
  Call([p, data] { App().GetMonitor().OnRemoteParticipantChanged(p, data, 0); });
}

// As with participants, handle 1 announces an endpoint and handle 0 disposes of it.
void TestDomain::AddWriter(Endpoint const& writer) { Publication(writer, 1); }
void TestDomain::DisposeWriter(Endpoint const& writer) { Publication(writer, 0); }
void TestDomain::AddReader(Endpoint const& reader) { Subscription(reader, 1); }
void TestDomain::DisposeReader(Endpoint const& reader) { Subscription(reader, 0); }

// Runs the publication callback right here, not on the worker, so it runs at once and is not
// ordered with calls already posted.
void TestDomain::AddWriterOnThisThread(Endpoint const& writer) {
  if (_dds_DomainParticipant* p = Participant()) AnnouncePublication(p, writer, 1);
}

void TestDomain::Publication(Endpoint const& writer, unsigned long handle) {
  _dds_DomainParticipant* p = Participant();
  if (p == nullptr) return;
  Call([p, writer, handle] { AnnouncePublication(p, writer, handle); });
}

void TestDomain::Subscription(Endpoint const& reader, unsigned long handle) {
  _dds_DomainParticipant* p = Participant();
  if (p == nullptr) return;
  Call([p, reader, handle] {
    std::vector<std::string> names;
    std::vector<char*> pointers;
    const auto data = EndpointData<dds_SubscriptionBuiltinTopicData>(reader, names, pointers);
    // The callback is called by its name as it stands.
    App().GetMonitor().OnRemoveSubscriptionChanged(p, data, handle);
  });
}

void TestDomain::DescribeParticipant(Guid const& participant, uint32_t processId, std::string const& userData,
                                     bool autoenable) {
  DDSMonitoring_DomainParticipantDescription record;
  std::memset(&record, 0, sizeof record);
  std::memcpy(record.guid_prefix, participant.prefix, sizeof record.guid_prefix);
  record.domain_id = m_domainId;
  record.process_id = processId;
  record.user_data = UserData(userData);
  record.entity_factory.autoenable_created_entities = autoenable;
  const int domainId = m_domainId;
  Call([domainId, record] { App().GetMonitor().DataProcess(domainId, record); });
}

void TestDomain::DescribeWriter(Endpoint const& writer, std::string const& metaString, dds_DataWriterQos const& qos) {
  const int domainId = m_domainId;
  // The strings are captured by value, so the c_str pointers stored in the record stay valid until
  // DataProcess returns.
  Call([domainId, writer, metaString, qos] {
    DDSMonitoring_DataWriterDescription record;
    std::memset(&record, 0, sizeof record);
    std::memcpy(&record.guid, &writer.guid, sizeof record.guid);
    // The participant GUID is the writer's GUID with its entity id set to zero.
    std::memcpy(&record.participant_guid, &writer.guid, sizeof record.participant_guid);
    record.participant_guid.entity_id = 0;
    record.domain_id = domainId;
    record.topic_name = writer.topicName.c_str();
    record.type_name = writer.typeName.c_str();
    record.meta_string = metaString.c_str();
    std::memcpy(&record.qos, &qos, sizeof record.qos);
    App().GetMonitor().DataProcess(domainId, record);
  });
}

void TestDomain::DescribeReader(Endpoint const& reader, std::string const& metaString, dds_DataReaderQos const& qos) {
  const int domainId = m_domainId;
  Call([domainId, reader, metaString, qos] {
    DDSMonitoring_DataReaderDescription record;
    std::memset(&record, 0, sizeof record);
    std::memcpy(&record.guid, &reader.guid, sizeof record.guid);
    std::memcpy(&record.participant_guid, &reader.guid, sizeof record.participant_guid);
    record.participant_guid.entity_id = 0;
    record.domain_id = domainId;
    record.topic_name = reader.topicName.c_str();
    record.type_name = reader.typeName.c_str();
    record.meta_string = metaString.c_str();
    std::memcpy(&record.qos, &qos, sizeof record.qos);
    App().GetMonitor().DataProcess(domainId, record);
  });
}

void TestDomain::WriterStatistics(Guid const& writer, DDSMonitoring_SimpleDataWriterEntityStatistics record) {
  // The record is taken by value; only its guid is overwritten before it is posted.
  std::memcpy(&record.guid, &writer, sizeof record.guid);
  const int domainId = m_domainId;
  Call([domainId, record] { App().GetMonitor().DataProcess(domainId, record); });
}

void TestDomain::ReaderStatistics(Guid const& reader, DDSMonitoring_SimpleDataReaderEntityStatistics record) {
  std::memcpy(&record.guid, &reader, sizeof record.guid);
  const int domainId = m_domainId;
  Call([domainId, record] { App().GetMonitor().DataProcess(domainId, record); });
}

void TestDomain::ParticipantStatistics(Guid const& participant,
                                       DDSMonitoring_SimpleDomainParticipantEntityStatistics record) {
  std::memcpy(record.guid_prefix, participant.prefix, sizeof record.guid_prefix);
  const int domainId = m_domainId;
  Call([domainId, record] { App().GetMonitor().DataProcess(domainId, record); });
}

}  // namespace guitest

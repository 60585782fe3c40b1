/*
 * Fills the QoS and status property grids of the main window from the record of the selected
 * entity. SelectEntity stores the record and calls UpdateEntityStatus, which takes the engine's
 * entity read lock, freezes the grids and branches on the record's dynamic type. For a reader or
 * writer, FillEndpointQosPage fills the QoS page; for a participant, the QoS rows are set
 * directly. The matching Assign*Status then fills the status grid. Each Assign*Status first calls
 * SetStatusVisibility, so the status grid shows only the categories of that kind, and then writes
 * the counters through the formatting helpers in the anonymous namespace.
 */
#include "MonitorFrame.h"

#include "EndpointInfo.h"
#include "GuidText.h"
#include "Monitor.h"
#include "ParticipantInfo.h"
#include "ParticipantNamesAndStatisticsTexts.h"
#include "QosGridBuilders.h"
#include "ReaderInfo.h"
#include "Utf8Text.h"
#include "WriterInfo.h"

#include <wx/propgrid/advprops.h>
#include <wx/propgrid/props.h>
#include <wx/wupdlock.h>

#include <cinttypes>
#include <optional>

// The QoS and status grids of the selected entity.

namespace {

// Names of the DDS QoS policies by policy id.
const char* const QOS_POLICY_NAMES[] = {
    "Invalid",           "UserData",           "Durability",         "Presentation",
    "Deadline",          "LatencyBudget",      "Ownership",          "OwnershipStrength",
    "Liveliness",        "TimeBasedFilter",    "Partition",          "Reliability",
    "DestinationOrder",  "History",            "ResourceLimits",     "EntityFactory",
    "WriterDataLifecycle", "ReaderDataLifecycle", "TopicData",       "TransportPriority",
    "Lifespan",          "DurabilityService",  "DataRepresentation", "TypeConsistencyEnforcement",
    "Property",          "DataTags",
};

// Reasons of the sample-rejected and sample-lost statuses.
const char* const SAMPLE_REJECTED_STATUS_KIND[] = {
    "NOT_REJECTED",
    "REJECTED_BY_INSTANCES_LIMIT",
    "REJECTED_BY_SAMPLES_LIMIT",
    "REJECTED_BY_SAMPLES_PER_INSTANCE_LIMIT",
};

// An id or reason that a peer sent outside the table shows as its number.
template <size_t N>
wxString TableText(const char* const (&table)[N], int32_t index) {
  // The index is checked to be non-negative before it is compared with N. For example, policy id
  // 25 gives "DataTags", while 26 or -1 give the text "26" or "-1"; the four-entry reason table
  // behaves the same way.
  if (index >= 0 && static_cast<size_t>(index) < N) return table[index];
  return wxString::Format("%" PRId32, index);
}

// Writes a count with its change since the previous statistics: count 5 and change 2 give "5 ( + 2
// )".
wxString ToString(CountAndChange const& value) { return wxString::Format("%d ( + %d )", value.count, value.change); }

wxString CountAndChangeText(int32_t count, int32_t change) { return ToString(CountAndChange{count, change}); }

// Packet rows have no space before the parenthesis: 120 packets with 4 new give "120( + 4 )". Both
// fields are cast to uint64_t so they match the PRIu64 format.
wxString PacketCountText(DDSMonitoring_PacketStatistics const& s) {
  return wxString::Format("%" PRIu64 "( + %" PRIu64 " )", static_cast<uint64_t>(s.count),
                          static_cast<uint64_t>(s.count_change));
}

wxString PacketBytesText(DDSMonitoring_PacketStatistics const& s) {
  return wxString::Format("%" PRIu64 "( + %" PRIu64 " )", static_cast<uint64_t>(s.bytes),
                          static_cast<uint64_t>(s.bytes_change));
}

// Times are printed as nanoseconds with their change: 1500 and 20 give "1500 nsec ( + 20)".
wxString CpuTimeText(int64_t time, int64_t change) {
  return wxString::Format("%" PRId64 " nsec ( + %" PRId64 ")", time, change);
}

// Only the byte total is shown, with no change part.
wxString MemoryText(uint64_t bytes) { return wxString::Format("%" PRIu64 " bytes", bytes); }

// The numeric sample rows take a wxLongLong variant rather than text, so the uint64_t is converted
// to the signed wxLongLong_t.
wxVariant Counter(uint64_t value) { return wxVariant(wxLongLong(static_cast<wxLongLong_t>(value))); }

// Status rows hold text, so each formatted value is wrapped in a string variant.
void SetText(wxPGProperty* property, wxString const& text) { property->SetValue(wxVariant(text)); }

// Writes the four numeric rows of one sample category, sent or received, from a single statistics
// record; the caller chooses which set of rows.
void SetSampleRows(wxPGProperty* count, wxPGProperty* countChange, wxPGProperty* bytes, wxPGProperty* bytesChange,
                   DDSMonitoring_PacketStatistics const& s) {
  // Count and change go into separate rows here, unlike the text rows, which combine them into one
  // string.
  count->SetValue(Counter(s.count));
  countChange->SetValue(Counter(s.count_change));
  bytes->SetValue(Counter(s.bytes));
  bytesChange->SetValue(Counter(s.bytes_change));
}

// The rows of an endpoint's QoS page.
template <class Qos, class Sedp, class Info>
void FillEndpointQosPage(wxPropertyGridManager* manager, wxPropertyGridPage* page, Info const& endpoint) {
  // Partition names are converted from UTF-8 one by one. The row is looked up by name, and nothing
  // is set when the page has no "partition" row.
  wxArrayString partitions;
  for (auto const& name : endpoint.m_partitions) partitions.Add(Utf8Text(name));
  if (wxPGProperty* row = page->GetPropertyByName("partition")) row->SetValue(wxVariant(partitions));
  // m_fullQos decides which rows are shown and filled: either the full endpoint QoS type or the
  // discovery builtin-topic data. Through Qos and Sedp, the same template serves both readers and
  // writers.
  if (endpoint.m_fullQos) {
    SetVisibleQosProperty<Qos>(page);
    SetQosProperty<Qos>(page, endpoint.GetQos());
  } else {
    SetVisibleQosProperty<Sedp>(page);
    SetQosProperty<Sedp>(page, endpoint.GetSedp());
  }
  manager->SelectPage(page);
  // The identity rows below are written on every fill, whichever QoS type was chosen above.
  page->SetPropertyValue("guid", GuidToStr(endpoint.m_guid));
  page->SetPropertyValue("topic name", Utf8Text(endpoint.GetTopicName()));
  page->SetPropertyValue("actual topic name", Utf8Text(endpoint.GetActualTopicName()));
  page->SetPropertyValue("type name", Utf8Text(endpoint.GetTypeName()));
  page->SetPropertyValue("full qos", endpoint.m_fullQos);
  page->SetPropertyValue("disposed", endpoint.m_disposed);
}


}  // namespace

// An empty pointer clears the selection and leaves both grids showing what they last held. A new
// selection always refills the QoS rows, because qos defaults to true.
void MonitorFrame::SelectEntity(std::shared_ptr<EntityInfo> const& entity) {
  m_selectedEntity = entity;
  if (entity) UpdateEntityStatus(entity->m_guid);
}

void MonitorFrame::UpdateEntityStatus(Guid const& guid, bool qos) {
  // Notices about any other entity return at once. The Guid comparison is the only filter, so
  // callers may pass every change they see.
  if (!m_selectedEntity || m_selectedEntity->m_guid != guid) return;
  // Middleware threads write the record under the engine's lock; the grids
  // read it under the same lock. Nothing here waits for another thread.
  EntityReadLock lock = Monitor::GetInstance().LockEntities();
  // Frozen while they are filled: each row set otherwise paints the grid at
  // once, and with it whatever else of the window waits to be painted. A
  // grid in which the operator has selected a row is left as it is:
  // thawing it would make that row's editor again.
  std::optional<wxWindowUpdateLocker> qosFrozen;
  std::optional<wxWindowUpdateLocker> statusFrozen;
  // A grid with an open editor (a non-null GetEditorControl) is not frozen. The lockers that were
  // emplaced thaw their grids when the function returns, after every row has been set.
  if (m_qosGridManager->GetGrid()->GetEditorControl() == nullptr) qosFrozen.emplace(m_qosGridManager);
  if (m_statusGridManager->GetGrid()->GetEditorControl() == nullptr) statusFrozen.emplace(m_statusGridManager);
  // Statistics alone leave an endpoint's QoS rows as they are, unless what
  // they show changed since they were filled: discovery of a known endpoint
  // changes its record without a notice of its own. Every fill with `qos`
  // true is of the selected record, so the count kept is that record's.
  const auto qosRowsDue = [&](EndpointInfo const& endpoint) {
    // With qos true the rows are always refilled. With qos false they are refilled only when the
    // count moved: if the shown count is 3 and the record now reports 4, the rows are refilled and
    // 4 is stored; if it still reports 3, they are skipped.
    if (!qos && endpoint.GetQosChangeCount() == m_shownQosChangeCount) return false;
    m_shownQosChangeCount = endpoint.GetQosChangeCount();
    return true;
  };
  // The record's dynamic type selects the branch, and ReaderInfo is tried first. A record that is
  // none of the three types leaves both grids as they are.
  if (auto reader = std::dynamic_pointer_cast<ReaderInfo>(m_selectedEntity)) {
    if (qosRowsDue(*reader)) {
      FillEndpointQosPage<dds_DataReaderQos, dds_SubscriptionBuiltinTopicData>(m_qosGridManager, m_readerQosPage,
                                                                                *reader);
    }
    // Status rows are written on every call, whether or not the QoS rows were refilled just above.
    AssignReaderStatus(reader);
  } else if (auto writer = std::dynamic_pointer_cast<WriterInfo>(m_selectedEntity)) {
    if (qosRowsDue(*writer)) {
      FillEndpointQosPage<dds_DataWriterQos, dds_PublicationBuiltinTopicData>(m_qosGridManager, m_writerQosPage,
                                                                               *writer);
    }
    AssignWriterStatus(writer);
  } else if (auto participant = std::dynamic_pointer_cast<ParticipantInfo>(m_selectedEntity)) {
    // A participant's QoS rows have no change count, so they are refilled on every call,
    // statistics notices included.
    m_participantQosPage->SetPropertyValue("guid", GuidToStr(participant->m_guid));
    m_participantQosPage->SetPropertyValue("domain id", wxString::Format("%" PRId32, participant->m_domainId));
    m_participantQosPage->SetPropertyValue("process id", wxVariant(wxULongLong(participant->m_processId)));
    SetQosProperty<dds_DomainParticipantQos>(m_participantQosPage, participant->GetQos());
    // The participant page is selected after its rows are set, while the endpoint helper selects
    // its page before writing the identity rows.
    m_qosGridManager->SelectPage(m_participantQosPage);
    AssignParticipantStatus(participant);
  }
}

// Which status categories (and the "recv" packet rows) each kind shows.
void MonitorFrame::SetStatusVisibility(StatusKind kind) {
  // Each entry lists one category or row and the kinds of entity it is shown for.
  struct Row {
    wxPGProperty* row;
    bool participant, writer, reader;
  };
  const Row rows[] = {
      {m_sampleSendingCategory, true, true, false},
      {m_sampleReceptionCategory, true, false, true},
      {m_processCategory, true, false, false},
      {m_livelinessLostCategory, false, true, false},
      {m_livelinessChangedCategory, false, false, true},
      {m_offeredDeadlineMissedCategory, false, true, false},
      {m_requestedDeadlineMissedCategory, false, false, true},
      {m_offeredIncompatibleQosCategory, false, true, false},
      {m_requestedIncompatibleQosCategory, false, false, true},
      {m_publicationMatchedCategory, false, true, false},
      {m_subscriptionMatchedCategory, false, false, true},
      {m_sampleRejectedCategory, false, false, true},
      {m_sampleLostCategory, false, false, true},
      {m_unicastRecvPacketCountProperty, true, false, false},
      {m_unicastRecvPacketBytesProperty, true, false, false},
      {m_multicastRecvPacketCountProperty, true, false, false},
      {m_multicastRecvPacketBytesProperty, true, false, false},
      {m_sharedMemoryRecvPacketCountProperty, true, false, false},
      {m_sharedMemoryRecvPacketBytesProperty, true, false, false},
  };
  // Every listed row is checked on each call, so switching between kinds leaves no category of the
  // previous kind visible.
  for (auto const& r : rows) {
    const bool shown = kind == StatusKind::Participant ? r.participant
                       : kind == StatusKind::Writer    ? r.writer
                                                       : r.reader;
    // Only a change: hiding or showing a category deselects its rows, and
    // this runs on every statistics update of the shown entity.
    const bool hidden = r.row->HasFlag(wxPG_PROP_HIDDEN) != 0;
    // Hide runs only when the current state is wrong. A hidden row that should be shown gets
    // Hide(false), and a visible row that should not be shown gets Hide(true). wxPG_RECURSE
    // applies the change to the category's child rows as well.
    if (hidden == shown) r.row->Hide(!shown, wxPG_RECURSE);
  }
}

void MonitorFrame::AssignWriterStatus(std::shared_ptr<WriterInfo> const& writer) {
  // Categories that belong only to readers or participants are hidden before the writer's rows are
  // written.
  SetStatusVisibility(StatusKind::Writer);
  WriterInfo const& w = *writer;
  SetSampleRows(m_sentSampleCountProperty, m_sentSampleCountChangeProperty, m_sentSampleBytesProperty,
                m_sentSampleBytesChangeProperty, w.GetSentSampleStats());
  SetText(m_livelinessLostCountProperty, ToString(w.GetLivelinessLostStatus()));
  SetText(m_offeredDeadlineMissedCountProperty, ToString(w.GetOfferedDeadlineMissedStatus()));
  auto const& incompatible = w.GetOfferedIncompatibleQosStatus();
  SetText(m_offeredIncompatibleQosCountProperty,
          CountAndChangeText(incompatible.total_count, incompatible.total_count_change));
  // The last incompatible policy id is shown by name from QOS_POLICY_NAMES, or as its number when
  // it falls outside the table.
  SetText(m_offeredIncompatibleQosLastPolicyIdProperty, TableText(QOS_POLICY_NAMES, incompatible.last_policy_id));
  auto const& matched = w.GetPublicationMatchedStatusStatistics();
  SetText(m_publicationMatchedTotalCountProperty, CountAndChangeText(matched.total_count, matched.total_count_change));
  SetText(m_publicationMatchedCurrentCountProperty,
          CountAndChangeText(matched.current_count, matched.current_count_change));
  // Each transport's sent statistics are fetched twice, once for the count row and once for the
  // bytes row.
  SetText(m_unicastSentPacketCountProperty, PacketCountText(w.GetSentUnicastStats()));
  SetText(m_unicastSentPacketBytesProperty, PacketBytesText(w.GetSentUnicastStats()));
  SetText(m_multicastSentPacketCountProperty, PacketCountText(w.GetSentMulticastStats()));
  SetText(m_multicastSentPacketBytesProperty, PacketBytesText(w.GetSentMulticastStats()));
  SetText(m_sharedMemorySentPacketCountProperty, PacketCountText(w.GetSentShmemStats()));
  SetText(m_sharedMemorySentPacketBytesProperty, PacketBytesText(w.GetSentShmemStats()));
}

void MonitorFrame::AssignReaderStatus(std::shared_ptr<ReaderInfo> const& reader) {
  SetStatusVisibility(StatusKind::Reader);
  ReaderInfo const& r = *reader;
  SetSampleRows(m_recvSampleCountProperty, m_recvSampleCountChangeProperty, m_recvSampleBytesProperty,
                m_recvSampleBytesChangeProperty, r.GetRecvSampleStats());
  auto const& rejected = r.GetSampleRejectedStatus();
  SetText(m_sampleRejectedCountProperty, CountAndChangeText(rejected.total_count, rejected.total_count_change));
  // Both last-reason rows, for sample rejected here and sample lost below, take their names from
  // the same SAMPLE_REJECTED_STATUS_KIND table.
  SetText(m_sampleRejectedLastReasonProperty, TableText(SAMPLE_REJECTED_STATUS_KIND, rejected.last_reason));
  auto const& liveliness = r.GetLivelinessChangedStatus();
  SetText(m_livelinessChangedAliveCountProperty,
          CountAndChangeText(liveliness.alive_count, liveliness.alive_count_change));
  SetText(m_livelinessChangedNotAliveCountProperty,
          CountAndChangeText(liveliness.not_alive_count, liveliness.not_alive_count_change));
  SetText(m_requestedDeadlineMissedCountProperty, ToString(r.GetRequestedDeadlineMissedStatus()));
  auto const& incompatible = r.GetRequestedIncompatibleQosStatus();
  SetText(m_requestedIncompatibleQosCountProperty,
          CountAndChangeText(incompatible.total_count, incompatible.total_count_change));
  SetText(m_requestedIncompatibleQosLastPolicyIdProperty, TableText(QOS_POLICY_NAMES, incompatible.last_policy_id));
  auto const& lost = r.GetSampleLostStatus();
  SetText(m_sampleLostCountProperty, CountAndChangeText(lost.total_count, lost.total_count_change));
  SetText(m_sampleLostLastReasonProperty, TableText(SAMPLE_REJECTED_STATUS_KIND, lost.last_reason));
  auto const& matched = r.GetSubscriptionMatchedStatus();
  SetText(m_subscriptionMatchedTotalCountProperty,
          CountAndChangeText(matched.total_count, matched.total_count_change));
  SetText(m_subscriptionMatchedCurrentCountProperty,
          CountAndChangeText(matched.current_count, matched.current_count_change));
  // A reader writes the same sent-packet rows as a writer. Its received-packet rows stay hidden,
  // because SetStatusVisibility shows them only for participants.
  SetText(m_unicastSentPacketCountProperty, PacketCountText(r.GetSentUnicastStats()));
  SetText(m_unicastSentPacketBytesProperty, StatBytesToString(r.GetSentUnicastStats()));
  SetText(m_multicastSentPacketCountProperty, PacketCountText(r.GetSentMulticastStats()));
  SetText(m_multicastSentPacketBytesProperty, StatBytesToString(r.GetSentMulticastStats()));
  SetText(m_sharedMemorySentPacketCountProperty, PacketCountText(r.GetSentShmemStats()));
  SetText(m_sharedMemorySentPacketBytesProperty, PacketBytesText(r.GetSentShmemStats()));
}

void MonitorFrame::AssignParticipantStatus(std::shared_ptr<ParticipantInfo> const& participant) {
  // A participant shows the sample-sending, sample-reception and process categories, plus the
  // received-packet rows.
  SetStatusVisibility(StatusKind::Participant);
  ParticipantInfo const& p = *participant;
  SetSampleRows(m_sentSampleCountProperty, m_sentSampleCountChangeProperty, m_sentSampleBytesProperty,
                m_sentSampleBytesChangeProperty, p.GetSentSampleStats());
  // Both directions of sample statistics are written, into the same rows that writers and readers
  // use separately.
  SetSampleRows(m_recvSampleCountProperty, m_recvSampleCountChangeProperty, m_recvSampleBytesProperty,
                m_recvSampleBytesChangeProperty, p.GetRecvSampleStats());
  // Each entry binds the four rows of one transport to references into the participant's sent and
  // received statistics. These references stay valid through the loop because `participant` holds
  // the record.
  struct Transport {
    wxPGProperty *sentCount, *sentBytes, *recvCount, *recvBytes;
    DDSMonitoring_PacketStatistics const &sent, &recv;
  };
  const Transport transports[] = {
      {m_unicastSentPacketCountProperty, m_unicastSentPacketBytesProperty, m_unicastRecvPacketCountProperty,
       m_unicastRecvPacketBytesProperty, p.GetSentUnicastStats(), p.GetRecvUnicastStats()},
      {m_multicastSentPacketCountProperty, m_multicastSentPacketBytesProperty, m_multicastRecvPacketCountProperty,
       m_multicastRecvPacketBytesProperty, p.GetSentMulticastStats(), p.GetRecvMulticastStats()},
      {m_sharedMemorySentPacketCountProperty, m_sharedMemorySentPacketBytesProperty,
       m_sharedMemoryRecvPacketCountProperty, m_sharedMemoryRecvPacketBytesProperty, p.GetSentShmemStats(),
       p.GetRecvShmemStats()},
  };
  // For each of unicast, multicast and shared memory, the sent and received count and byte rows
  // are formatted by StatCountToString and StatBytesToString.
  for (auto const& t : transports) {
    SetText(t.sentCount, StatCountToString(t.sent));
    SetText(t.sentBytes, StatBytesToString(t.sent));
    SetText(t.recvCount, StatCountToString(t.recv));
    SetText(t.recvBytes, StatBytesToString(t.recv));
  }
  // CPU times are shown in nanoseconds with their change since the last statistics; the memory
  // rows show only byte totals.
  SetText(m_kernelCpuTimeProperty, CpuTimeText(p.m_kernelCpuTime, p.m_kernelCpuTimeChange));
  SetText(m_userCpuTimeProperty, CpuTimeText(p.m_userCpuTime, p.m_userCpuTimeChange));
  SetText(m_totalMemoryBytesProperty, MemoryText(p.m_totalMemoryBytes));
  SetText(m_physicalMemoryBytesProperty, MemoryText(p.m_physicalMemoryBytes));
}

#include "MonitorFrame.h"

#include "CapturedData.h"
#include "CapturedDataListDialog.h"
#include "ConfigDialog.h"
#include "DataCaptureManager.h"
#include "DomainStatusPanel.h"
#include "EndpointInfo.h"
#include "GuidClientData.h"
#include "GuidText.h"
#include "GuidTreeItemData.h"
#include "Monitor.h"
#include "NewStartPage.h"
#include "ParticipantInfo.h"
#include "ParticipantNamesAndStatisticsTexts.h"
#include "ParticipantStatusPanel.h"
#include "QosGridBuilders.h"
#include "ReaderInfo.h"
#include "TopicStatusPanel.h"
#include "TreeNodeData.h"
#include "Utf8Text.h"
#include "VaduzEdiMonitorApp.h"
#include "WriterInfo.h"

#include <gio/gio.h>
#include <wx/app.h>
#include <wx/event.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/textdlg.h>
#include <wx/valtext.h>
#include <wx/icon.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/mstream.h>
#include <wx/propgrid/advprops.h>
#include <wx/propgrid/props.h>
#include <wx/settings.h>

#include <algorithm>
#include <cinttypes>
#include <iterator>
#include <map>
#include <set>
#include <unordered_map>

extern "C" {
#include "gresource.h"
}

namespace {

const char* const FULL_QOS_HELP =
    "If the monitor application does not receive monitoring data,it displays the entity's QoS using SEDP "
    "messages.In this case, not all QoS are known,so we mark it as False.";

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
  if (index >= 0 && static_cast<size_t>(index) < N) return table[index];
  return wxString::Format("%" PRId32, index);
}

wxString ToString(CountAndChange const& value) { return wxString::Format("%d ( + %d )", value.count, value.change); }

wxString CountAndChangeText(int32_t count, int32_t change) { return ToString(CountAndChange{count, change}); }

wxString PacketCountText(DDSMonitoring_PacketStatistics const& s) {
  return wxString::Format("%" PRIu64 "( + %" PRIu64 " )", static_cast<uint64_t>(s.count),
                          static_cast<uint64_t>(s.count_change));
}

wxString PacketBytesText(DDSMonitoring_PacketStatistics const& s) {
  return wxString::Format("%" PRIu64 "( + %" PRIu64 " )", static_cast<uint64_t>(s.bytes),
                          static_cast<uint64_t>(s.bytes_change));
}

wxString CpuTimeText(int64_t time, int64_t change) {
  return wxString::Format("%" PRId64 " nsec ( + %" PRId64 ")", time, change);
}

wxString MemoryText(uint64_t bytes) { return wxString::Format("%" PRIu64 " bytes", bytes); }

wxVariant Counter(uint64_t value) { return wxVariant(wxLongLong(static_cast<wxLongLong_t>(value))); }

void SetText(wxPGProperty* property, wxString const& text) { property->SetValue(wxVariant(text)); }

void SetSampleRows(wxPGProperty* count, wxPGProperty* countChange, wxPGProperty* bytes, wxPGProperty* bytesChange,
                   DDSMonitoring_PacketStatistics const& s) {
  count->SetValue(Counter(s.count));
  countChange->SetValue(Counter(s.count_change));
  bytes->SetValue(Counter(s.bytes));
  bytesChange->SetValue(Counter(s.bytes_change));
}

// The rows of an endpoint's QoS page.
template <class Qos, class Sedp, class Info>
void FillEndpointQosPage(wxPropertyGridManager* manager, wxPropertyGridPage* page, Info const& endpoint) {
  wxArrayString partitions;
  for (auto const& name : endpoint.m_partitions) partitions.Add(Utf8Text(name));
  if (wxPGProperty* row = page->GetPropertyByName("partition")) row->SetValue(wxVariant(partitions));
  if (endpoint.m_fullQos) {
    SetVisibleQosProperty<Qos>(page);
    SetQosProperty<Qos>(page, endpoint.GetQos());
  } else {
    SetVisibleQosProperty<Sedp>(page);
    SetQosProperty<Sedp>(page, endpoint.GetSedp());
  }
  manager->SelectPage(page);
  page->SetPropertyValue("guid", GuidToStr(endpoint.m_guid));
  page->SetPropertyValue("topic name", Utf8Text(endpoint.GetTopicName()));
  page->SetPropertyValue("actual topic name", Utf8Text(endpoint.GetActualTopicName()));
  page->SetPropertyValue("type name", Utf8Text(endpoint.GetTypeName()));
  page->SetPropertyValue("full qos", endpoint.m_fullQos);
  page->SetPropertyValue("disposed", endpoint.m_disposed);
}

using TopicEntry = std::tuple<int, std::string, std::string>;

// Rebuilds the two levels under a tree's hidden root in place: items are
// taken over in order and only what differs is changed; items left over at
// the end of a level are deleted.
class TreeRebuild {
public:
  explicit TreeRebuild(wxTreeCtrl* tree) : m_tree(tree), m_firstLevel(Children(tree, tree->GetRootItem())) {}

  // The next first-level item, with its label; its index is the number of
  // groups taken before it.
  wxTreeItemId NextGroup(const wxString& label) {
    wxTreeItemId item;
    if (m_firstLevelNext < m_firstLevel.size()) {
      item = m_firstLevel[m_firstLevelNext++];
      SetText(item, label);
      m_groups.push_back({item, Children(m_tree, item), 0});
    } else {
      item = m_tree->AppendItem(m_tree->GetRootItem(), label);
      m_groups.push_back({item, {}, 0});
    }
    return item;
  }

  // Deletes the first-level items after the last group taken.
  void EndGroups() {
    for (size_t i = m_firstLevelNext; i < m_firstLevel.size(); ++i) m_tree->Delete(m_firstLevel[i]);
    m_firstLevel.clear();
  }

  // The next second-level item of a group, with its label.
  wxTreeItemId NextChild(size_t group, const wxString& label) {
    Group& g = m_groups[group];
    if (g.next < g.children.size()) {
      const wxTreeItemId item = g.children[g.next++];
      SetText(item, label);
      return item;
    }
    return m_tree->AppendItem(g.item, label);
  }

  // Deletes each group's children after the last one taken, then expands
  // every item.
  void Finish() {
    for (Group& g : m_groups) {
      for (size_t i = g.next; i < g.children.size(); ++i) m_tree->Delete(g.children[i]);
    }
    m_groups.clear();
    m_tree->ExpandAll();
  }

private:
  struct Group {
    wxTreeItemId item;
    std::vector<wxTreeItemId> children;
    size_t next;
  };

  static std::vector<wxTreeItemId> Children(wxTreeCtrl* tree, const wxTreeItemId& parent) {
    std::vector<wxTreeItemId> children;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = tree->GetFirstChild(parent, cookie); c.IsOk(); c = tree->GetNextChild(parent, cookie)) {
      children.push_back(c);
    }
    return children;
  }

  void SetText(const wxTreeItemId& item, const wxString& label) {
    if (m_tree->GetItemText(item) != label) m_tree->SetItemText(item, label);
  }

  wxTreeCtrl* m_tree;
  std::vector<wxTreeItemId> m_firstLevel;
  size_t m_firstLevelNext = 0;
  std::vector<Group> m_groups;
};

// Gives an item new item data unless what it holds is equal; the tree owns
// the data, and the object replaced is deleted.
void SetGuidData(wxTreeCtrl* tree, const wxTreeItemId& item, const Guid& guid) {
  wxTreeItemData* old = tree->GetItemData(item);
  if (auto* data = dynamic_cast<GuidTreeItemData*>(old); data && data->m_guid == guid) return;
  tree->SetItemData(item, new GuidTreeItemData(guid));
  delete old;
}

void SetTopicData(wxTreeCtrl* tree, const wxTreeItemId& item, const TopicEntry& entry) {
  wxTreeItemData* old = tree->GetItemData(item);
  if (auto* data = dynamic_cast<TreeNodeData<TopicEntry>*>(old); data && data->m_value == entry) return;
  tree->SetItemData(item, new TreeNodeData<TopicEntry>(entry));
  delete old;
}

void SetNoData(wxTreeCtrl* tree, const wxTreeItemId& item) {
  wxTreeItemData* old = tree->GetItemData(item);
  if (!old) return;
  tree->SetItemData(item, nullptr);
  delete old;
}

void SetTextColour(wxTreeCtrl* tree, const wxTreeItemId& item, const wxColour& colour) {
  if (tree->GetItemTextColour(item) != colour) tree->SetItemTextColour(item, colour);
}

wxString DomainLabel(int domainId) { return wxString::Format("domain %d", domainId); }

uint32_t PrefixWord(const Guid& guid, int word) {
  const uint8_t* p = guid.prefix + 4 * word;
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
         static_cast<uint32_t>(p[3]);
}

// "Participant[/namespace/name](a.b.c.d)" when the user data names the
// participant, else its GUID prefix as three hex words.
wxString ParticipantLabel(const ParticipantInfo& participant) {
  const uint8_t* ip = participant.m_ipAddress.octets;
  wxString namespaceName;
  wxString name;
  if (GetUserDataToName(participant.GetQos().user_data, &namespaceName, &name)) {
    return wxString::Format("Participant[/%s/%s](%u.%u.%u.%u)", namespaceName, name, ip[0], ip[1], ip[2], ip[3]);
  }
  const Guid& guid = participant.m_guid;
  return wxString::Format("Participant[%X-%X-%X](%u.%u.%u.%u)", PrefixWord(guid, 0), PrefixWord(guid, 1),
                          PrefixWord(guid, 2), ip[0], ip[1], ip[2], ip[3]);
}

bool IsDisposedShown() { return wxGetApp().IsDisposedEntitiesShown(); }

// "/namespace/name" when the user data names the participant, else its GUID
// prefix text. The caller holds the entity lock.
wxString ParticipantDisplayName(const ParticipantInfo& participant) {
  wxString namespaceName;
  wxString name;
  if (GetUserDataToName(participant.GetQos().user_data, &namespaceName, &name)) {
    return wxString::Format("/%s/%s", namespaceName, name);
  }
  return GuidPrefixToStr(participant.m_guid);
}

}  // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(MonitorFrame, MonitorFrameBase)
  EVT_AUINOTEBOOK_PAGE_CHANGED(ID_ENTITY_NOTEBOOK, MonitorFrame::OnEntityNotebookPageChanged)
  EVT_AUINOTEBOOK_TAB_RIGHT_UP(ID_ENTITY_NOTEBOOK, MonitorFrame::OnEntityNoteBookContextMenu)
  EVT_TREE_ITEM_ACTIVATED(ID_ENTITY_TREE, MonitorFrame::OnEntityTreeSelectionChanged)
  EVT_TREE_ITEM_MENU(ID_ENTITY_TREE, MonitorFrame::OnEntityTreeRequestedMenu)
  EVT_TREE_ITEM_ACTIVATED(ID_TOPIC_TREE, MonitorFrame::OnTopicTreeItemActivated)
  EVT_MENU(ID_NEW_DOMAIN_TOOL, MonitorFrame::OnToolAddDomainClicked)
  EVT_MENU(wxID_SAVE, MonitorFrame::OnToolSaveAsFile)
  EVT_MENU(wxID_PREFERENCES, MonitorFrame::OnConfigToolClicked)
  EVT_MENU(ID_CAPTURED_DATA_TOOL, MonitorFrame::OnCapturedDataToolClicked)
  EVT_MENU(ID_ENTITY_TREE_TOOL, MonitorFrame::OnEntityTreeToolClicked)
wxEND_EVENT_TABLE()
// clang-format on

MonitorFrame::MonitorFrame(wxWindow* parent, wxWindowID id, const wxString& title) {
  Create(parent, id, title, wxDefaultPosition, wxSize(720, 480), wxDEFAULT_FRAME_STYLE | wxTAB_TRAVERSAL, "frame");

  // Window icon from the compiled-in bundle; the frame keeps the toolkit's
  // default icon when it does not decode.
  if (GBytes* bytes = g_resource_lookup_data(gresource_get_resource(), MONITOR_RESOURCE_ICO,
                                             G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr)) {
    gsize size = 0;
    const void* data = g_bytes_get_data(bytes, &size);
    wxMemoryInputStream stream(data, size);
    wxImage image(stream, wxBITMAP_TYPE_ICO, -1);
    if (image.IsOk()) {
      wxIcon icon;
      icon.CopyFromBitmap(wxBitmap(image, wxBITMAP_SCREEN_DEPTH, 1.0));
      SetIcon(icon);
    }
    g_bytes_unref(bytes);
  }

  // Fixed rows of the writer and reader pages, one row on each in turn.
  wxPropertyGridPage* const endpointPages[] = {m_writerQosPage, m_readerQosPage};
  const char* const classNames[] = {"DataWriter", "DataReader"};
  for (auto* page : endpointPages) page->Append(new wxPropertyCategory("Entity Information", "Entity Information"));
  for (int i = 0; i < 2; ++i) endpointPages[i]->Append(new wxStringProperty("class", "class", classNames[i]));
  for (auto* page : endpointPages) page->Append(new wxStringProperty("guid", "guid", wxEmptyString));
  for (auto* page : endpointPages) page->Append(new wxBoolProperty("full qos", "full qos", false));
  for (auto* page : endpointPages) page->Append(new wxBoolProperty("disposed", "disposed", false));
  for (auto* page : endpointPages) page->SetPropertyHelpString("full qos", FULL_QOS_HELP);
  for (auto* page : endpointPages) page->Append(new wxPropertyCategory("Topic", "Topic"));
  for (auto* page : endpointPages) page->Append(new wxStringProperty("topic name", "topic name", wxEmptyString));
  for (auto* page : endpointPages) {
    page->Append(new wxStringProperty("actual topic name", "actual topic name", wxEmptyString));
  }
  for (auto* page : endpointPages) page->Append(new wxStringProperty("type name", "type name", wxEmptyString));

  m_participantQosPage->Append(new wxPropertyCategory("Entity Information", "Entity Information"));
  m_participantQosPage->Append(new wxStringProperty("class", "class", "DomainParticipant"));
  m_participantQosPage->Append(new wxStringProperty("guid", "guid", wxEmptyString));
  m_participantQosPage->Append(new wxPropertyCategory("Process", "Process"));
  m_participantQosPage->Append(new wxUIntProperty("process id", "process id", 0));
  m_participantQosPage->Append(new wxPropertyCategory("Domain", "Domain"));
  m_participantQosPage->Append(new wxStringProperty("domain id", "domain id", wxEmptyString));

  // Policy rows under a "QoS" category after the fixed rows.
  CreateQosProperty<dds_DataWriterQos>(m_writerQosPage);
  CreateQosProperty<dds_DataReaderQos>(m_readerQosPage);
  CreateQosProperty<dds_DomainParticipantQos>(m_participantQosPage);

  // Everything on the QoS pages is read-only but the payload and partition
  // rows, whose editors only change what the grid shows.
  for (unsigned int i = 0; i < 3; ++i) {
    wxPropertyGridPage* page = m_qosGridManager->GetPage(i);
    page->SetPropertyReadOnly(page->GetRoot(), true, wxPG_RECURSE);
  }
  m_writerQosPage->SetPropertyReadOnly("user_data", false, wxPG_RECURSE);
  m_writerQosPage->SetPropertyReadOnly("partition", false, wxPG_RECURSE);
  m_readerQosPage->SetPropertyReadOnly("user_data", false, wxPG_RECURSE);
  m_readerQosPage->SetPropertyReadOnly("partition", false, wxPG_RECURSE);
  m_participantQosPage->SetPropertyReadOnly("user_data", false, wxPG_RECURSE);
  m_readerQosPage->SetPropertyReadOnly("group_data", false, wxPG_RECURSE);
  m_writerQosPage->SetPropertyReadOnly("group_data", false, wxPG_RECURSE);

  // Every visible item of the trees hangs under a hidden root.
  m_entityTreeByDomain->AddRoot("<ROOT>");
  m_entityTreeByIp->AddRoot("<ROOT>");
  m_topicTree->AddRoot("<ROOT>");

  m_entityNotebook->AddPage(new NewStartPage(m_entityNotebook, wxID_ANY), "New Start", true, wxNullBitmap);
}

MonitorFrame::~MonitorFrame() = default;

void MonitorFrame::SelectEntity(std::shared_ptr<EntityInfo> const& entity) {
  m_selectedEntity = entity;
  if (entity) UpdateEntityStatus(entity->m_guid);
}

void MonitorFrame::UpdateEntityStatus(Guid const& guid) {
  if (!m_selectedEntity || m_selectedEntity->m_guid != guid) return;
  // Middleware threads write the record under the engine's lock; the grids
  // read it under the same lock. Nothing here waits for another thread.
  EntityReadLock lock = Monitor::GetInstance().LockEntities();
  if (auto reader = std::dynamic_pointer_cast<ReaderInfo>(m_selectedEntity)) {
    FillEndpointQosPage<dds_DataReaderQos, dds_SubscriptionBuiltinTopicData>(m_qosGridManager, m_readerQosPage,
                                                                              *reader);
    AssignReaderStatus(reader);
  } else if (auto writer = std::dynamic_pointer_cast<WriterInfo>(m_selectedEntity)) {
    FillEndpointQosPage<dds_DataWriterQos, dds_PublicationBuiltinTopicData>(m_qosGridManager, m_writerQosPage,
                                                                             *writer);
    AssignWriterStatus(writer);
  } else if (auto participant = std::dynamic_pointer_cast<ParticipantInfo>(m_selectedEntity)) {
    m_participantQosPage->SetPropertyValue("guid", GuidToStr(participant->m_guid));
    m_participantQosPage->SetPropertyValue("domain id", wxString::Format("%" PRId32, participant->m_domainId));
    m_participantQosPage->SetPropertyValue("process id", wxVariant(wxULongLong(participant->m_processId)));
    SetQosProperty<dds_DomainParticipantQos>(m_participantQosPage, participant->GetQos());
    m_qosGridManager->SelectPage(m_participantQosPage);
    AssignParticipantStatus(participant);
  }
}

// Which status categories (and the "recv" packet rows) each kind shows.
void MonitorFrame::SetStatusVisibility(StatusKind kind) {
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
  for (auto const& r : rows) {
    const bool shown = kind == StatusKind::Participant ? r.participant
                       : kind == StatusKind::Writer    ? r.writer
                                                       : r.reader;
    r.row->Hide(!shown, wxPG_RECURSE);
  }
}

void MonitorFrame::AssignWriterStatus(std::shared_ptr<WriterInfo> const& writer) {
  SetStatusVisibility(StatusKind::Writer);
  WriterInfo const& w = *writer;
  SetSampleRows(m_sentSampleCountProperty, m_sentSampleCountChangeProperty, m_sentSampleBytesProperty,
                m_sentSampleBytesChangeProperty, w.GetSentSampleStats());
  SetText(m_livelinessLostCountProperty, ToString(w.GetLivelinessLostStatus()));
  SetText(m_offeredDeadlineMissedCountProperty, ToString(w.GetOfferedDeadlineMissedStatus()));
  auto const& incompatible = w.GetOfferedIncompatibleQosStatus();
  SetText(m_offeredIncompatibleQosCountProperty,
          CountAndChangeText(incompatible.total_count, incompatible.total_count_change));
  SetText(m_offeredIncompatibleQosLastPolicyIdProperty, TableText(QOS_POLICY_NAMES, incompatible.last_policy_id));
  auto const& matched = w.GetPublicationMatchedStatusStatistics();
  SetText(m_publicationMatchedTotalCountProperty, CountAndChangeText(matched.total_count, matched.total_count_change));
  SetText(m_publicationMatchedCurrentCountProperty,
          CountAndChangeText(matched.current_count, matched.current_count_change));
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
  SetText(m_unicastSentPacketCountProperty, PacketCountText(r.GetSentUnicastStats()));
  SetText(m_unicastSentPacketBytesProperty, StatBytesToString(r.GetSentUnicastStats()));
  SetText(m_multicastSentPacketCountProperty, PacketCountText(r.GetSentMulticastStats()));
  SetText(m_multicastSentPacketBytesProperty, StatBytesToString(r.GetSentMulticastStats()));
  SetText(m_sharedMemorySentPacketCountProperty, PacketCountText(r.GetSentShmemStats()));
  SetText(m_sharedMemorySentPacketBytesProperty, PacketBytesText(r.GetSentShmemStats()));
}

void MonitorFrame::AssignParticipantStatus(std::shared_ptr<ParticipantInfo> const& participant) {
  SetStatusVisibility(StatusKind::Participant);
  ParticipantInfo const& p = *participant;
  SetSampleRows(m_sentSampleCountProperty, m_sentSampleCountChangeProperty, m_sentSampleBytesProperty,
                m_sentSampleBytesChangeProperty, p.GetSentSampleStats());
  SetSampleRows(m_recvSampleCountProperty, m_recvSampleCountChangeProperty, m_recvSampleBytesProperty,
                m_recvSampleBytesChangeProperty, p.GetRecvSampleStats());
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
  for (auto const& t : transports) {
    SetText(t.sentCount, StatCountToString(t.sent));
    SetText(t.sentBytes, StatBytesToString(t.sent));
    SetText(t.recvCount, StatCountToString(t.recv));
    SetText(t.recvBytes, StatBytesToString(t.recv));
  }
  SetText(m_kernelCpuTimeProperty, CpuTimeText(p.m_kernelCpuTime, p.m_kernelCpuTimeChange));
  SetText(m_userCpuTimeProperty, CpuTimeText(p.m_userCpuTime, p.m_userCpuTimeChange));
  SetText(m_totalMemoryBytesProperty, MemoryText(p.m_totalMemoryBytes));
  SetText(m_physicalMemoryBytesProperty, MemoryText(p.m_physicalMemoryBytes));
}

// ---------------------------------------------------------------------------
// Trees

void MonitorFrame::SetEntityList(const std::vector<int>& domainIds,
                                 const std::vector<std::shared_ptr<EntityInfo>>& entities) {
  // Record fields are read under the entity lock, which is let go before any
  // window work.
  std::vector<ParticipantRow> participants;
  {
    auto lock = Monitor::GetInstance().LockEntities();
    UpdateTopicSet(domainIds, entities);
    for (const auto& entity : entities) {
      const auto* participant = dynamic_cast<const ParticipantInfo*>(entity.get());
      if (!participant) continue;
      participants.push_back({participant->m_guid, participant->m_domainId, participant->m_ipAddress,
                              participant->m_disposed, ParticipantLabel(*participant)});
    }
  }

  ClosePagesWhoseSubjectHasGone(domainIds, entities);

  m_entityTreeByDomain->Freeze();
  RefreshTreeByDomain(domainIds, participants);
  m_entityTreeByDomain->Thaw();
  m_entityTreeByIp->Freeze();
  RefreshTreeByIp(participants);
  m_entityTreeByIp->Thaw();
  m_topicTree->Freeze();
  RefreshTopicTree(domainIds);
  m_topicTree->Thaw();
}

void MonitorFrame::UpdateTopicSet(const std::vector<int>&, const std::vector<std::shared_ptr<EntityInfo>>& entities) {
  m_topicSet.clear();
  // Each endpoint's owner is the first record with its participant's Guid;
  // the index is built once per rebuild.
  std::unordered_map<Guid, const EntityInfo*> firstByGuid;
  firstByGuid.reserve(entities.size());
  for (const auto& entity : entities) {
    if (entity) firstByGuid.emplace(entity->m_guid, entity.get());
  }
  std::set<TopicEntry> seen;
  for (const auto& entity : entities) {
    const auto* endpoint = dynamic_cast<const EndpointInfo*>(entity.get());
    if (!endpoint || endpoint->m_disposed || !endpoint->m_guid.IsUserDefined()) continue;
    const auto owner = firstByGuid.find(endpoint->m_participantGuid);
    if (owner == firstByGuid.end()) continue;
    const auto* participant = dynamic_cast<const ParticipantInfo*>(owner->second);
    if (!participant) continue;
    TopicEntry entry(participant->m_domainId, endpoint->GetTopicName(), endpoint->GetTypeName());
    if (seen.insert(entry).second) m_topicSet.push_back(std::move(entry));
  }
}

void MonitorFrame::ClosePagesWhoseSubjectHasGone(const std::vector<int>& domainIds,
                                                 const std::vector<std::shared_ptr<EntityInfo>>& entities) {
  for (size_t i = m_entityNotebook->GetPageCount(); i-- > 0;) {
    wxWindow* page = m_entityNotebook->GetPage(i);
    if (page && IsPageSubjectGone(page, domainIds, entities)) ClosePage(page);
  }
}

bool MonitorFrame::IsPageSubjectGone(wxWindow* page, const std::vector<int>& domainIds,
                                     const std::vector<std::shared_ptr<EntityInfo>>& entities) const {
  if (const auto* domainPage = dynamic_cast<const DomainStatusPanel*>(page)) {
    return std::find(domainIds.begin(), domainIds.end(), domainPage->GetDomainId()) == domainIds.end();
  }
  // A topic page stays while its domain is watched and a live user-defined
  // endpoint of a registered participant uses its topic (the topic set).
  if (const auto* topicPage = dynamic_cast<const TopicStatusPanel*>(page)) {
    const int domainId = topicPage->GetDomainId();
    if (std::find(domainIds.begin(), domainIds.end(), domainId) == domainIds.end()) return true;
    return std::none_of(m_topicSet.begin(), m_topicSet.end(), [topicPage, domainId](const auto& entry) {
      const std::string& topic = std::get<1>(entry);
      const std::string& type = std::get<2>(entry);
      return std::get<0>(entry) == domainId &&
             Utf8Text(topic) == topicPage->GetTopicName() && Utf8Text(type) == topicPage->GetTypeName();
    });
  }
  // A participant page stays while its record is in the registry, disposed
  // or not.
  if (const auto* participantPage = dynamic_cast<const ParticipantStatusPanel*>(page)) {
    const EntityInfo* record = participantPage->GetParticipantInfo().get();
    return std::none_of(entities.begin(), entities.end(),
                        [record](const std::shared_ptr<EntityInfo>& entity) { return entity.get() == record; });
  }
  return false;
}

void MonitorFrame::ShowParticipantPage(const std::shared_ptr<ParticipantInfo>& participant) {
  if (!participant) return;
  for (size_t i = 0; i < m_entityNotebook->GetPageCount(); ++i) {
    const auto* page = dynamic_cast<const ParticipantStatusPanel*>(m_entityNotebook->GetPage(i));
    if (page && page->GetParticipantInfo() && page->GetParticipantInfo()->m_guid == participant->m_guid) {
      m_entityNotebook->SetSelection(i);
      return;
    }
  }
  wxString displayName;
  {
    auto lock = Monitor::GetInstance().LockEntities();
    displayName = ParticipantDisplayName(*participant);
  }
  auto* page = new ParticipantStatusPanel(m_entityNotebook, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                          wxTAB_TRAVERSAL, "panel");
  page->SetName(displayName);
  page->SetClientObject(new GuidClientData(participant->m_guid));
  page->SetParticipantInfo(participant);
  page->SetMonitor(Monitor::GetInstance());
  m_entityNotebook->AddPage(page, "Participant[" + displayName + "]", true, wxNullBitmap);
}

void MonitorFrame::ClosePage(wxWindow* page) {
  const int index = page ? m_entityNotebook->GetPageIndex(page) : wxNOT_FOUND;
  if (index == wxNOT_FOUND) return;
  m_entityNotebook->RemovePage(static_cast<size_t>(index));
  page->Hide();
  wxTheApp->ScheduleForDestruction(page);
}

void MonitorFrame::ClosePagesOfTabGroup(wxWindow* page) {
  wxAuiTabCtrl* tabs = nullptr;
  int index = 0;
  if (!page || !m_entityNotebook->FindTab(page, &tabs, &index) || !tabs) return;
  std::vector<wxWindow*> pages;
  const wxAuiNotebookPageArray& tabPages = tabs->GetPages();
  for (size_t i = 0; i < tabPages.GetCount(); ++i) pages.push_back(tabPages.Item(i).window);
  m_entityNotebook->Freeze();
  for (auto it = pages.rbegin(); it != pages.rend(); ++it) ClosePage(*it);
  m_entityNotebook->Thaw();
}

void MonitorFrame::RefreshTreeByDomain(const std::vector<int>& domainIds,
                                       const std::vector<ParticipantRow>& participants) {
  wxTreeCtrl* tree = m_entityTreeByDomain;
  TreeRebuild rebuild(tree);
  std::unordered_map<int, size_t> groupOf;
  for (int domainId : domainIds) {
    const wxTreeItemId item = rebuild.NextGroup(DomainLabel(domainId));
    SetGuidData(tree, item, DomainNodeGuid(domainId));
    groupOf[domainId] = groupOf.size();
  }
  rebuild.EndGroups();

  const bool disposedShown = IsDisposedShown();
  const wxColour grey = wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT);
  const wxColour normal = wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOXTEXT);
  for (const ParticipantRow& p : participants) {
    if (p.disposed && !disposedShown) continue;
    const auto group = groupOf.find(p.domainId);
    if (group == groupOf.end()) continue;
    const wxTreeItemId item = rebuild.NextChild(group->second, p.label);
    SetGuidData(tree, item, p.guid);
    SetTextColour(tree, item, p.disposed ? grey : normal);
  }
  rebuild.Finish();
}

void MonitorFrame::RefreshTreeByIp(const std::vector<ParticipantRow>& participants) {
  wxTreeCtrl* tree = m_entityTreeByIp;
  TreeRebuild rebuild(tree);
  // Every address, also of hidden participants, ordered by its little-endian
  // value.
  std::map<uint32_t, size_t> groupOf;
  for (const ParticipantRow& p : participants) groupOf.emplace(p.ipAddress.LittleEndianValue(), 0);
  size_t next = 0;
  for (auto& [value, group] : groupOf) {
    const uint8_t octets[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                               static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    const wxTreeItemId item =
        rebuild.NextGroup(wxString::Format("%u.%u.%u.%u", octets[0], octets[1], octets[2], octets[3]));
    SetNoData(tree, item);
    group = next++;
  }
  rebuild.EndGroups();

  const bool disposedShown = IsDisposedShown();
  const wxColour grey = wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT);
  const wxColour normal = wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOXTEXT);
  for (const ParticipantRow& p : participants) {
    if (p.disposed && !disposedShown) continue;
    const wxTreeItemId item = rebuild.NextChild(groupOf[p.ipAddress.LittleEndianValue()], p.label);
    SetGuidData(tree, item, p.guid);
    SetTextColour(tree, item, p.disposed ? grey : normal);
  }
  rebuild.Finish();
}

void MonitorFrame::RefreshTopicTree(const std::vector<int>& domainIds) {
  wxTreeCtrl* tree = m_topicTree;
  TreeRebuild rebuild(tree);
  std::unordered_map<int, size_t> groupOf;
  for (int domainId : domainIds) {
    const wxTreeItemId item = rebuild.NextGroup(DomainLabel(domainId));
    SetGuidData(tree, item, DomainNodeGuid(domainId));
    groupOf[domainId] = groupOf.size();
  }
  rebuild.EndGroups();

  for (const TopicEntry& entry : m_topicSet) {
    const auto group = groupOf.find(std::get<0>(entry));
    if (group == groupOf.end()) continue;
    const wxString label =
        wxString::Format("%s [%s]", Utf8Text(std::get<1>(entry)), Utf8Text(std::get<2>(entry)));
    SetTopicData(tree, rebuild.NextChild(group->second, label), entry);
  }
  rebuild.Finish();
}

void MonitorFrame::SetFocused(wxTreeCtrl* tree, const Guid& guid) {
  // Depth-first over every item, also those under collapsed items and those
  // scrolled out of view.
  std::vector<wxTreeItemId> stack;
  const wxTreeItemId root = tree->GetRootItem();
  if (!root.IsOk()) return;
  wxTreeItemId found;
  std::vector<wxTreeItemId> level;
  auto pushChildren = [&](const wxTreeItemId& parent) {
    level.clear();
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = tree->GetFirstChild(parent, cookie); c.IsOk(); c = tree->GetNextChild(parent, cookie)) {
      level.push_back(c);
    }
    stack.insert(stack.end(), level.rbegin(), level.rend());
  };
  pushChildren(root);
  while (!stack.empty()) {
    const wxTreeItemId item = stack.back();
    stack.pop_back();
    const auto* data = dynamic_cast<const GuidTreeItemData*>(tree->GetItemData(item));
    if (data && data->m_guid == guid) {
      found = item;
      break;
    }
    pushChildren(item);
  }
  if (!found.IsOk()) return;

  wxEventBlocker blocker(tree);
  if (!tree->IsSelected(found)) tree->SelectItem(found);
  tree->EnsureVisible(found);
}

void MonitorFrame::RefreshFromMonitor() {
  Monitor& monitor = Monitor::GetInstance();
  SetEntityList(monitor.GetWatchedDomainIdList(), monitor.GetEntityList());
}

// ---------------------------------------------------------------------------
// Pages and commands

void MonitorFrame::ShowDomainPage(int domainId) {
  for (size_t i = 0; i < m_entityNotebook->GetPageCount(); ++i) {
    const auto* page = dynamic_cast<const DomainStatusPanel*>(m_entityNotebook->GetPage(i));
    if (page && page->GetDomainId() == domainId) {
      m_entityNotebook->SetSelection(i);
      return;
    }
  }
  const wxString label = wxString::Format("Domain[%d]", domainId);
  auto* page = new DomainStatusPanel(m_entityNotebook, wxID_ANY, domainId);
  page->SetName(label);
  m_entityNotebook->AddPage(page, label, true);
}

namespace {

// The Guid item data of the event's item, or null.
const GuidTreeItemData* GuidDataOf(wxTreeEvent& event) {
  auto* tree = dynamic_cast<wxTreeCtrl*>(event.GetEventObject());
  const wxTreeItemId item = event.GetItem();
  if (!tree || !item.IsOk()) return nullptr;
  return dynamic_cast<const GuidTreeItemData*>(tree->GetItemData(item));
}

}  // namespace

void MonitorFrame::OnEntityTreeSelectionChanged(wxTreeEvent& event) {
  const GuidTreeItemData* data = GuidDataOf(event);
  if (!data) return;  // an address node
  if (IsDomainNodeGuid(data->m_guid)) {
    ShowDomainPage(DomainIdOfNodeGuid(data->m_guid));
    return;
  }
  // A participant node: its page, while the record is in the registry.
  if (auto participant = std::dynamic_pointer_cast<ParticipantInfo>(
          Monitor::GetInstance().FindEntityByGuid(data->m_guid))) {
    ShowParticipantPage(participant);
  }
}

void MonitorFrame::OnEntityTreeRequestedMenu(wxTreeEvent& event) {
  const GuidTreeItemData* data = GuidDataOf(event);
  if (!data || !IsDomainNodeGuid(data->m_guid)) return;
  const int domainId = DomainIdOfNodeGuid(data->m_guid);
  wxMenu menu(wxString::Format("Domain %d", domainId));
  menu.Append(wxID_REMOVE, "Remove");
  menu.Bind(
      wxEVT_MENU, [domainId](wxCommandEvent&) { wxGetApp().RemoveWatchedDomain(domainId); }, wxID_REMOVE);
  m_entityTreeByDomain->PopupMenu(&menu, event.GetPoint());
}

void MonitorFrame::OnTopicTreeItemActivated(wxTreeEvent& event) {
  const GuidTreeItemData* data = GuidDataOf(event);
  if (data && IsDomainNodeGuid(data->m_guid)) {
    ShowDomainPage(DomainIdOfNodeGuid(data->m_guid));
    return;
  }
  auto* tree = dynamic_cast<wxTreeCtrl*>(event.GetEventObject());
  const wxTreeItemId item = event.GetItem();
  if (!tree || !item.IsOk()) return;
  const auto* topic = dynamic_cast<const TreeNodeData<TopicEntry>*>(tree->GetItemData(item));
  if (!topic) return;
  ShowTopicPage(std::get<0>(topic->m_value), std::get<1>(topic->m_value), std::get<2>(topic->m_value));
}

void MonitorFrame::ShowTopicPage(int domainId, const std::string& topicName, const std::string& typeName) {
  // Names that are not valid UTF-8 read as empty texts.
  const wxString topic = Utf8Text(topicName);
  const wxString type = Utf8Text(typeName);
  for (size_t i = 0; i < m_entityNotebook->GetPageCount(); ++i) {
    const auto* page = dynamic_cast<const TopicStatusPanel*>(m_entityNotebook->GetPage(i));
    if (page && page->GetDomainId() == domainId && page->GetTopicName() == topic && page->GetTypeName() == type) {
      m_entityNotebook->SetSelection(i);
      return;
    }
  }
  const wxString label = wxString::Format("%d/%s [ %s ]", domainId, topic, type);
  auto* page = new TopicStatusPanel(m_entityNotebook, wxID_ANY, domainId, topic, type);
  page->SetName(label);
  m_entityNotebook->AddPage(page, label, true);
}

void MonitorFrame::OnToolAddDomainClicked(wxCommandEvent&) {
  wxTextEntryDialog dialog(this, "Enter the domain id", "VaduzEDI Monitor", wxEmptyString,
                           wxOK | wxCANCEL | wxCENTRE);
  dialog.SetTextValidator(wxFILTER_DIGITS);
  if (dialog.ShowModal() != wxID_OK) return;
  const wxString value = dialog.GetValue();
  if (value.empty()) return;
  int domainId = 0;
  if (!value.ToInt(&domainId) || !wxGetApp().AddWatchDomain(domainId)) {
    wxMessageBox("Failed to watch the domain", "VaduzEDI Monitor", wxOK | wxCENTRE | wxICON_ERROR);
    return;
  }
  ShowDomainPage(domainId);
  RefreshFromMonitor();
}

void MonitorFrame::OnToolSaveAsFile(wxCommandEvent&) {
  wxFileDialog dialog(this, "Export entities as file", wxEmptyString, wxEmptyString, "csv files|*.csv",
                      wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize, "filedlg");
  dialog.SetName("filedlg");  // the toolkit's GTK dialog names itself
  if (dialog.ShowModal() != wxID_OK) return;
  wxFileName path(dialog.GetPath());
  if (path.GetName().empty()) return;  // no file chosen
  if (!path.HasExt()) {
    path.SetExt("csv");
    // The dialog asked about the name without the extension, if at all.
    if (path.Exists() &&
        wxMessageBox(wxString::Format("A file named \"%s\" already exists. Do you want to replace it?",
                                      path.GetFullName()),
                     "VaduzEDI Monitor", wxYES_NO | wxNO_DEFAULT | wxICON_WARNING | wxCENTRE, this) != wxYES) {
      return;
    }
  }
  wxGetApp().SaveEntitiesAsFile(path.GetFullPath());
}

void MonitorFrame::OnEntityNotebookPageChanged(wxAuiNotebookEvent& event) {
  const int selection = event.GetSelection();
  if (selection < 0 || static_cast<size_t>(selection) >= m_entityNotebook->GetPageCount()) return;
  wxWindow* page = m_entityNotebook->GetPage(static_cast<size_t>(selection));
  if (!page) return;
  // Only a participant page makes its participant the selected entity;
  // every other page changes nothing.
  const auto* participantPage = dynamic_cast<const ParticipantStatusPanel*>(page);
  if (!participantPage || !participantPage->GetParticipantInfo()) return;
  const Guid guid = participantPage->GetParticipantInfo()->m_guid;
  m_selectedEntity = participantPage->GetParticipantInfo();
  UpdateEntityStatus(guid);
  SetFocused(m_entityTreeByDomain, guid);
  SetFocused(m_entityTreeByIp, guid);
}

void MonitorFrame::OnEntityNoteBookContextMenu(wxAuiNotebookEvent& event) {
  // The notebook names the page whose tab was clicked.
  const int selection = event.GetSelection();
  if (selection < 0 || static_cast<size_t>(selection) >= m_entityNotebook->GetPageCount()) return;
  // The page is remembered, not its index: queued work that runs while the
  // menu is open may close pages.
  const wxWeakRef<wxWindow> page(m_entityNotebook->GetPage(static_cast<size_t>(selection)));
  if (!page) return;

  wxMenu menu;
  menu.Append(wxID_CLOSE, "Close Tab");
  menu.Append(wxID_CLOSE_ALL, "Close All Tab");
  menu.Bind(
      wxEVT_MENU, [this, page](wxCommandEvent&) { ClosePage(page.get()); }, wxID_CLOSE);
  menu.Bind(
      wxEVT_MENU, [this, page](wxCommandEvent&) { ClosePagesOfTabGroup(page.get()); }, wxID_CLOSE_ALL);
  m_entityNotebook->PopupMenu(&menu, m_entityNotebook->ScreenToClient(wxGetMousePosition()));
}

void MonitorFrame::OnConfigToolClicked(wxCommandEvent&) {
  VaduzEdiMonitorApp& app = wxGetApp();
  ConfigDialog dialog(this, wxID_ANY);
  const bool builtinShown = app.IsBuiltinEntitiesShown();
  const bool disposedShown = app.IsDisposedEntitiesShown();
  dialog.SetTimeBasedFilter(app.GetTimeBasedFilter());
  dialog.SetBuiltinEntitiesShown(builtinShown);
  dialog.SetDisposedEntitiesShown(disposedShown);
  if (dialog.ShowModal() != wxID_OK) return;

  app.SetTimeBasedFilter(dialog.GetTimeBasedFilter());
  app.SetBuiltinEntitiesShown(dialog.IsBuiltinEntitiesShown());
  app.SetDisposedEntitiesShown(dialog.IsDisposedEntitiesShown());
  if (dialog.IsBuiltinEntitiesShown() != builtinShown || dialog.IsDisposedEntitiesShown() != disposedShown) {
    RefreshFromMonitor();
  }
}

void MonitorFrame::OnEntityTreeToolClicked(wxCommandEvent&) {
  VaduzEdiMonitorApp& app = wxGetApp();
  const bool builtinShown = app.IsBuiltinEntitiesShown();
  const bool disposedShown = app.IsDisposedEntitiesShown();
  wxMenu menu;
  menu.AppendCheckItem(ID_SHOW_BUILTIN_ENTITIES, "Show Builtin Entities");
  menu.AppendCheckItem(ID_SHOW_DISPOSED_ENTITIES, "Show Disposed Entities");
  menu.Check(ID_SHOW_BUILTIN_ENTITIES, builtinShown);
  menu.Check(ID_SHOW_DISPOSED_ENTITIES, disposedShown);
  // Choosing an item toggles its check mark and closes the menu.
  PopupMenu(&menu, ScreenToClient(wxGetMousePosition()));

  const bool newBuiltinShown = menu.IsChecked(ID_SHOW_BUILTIN_ENTITIES);
  const bool newDisposedShown = menu.IsChecked(ID_SHOW_DISPOSED_ENTITIES);
  app.SetBuiltinEntitiesShown(newBuiltinShown);
  app.SetDisposedEntitiesShown(newDisposedShown);
  if (newBuiltinShown != builtinShown || newDisposedShown != disposedShown) RefreshFromMonitor();
}

// ---------------------------------------------------------------------------
// Captured samples

namespace {

int AppendText(void* context, const char* text, int length) {
  if (text && length > 0) static_cast<std::string*>(context)->append(text, static_cast<size_t>(length));
  return 1;
}

}  // namespace

wxString MonitorFrame::UpdateCapturedData(const CapturedData& data) {
  DataCaptureManager* store = wxGetApp().GetDataCaptureManager();
  CaptureStorageDesc desc;
  if (!store || !store->GetCaptureStorageDesc(data.GetStorageId(), &desc)) return wxString();
  std::string text;
  if (desc.typeSupport && data.GetRawData()) {
    void* sample = dds_TypeSupport_deserialize(desc.typeSupport, data.GetRawData(), data.GetRawDataSize());
    // Bytes that do not decode give no sample, and no text.
    if (sample) {
      cdr_dump_data_v2(dds_TypeSupport_get_cdr_meta(desc.typeSupport), sample, AppendText, &text, 3);
      dds_TypeSupport_free(desc.typeSupport, sample);
    }
  }
  dds_DataReaderQos_finalize(&desc.readerQos);
  return Utf8Text(text);
}

void MonitorFrame::UpdateCaptureStorage(const std::vector<CaptureStorageId>&) {}

bool MonitorFrame::CheckCaptureStorage(
    const std::tuple<std::string, std::string, int, bool, CaptureStorageId>& capture, const WriterInfo& writer) {
  const bool exclusive = writer.GetSedp().ownership.kind == dds_EXCLUSIVE_OWNERSHIP_QOS;
  return writer.GetTopicName() == std::get<0>(capture) && writer.GetTypeName() == std::get<1>(capture) &&
         std::get<3>(capture) == exclusive;
}

void MonitorFrame::OnCapturedDataToolClicked(wxCommandEvent&) {
  VaduzEdiMonitorApp& app = wxGetApp();
  CapturedDataListDialog dialog(this, wxID_ANY, "Data capture");
  const wxSize size = app.GetSizeCapturedDataDialog();
  if (size.x > 0 && size.y > 0) dialog.SetSize(FromDIP(size));
  auto* sampleList = dynamic_cast<wxDataViewListCtrl*>(dialog.FindWindow(CapturedDataListDialogBase::ID_DATA_LIST));
  const int widths[] = {app.GetWidthCapturedDataDialogTopicCol(), app.GetWidthCapturedDataDialogGuidCol(),
                        app.GetWidthCapturedDataDialogSeqCol()};
  if (sampleList != nullptr && sampleList->GetColumnCount() >= 3) {
    for (unsigned int i = 0; i < 3; ++i) {
      if (widths[i] > 0) sampleList->GetColumn(i)->SetWidth(FromDIP(widths[i]));
    }
  }

  dialog.ShowModal();

  app.SetSizeCapturedDataDialog(ToDIP(dialog.GetSize()));
  if (sampleList != nullptr && sampleList->GetColumnCount() >= 3) {
    app.SetWidthCapturedDataDialogTopicCol(ToDIP(sampleList->GetColumn(0)->GetWidth()));
    app.SetWidthCapturedDataDialogGuidCol(ToDIP(sampleList->GetColumn(1)->GetWidth()));
    app.SetWidthCapturedDataDialogSeqCol(ToDIP(sampleList->GetColumn(2)->GetWidth()));
  }
}

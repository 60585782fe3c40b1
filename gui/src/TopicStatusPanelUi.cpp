/*
 * Keeps a topic page's two views of the same endpoints in step. Each endpoint gets a list row, and
 * each also gets a graph node under a node for its participant, linked in or out of the page's one
 * topic box. Row cells come from the endpoint's discovery record: the values are copied under the
 * engine's entity lock and formatted after the lock is released. Rows are found again by the
 * record pointer stored as item data, and graph nodes by Guid through m_nodes. m_participantOf
 * tells endpoint nodes from participant nodes, so a participant's node goes with its last
 * endpoint.
 */
#include "TopicStatusPanelUi.h"

#include "EndpointInfo.h"
#include "GraphicalView.h"
#include "GuidClientData.h"
#include "GuidText.h"
#include "Monitor.h"
#include "Utf8Text.h"
#include "ReaderInfo.h"
#include "WriterInfo.h"

#include <wx/debug.h>

#include <cstdint>
#include <cstring>

namespace {

// A kind as the record holds it: any 32-bit value a peer sent, also one
// outside its enumeration, read without loading the enumeration type.
template <class Kind>
int KindValue(const Kind& kind) {
  // Copying the bytes gives the raw number even when it matches no enumerator. The assertion stops
  // the copy from reading a kind of any other size.
  static_assert(sizeof(Kind) == sizeof(int32_t), "kinds are 32-bit");
  int32_t value;
  std::memcpy(&value, &kind, sizeof value);
  return value;
}

// The fields of a row that middleware threads write, copied under the
// engine's entity lock.
struct RowFields {
  // The zeros stay when the record is not of the expected type, so those three cells show whatever
  // text the helpers give for the value 0.
  int reliability = 0;
  int durability = 0;
  int ownership = 0;
  std::string metaString;
};

// Any kind other than the reliable one, an unknown one included, reads as best effort.
wxString ReliabilityText(int kind) { return kind == dds_RELIABLE_RELIABILITY_QOS ? "Reliable" : "Best effort"; }

wxString DurabilityText(int kind) {
  switch (kind) {
    case dds_VOLATILE_DURABILITY_QOS:
      return "Volatile";
    case dds_TRANSIENT_LOCAL_DURABILITY_QOS:
      return "Transient local";
    case dds_TRANSIENT_DURABILITY_QOS:
      return "Transient";
    case dds_PERSISTENT_DURABILITY_QOS:
      return "Persistent";
    // A kind outside the four known ones shows as an empty cell.
    default:
      return wxString();
  }
}

wxString OwnershipText(int kind) {
  switch (kind) {
    case dds_SHARED_OWNERSHIP_QOS:
      return "Shared";
    case dds_EXCLUSIVE_OWNERSHIP_QOS:
      return "Exclusive";
    default:
      return wxString();
  }
}

// Appends the six cells of an endpoint's row: kind, GUID, the reliability,
// durability and ownership kinds of its discovery data, and its meta string.
template <class Info, bool isWriter>
void GetColumns(wxVector<wxVariant>& row, const std::shared_ptr<EndpointInfo>& endpoint) {
  RowFields fields;
  {
    // Only the copies are made under the lock. The strings and variants are built after it is
    // released, which keeps the lock held only briefly.
    auto lock = Monitor::GetInstance().LockEntities();
    // A record of the other kind, where isWriter does not match its type, fails the cast and
    // leaves the QoS cells at their zero defaults. The meta string is still read.
    if (const auto* info = dynamic_cast<const Info*>(endpoint.get())) {
      const auto& sedp = info->GetSedp();
      fields.reliability = KindValue(sedp.reliability.kind);
      fields.durability = KindValue(sedp.durability.kind);
      fields.ownership = KindValue(sedp.ownership.kind);
    }
    fields.metaString = endpoint->GetMetaString();
  }
  // The cell order must match the list's columns: kind, GUID, reliability, durability, ownership,
  // meta.
  row.push_back(wxVariant(isWriter ? "Writer" : "Reader"));
  row.push_back(wxVariant(GuidToStr(endpoint->m_guid)));
  row.push_back(wxVariant(ReliabilityText(fields.reliability)));
  row.push_back(wxVariant(DurabilityText(fields.durability)));
  row.push_back(wxVariant(OwnershipText(fields.ownership)));
  row.push_back(wxVariant(Utf8Text(fields.metaString)));
  // The assertion holds only when the caller passes an empty row, as both callers here do.
  wxASSERT(row.size() == 6);
}

// Picks the record type for the cast at run time, so one call site serves both kinds of endpoint.
void BuildRow(wxVector<wxVariant>& row, const std::shared_ptr<EndpointInfo>& endpoint, bool isWriter) {
  if (isWriter)
    GetColumns<WriterInfo, true>(row, endpoint);
  else
    GetColumns<ReaderInfo, false>(row, endpoint);
}

// For a name "cam" the node reads "DP[cam]". The same form is used when the node is first added
// and when it is relabelled.
wxString ParticipantLabel(const wxString& name) { return "DP[" + name + "]"; }

}  // namespace

TopicStatusPanelUi::TopicStatusPanelUi(wxWindow* parent, int id, const wxString& topicLabel) {
  Create(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel");
  // The topic box is added once here, and every endpoint node added later links to this m_topic.
  m_topic = m_graphicalView->AddTopic(topicLabel);
}

TopicStatusPanelUi::~TopicStatusPanelUi() = default;

void TopicStatusPanelUi::AddEntity(const std::shared_ptr<EndpointInfo>& endpoint, bool isWriter) {
  // The row is appended on every call, but the graph skips an endpoint it already has. A repeated
  // add therefore leaves two rows and one node.
  AddEntityIntoEntityDataList(endpoint, isWriter);
  AddEntityIntoGraphicView(endpoint, isWriter);
}

void TopicStatusPanelUi::UpdateEntity(const std::shared_ptr<EndpointInfo>& endpoint, bool isWriter) {
  // Only the row is rebuilt; the graph is left as it is.
  UpdateEntityIntoEntityDataList(endpoint, isWriter);
}

void TopicStatusPanelUi::RemoveEntity(const Guid& guid) {
  RemoveEntityFromEntityDataList(guid);
  RemoveEntityFromGraphicView(guid);
}

void TopicStatusPanelUi::SetDpName(const Guid& participantGuid, const wxString& name) {
  // The name is kept even when no node exists yet, so a participant node added later takes it
  // instead of its Guid prefix.
  m_dpNames[participantGuid] = name;
  auto found = m_nodes.find(participantGuid);
  if (found != m_nodes.end()) m_graphicalView->SetNodeLabel(found->second, ParticipantLabel(name));
}

Guid TopicStatusPanelUi::GetEntityGuidByDataViewItem(const wxDataViewItem& item) const {
  // An invalid item, or one the list no longer holds, yields the default Guid without reading any
  // item data.
  if (!item.IsOk()) return Guid();
  const int row = m_entityList->ItemToRow(item);
  if (row == wxNOT_FOUND) return Guid();
  // The item data is the record pointer stored when the row was appended.
  const auto* endpoint = reinterpret_cast<const EndpointInfo*>(m_entityList->GetItemData(item));
  return endpoint != nullptr ? endpoint->m_guid : Guid();
}

void TopicStatusPanelUi::AddEntityIntoGraphicView(const std::shared_ptr<EndpointInfo>& endpoint, bool isWriter) {
  // One node per Guid: a second add of the same endpoint changes nothing in the graph.
  if (m_nodes.count(endpoint->m_guid) != 0) return;

  const Guid participantGuid = endpoint->m_participantGuid;
  auto participant = m_nodes.find(participantGuid);
  if (participant == m_nodes.end()) {
    auto named = m_dpNames.find(participantGuid);
    // Without a stored display name, the participant is labelled by its Guid prefix.
    const wxString name = named != m_dpNames.end() ? named->second : GuidPrefixToStr(participantGuid);
    // A participant node is a root node (it has an empty parent) and is made on the first add of
    // one of its endpoints.
    GraphicalViewNode node = m_graphicalView->AddNode(ParticipantLabel(name), 0, GraphicalViewNode());
    m_graphicalView->SetNodeClientData(node, new GuidClientData(participantGuid));
    participant = m_nodes.emplace(participantGuid, node).first;
  }

  // For an entity id 0x1C2, a writer reads "DW[000001C2]": eight upper-case hex digits,
  // zero-padded.
  const wxString label =
      wxString(isWriter ? "DW[" : "DR[") + wxString::Format("%08X]", static_cast<unsigned>(endpoint->m_guid.entityId));
  GraphicalViewNode node = m_graphicalView->AddNode(label, 0, participant->second);
  m_graphicalView->SetNodeClientData(node, new GuidClientData(endpoint->m_guid));
  m_nodes.emplace(endpoint->m_guid, node);
  // Only endpoint nodes are entered here. RemoveEntityFromGraphicView relies on that to tell them
  // from participant nodes.
  m_participantOf.emplace(endpoint->m_guid, participantGuid);

  // Writers link out to the topic box and readers link in.
  if (isWriter)
    m_graphicalView->AddTopicOut(node, m_topic);
  else
    m_graphicalView->AddTopicIn(node, m_topic);
}

void TopicStatusPanelUi::AddEntityIntoEntityDataList(const std::shared_ptr<EndpointInfo>& endpoint,
                                                     bool isWriter) {
  wxVector<wxVariant> row;
  BuildRow(row, endpoint, isWriter);
  // The row keeps the raw record pointer, which the update, removal and Guid lookups compare
  // against or read back.
  m_entityList->AppendItem(row, reinterpret_cast<wxUIntPtr>(endpoint.get()));
}

void TopicStatusPanelUi::UpdateEntityIntoEntityDataList(const std::shared_ptr<EndpointInfo>& endpoint,
                                                        bool isWriter) {
  wxDataViewListStore* store = m_entityList->GetStore();
  const unsigned int count = store->GetItemCount();
  // A linear search for the row whose item data is this record; only the first match is rebuilt.
  for (unsigned int i = 0; i < count; ++i) {
    const wxDataViewItem item = store->GetItem(i);
    if (store->GetItemData(item) != reinterpret_cast<wxUIntPtr>(endpoint.get())) continue;
    wxVector<wxVariant> row;
    BuildRow(row, endpoint, isWriter);
    // The new row goes in at i, which pushes the old one to i + 1, where it is then deleted. The
    // row therefore keeps its place in the list.
    m_entityList->InsertItem(i, row, reinterpret_cast<wxUIntPtr>(endpoint.get()));
    m_entityList->DeleteItem(i + 1);
    return;
  }
}

void TopicStatusPanelUi::RemoveEntityFromGraphicView(const Guid& guid) {
  auto found = m_nodes.find(guid);
  if (found == m_nodes.end()) return;
  // Participant nodes have no entry in m_participantOf, so passing a participant's Guid removes
  // nothing.
  auto owner = m_participantOf.find(guid);
  if (owner == m_participantOf.end()) return;  // a participant's node

  const Guid participantGuid = owner->second;
  m_participantOf.erase(owner);
  m_graphicalView->RemoveNode(found->second);
  m_nodes.erase(found);

  auto participant = m_nodes.find(participantGuid);
  // The participant's node is removed once it has no children left; a count of 0 or less counts as
  // empty.
  if (participant != m_nodes.end() && m_graphicalView->GetNodeChildrenCount(participant->second) <= 0) {
    m_graphicalView->RemoveNode(participant->second);
    m_nodes.erase(participant);
  }
}

void TopicStatusPanelUi::RemoveEntityFromEntityDataList(const Guid& guid) {
  wxDataViewListStore* store = m_entityList->GetStore();
  const unsigned int count = store->GetItemCount();
  // Rows are matched by the Guid read through each row's record pointer. Rows with null data are
  // skipped, and only the first match is deleted.
  for (unsigned int i = 0; i < count; ++i) {
    const auto* endpoint = reinterpret_cast<const EndpointInfo*>(store->GetItemData(store->GetItem(i)));
    if (endpoint != nullptr && endpoint->m_guid == guid) {
      m_entityList->DeleteItem(i);
      return;
    }
  }
}

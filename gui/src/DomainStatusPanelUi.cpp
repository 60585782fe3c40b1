/*
 * Keeps the graph and five maps in step: each add creates a node and records it by Guid, and each
 * removal undoes what the matching add recorded. Endpoints hang under their participant's node and
 * are linked to it both ways, so removing a participant can blank their handles. Topic boxes are
 * shared by key and counted: the first endpoint of a key creates its box and the last one to leave
 * removes it.
 */
#include "DomainStatusPanelUi.h"

#include <cstdio>

#include "EndpointInfo.h"
#include "EntityReadLock.h"
#include "GenerateTopicKey.h"
#include "GraphicalView.h"
#include "GuidClientData.h"
#include "GuidText.h"
#include "Monitor.h"
#include "ParticipantInfo.h"
#include "ParticipantNamesAndStatisticsTexts.h"
#include "Utf8Text.h"

DomainStatusPanelUi::DomainStatusPanelUi(wxWindow* parent, int id) {
  Create(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel");
}

DomainStatusPanelUi::~DomainStatusPanelUi() = default;

// The empty handle stands both for an unknown Guid and for an entry whose node went with its
// participant; HasEntry tells the two apart.
GraphicalViewNode DomainStatusPanelUi::GetNode(const Guid& guid) const {
  auto it = m_nodes.find(guid);
  return it == m_nodes.end() ? GraphicalViewNode() : it->second;
}

GraphicalViewTopic DomainStatusPanelUi::GetTopicBox(const std::string& topicKey) const {
  auto it = m_topics.find(topicKey);
  return it == m_topics.end() ? GraphicalViewTopic() : std::get<0>(it->second);
}

// Returns 0 both for a key never seen and for one whose last endpoint has left, because the entry
// stays in m_topics with an empty box.
unsigned long DomainStatusPanelUi::GetTopicEndpointCount(const std::string& topicKey) const {
  auto it = m_topics.find(topicKey);
  return it == m_topics.end() ? 0 : std::get<1>(it->second);
}

void DomainStatusPanelUi::AddParticipant(const std::shared_ptr<ParticipantInfo>& participant) {
  if (!participant || m_nodes.count(participant->m_guid) != 0) return;

  // The lock is held only while the QoS user data is read; the node is added after it is released.
  wxString displayName;
  {
    EntityReadLock lock = Monitor::GetInstance().LockEntities();
    wxString namespaceName, name;
    // A participant whose user data yields no namespace and name is labelled by its Guid prefix
    // instead.
    if (GetUserDataToName(participant->GetQos().user_data, &namespaceName, &name)) {
      displayName = "/" + namespaceName + "/" + name;
    } else {
      displayName = GuidPrefixToStr(participant->m_guid);
    }
  }
  const GraphicalViewNode node = m_graphicalView->AddNode("DP[" + displayName + "]", 0);
  // Nodes keep the Guid, never the record, which goes with its domain.
  m_graphicalView->SetNodeClientData(node, new GuidClientData(participant->m_guid));
  m_nodes.emplace(participant->m_guid, node);
}

void DomainStatusPanelUi::AddEntity(const std::shared_ptr<EndpointInfo>& endpoint, bool isWriter) {
  if (!endpoint) return;
  const Guid guid = endpoint->m_guid;
  // A repeated discovery returns here, before any lock is taken or any bookkeeping is changed.
  if (m_nodes.count(guid) != 0) return;

  std::string topicName, typeName;
  Guid participantGuid;
  {
    EntityReadLock lock = Monitor::GetInstance().LockEntities();
    participantGuid = endpoint->m_participantGuid;
    topicName = endpoint->GetTopicName();
    typeName = endpoint->GetTypeName();
  }
  // When the participant has no entry, or its node went away, the endpoint is dropped and nothing
  // is recorded.
  auto parent = m_nodes.find(participantGuid);
  if (parent == m_nodes.end() || !parent->second.IsOk()) return;

  // The toolkit's formatting costs tens of microseconds a call; a domain
  // page is filled with thousands of these.
  char label[16];
  // For example, entityId 0x1C2 as a writer gives "DW[000001C2]": 12 characters plus the NUL, well
  // within the 16-byte buffer.
  std::snprintf(label, sizeof label, isWriter ? "DW[%08X]" : "DR[%08X]", static_cast<unsigned>(guid.entityId));
  const GraphicalViewNode node = m_graphicalView->AddNode(wxString::FromAscii(label), 0, parent->second);
  // Nothing is recorded when the graph returns no node.
  if (!node.IsOk()) return;
  m_graphicalView->SetNodeClientData(node, new GuidClientData(guid));
  m_nodes.emplace(guid, node);
  m_endpointsOfParticipant[participantGuid].insert(guid);
  m_participantOfEndpoint.emplace(guid, participantGuid);

  const std::string key = GenerateTopicKey(topicName, typeName);
  auto& entry = m_topics[key];  // a new entry has no box and count 0
  GraphicalViewTopic& box = std::get<0>(entry);
  if (!box.IsOk()) {
    // Names are UTF-8 from the middleware; invalid text shows as empty.
    box = m_graphicalView->AddTopic(Utf8Text(topicName) + "\n" + Utf8Text(typeName));
  }
  m_topicKeys.emplace(guid, key);
  // The count rises once for each endpoint using the key. With two writers and one reader on a
  // topic it is 3, and the box stays until all three are removed.
  ++std::get<1>(entry);
  if (isWriter) {
    m_graphicalView->AddTopicOut(node, box);
  } else {
    m_graphicalView->AddTopicIn(node, box);
  }
}

void DomainStatusPanelUi::RemoveEntity(const Guid& guid) {
  auto it = m_nodes.find(guid);
  // A second call for the same Guid finds no entry and does nothing.
  if (it == m_nodes.end()) return;
  // An empty handle: the node went with its participant's node.
  if (it->second.IsOk()) m_graphicalView->RemoveNode(it->second);
  m_nodes.erase(it);

  auto parent = m_participantOfEndpoint.find(guid);
  if (parent != m_participantOfEndpoint.end()) {
    auto siblings = m_endpointsOfParticipant.find(parent->second);
    if (siblings != m_endpointsOfParticipant.end()) {
      siblings->second.erase(guid);
      if (siblings->second.empty()) m_endpointsOfParticipant.erase(siblings);
    }
    m_participantOfEndpoint.erase(parent);
  }

  auto keyIt = m_topicKeys.find(guid);
  if (keyIt == m_topicKeys.end()) return;
  const std::string key = keyIt->second;
  m_topicKeys.erase(keyIt);

  auto topicIt = m_topics.find(key);
  if (topicIt == m_topics.end()) return;
  GraphicalViewTopic& box = std::get<0>(topicIt->second);
  unsigned long& count = std::get<1>(topicIt->second);
  // A box that is already gone leaves the count untouched. A count that reaches 0 removes the box
  // and empties the handle, so the next AddEntity for this key creates a new box.
  if (!box.IsOk()) return;
  if (count > 0) --count;
  if (count == 0) {
    m_graphicalView->RemoveTopic(box);
    box = GraphicalViewTopic();
  }
}

void DomainStatusPanelUi::RemoveParticipant(const Guid& guid) {
  auto it = m_nodes.find(guid);
  if (it == m_nodes.end()) return;
  if (it->second.IsOk()) m_graphicalView->RemoveNode(it->second);
  m_nodes.erase(it);

  // The endpoint nodes went with it: forget their handles.
  auto endpoints = m_endpointsOfParticipant.find(guid);
  if (endpoints == m_endpointsOfParticipant.end()) return;
  for (const Guid& endpoint : endpoints->second) {
    auto node = m_nodes.find(endpoint);
    // The endpoint entries and their topic keys stay, so a later RemoveEntity still decrements the
    // topic counts without handing the graph a removed node.
    if (node != m_nodes.end()) node->second = GraphicalViewNode();
    m_participantOfEndpoint.erase(endpoint);
  }
  m_endpointsOfParticipant.erase(endpoints);
}

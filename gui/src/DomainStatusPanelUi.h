// The graph bookkeeping of the domain page: which graph node belongs to which
// participant or endpoint, which topic key each endpoint uses, and how many
// endpoints each topic box serves. Participants are top-level boxes in the
// left column, their user-defined writers ("DW[...]") and readers ("DR[...]")
// boxes inside them, and every topic key (topic name, 0x08, type name) has
// one box while an endpoint uses it. GUI thread only.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>

#include "DomainStatusPanelBase.h"
#include "GraphicalViewNode.h"
#include "GraphicalViewTopic.h"
#include "Guid.h"

class EndpointInfo;
class GraphicalView;
class ParticipantInfo;

class DomainStatusPanelUi : public DomainStatusPanelBase {
public:
  DomainStatusPanelUi(wxWindow* parent, int id);
  ~DomainStatusPanelUi() override;

  // The four changes of the graph. Each leaves alone what it cannot apply: a
  // Guid that already has an entry is never given a second node, an endpoint
  // whose participant has no node is dropped, a Guid without a node is
  // ignored. Record fields that middleware threads write are read under the
  // Monitor's entity lock.
  void AddParticipant(const std::shared_ptr<ParticipantInfo>& participant);
  void AddEntity(const std::shared_ptr<EndpointInfo>& endpoint, bool isWriter);
  void RemoveEntity(const Guid& guid);
  // Removes the participant's node, with which the nodes of its endpoints
  // go. Their entries stay (their topic boxes stay counted) until their own
  // removal, but lose their node handles, so that no later removal can hand
  // the graph a node that has gone.
  void RemoveParticipant(const Guid& guid);

  // Read-only views of the bookkeeping.
  GraphicalView* GetGraphicalView() const { return m_graphicalView; }
  // Whether the Guid has an entry, and its node (empty when it has none, or
  // when the node went with its participant's node).
  bool HasEntry(const Guid& guid) const { return m_nodes.count(guid) != 0; }
  GraphicalViewNode GetNode(const Guid& guid) const;
  // The box of a topic key (empty while it has none) and the number of
  // endpoints that use it.
  GraphicalViewTopic GetTopicBox(const std::string& topicKey) const;
  unsigned long GetTopicEndpointCount(const std::string& topicKey) const;

private:
  std::map<Guid, GraphicalViewNode> m_nodes;
  std::map<Guid, std::string> m_topicKeys;
  std::map<std::string, std::tuple<GraphicalViewTopic, unsigned long>> m_topics;
  // The endpoints whose nodes lie inside a participant's node, both ways.
  std::map<Guid, std::set<Guid>> m_endpointsOfParticipant;
  std::map<Guid, Guid> m_participantOfEndpoint;
};

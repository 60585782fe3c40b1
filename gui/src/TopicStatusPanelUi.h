// The bookkeeping of a topic page: the graph's single topic box with one node
// per participant and per endpoint around it, the participants' display
// names, and one row per endpoint in the entity list. GUI thread only.
#pragma once

#include "TopicStatusPanelBase.h"

#include "GraphicalViewNode.h"
#include "GraphicalViewTopic.h"
#include "Guid.h"

#include <map>
#include <memory>

class EndpointInfo;

class TopicStatusPanelUi : public TopicStatusPanelBase {
public:
  // The topic box shows topicLabel.
  TopicStatusPanelUi(wxWindow* parent, int id, const wxString& topicLabel);
  ~TopicStatusPanelUi() override;

  // isWriter: the record is a WriterInfo (true) or a ReaderInfo (false).
  // Appends a list row (every call appends one) and adds the endpoint's node,
  // and its participant's node when the page has none yet.
  void AddEntity(const std::shared_ptr<EndpointInfo>& endpoint, bool isWriter);
  // Rebuilds the row of that record in place; nothing when it has none.
  void UpdateEntity(const std::shared_ptr<EndpointInfo>& endpoint, bool isWriter);
  // Deletes the first row of that endpoint and its node, and its
  // participant's node when that was the participant's last endpoint.
  void RemoveEntity(const Guid& guid);
  // Stores a participant's display name and relabels its node if it has one.
  void SetDpName(const Guid& participantGuid, const wxString& name);
  // The Guid of the endpoint behind a row; the zero Guid for no row.
  Guid GetEntityGuidByDataViewItem(const wxDataViewItem& item) const;

protected:
  void AddEntityIntoGraphicView(const std::shared_ptr<EndpointInfo>& endpoint, bool isWriter);
  void AddEntityIntoEntityDataList(const std::shared_ptr<EndpointInfo>& endpoint, bool isWriter);
  void UpdateEntityIntoEntityDataList(const std::shared_ptr<EndpointInfo>& endpoint, bool isWriter);
  void RemoveEntityFromGraphicView(const Guid& guid);
  void RemoveEntityFromEntityDataList(const Guid& guid);

  GraphicalViewTopic m_topic;
  std::map<Guid, wxString> m_dpNames;
  std::map<Guid, GraphicalViewNode> m_nodes;
  // The participant of each endpoint that has a node (nodes keep Guids,
  // never record pointers).
  std::map<Guid, Guid> m_participantOf;
};

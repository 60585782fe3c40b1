// The main window: toolbars, the three entity and topic trees, the page
// notebook with the start page, and the QoS and status grids of the entity
// selected last.
#pragma once

#include "MonitorFrameBase.h"

#include "Guid.h"
#include "IpAddress.h"

#include <memory>
#include <string>
#include <tuple>
#include <vector>

class EntityInfo;

class MonitorFrame : public MonitorFrameBase {
public:
  MonitorFrame(wxWindow* parent, wxWindowID id, const wxString& title);
  ~MonitorFrame() override;

  // Brings the frame up to date with a snapshot of the engine: the topic
  // set, the pages whose subject has gone (closed) and the three trees
  // (rebuilt in place). `domainIds` are the watched domains, `entities` the
  // registry; both taken just before the call. GUI thread only.
  void SetEntityList(const std::vector<int>& domainIds, const std::vector<std::shared_ptr<EntityInfo>>& entities);

protected:
  // What a rebuild needs of one participant record, read under the engine's
  // entity lock.
  struct ParticipantRow {
    Guid guid;
    int domainId = -1;
    IpAddress ipAddress;
    bool disposed = false;
    wxString label;
  };

  // Selects the item whose GuidTreeItemData holds `guid` (anywhere in the
  // tree, also under collapsed items or off screen) without raising tree
  // events, and scrolls it into view. No such item: nothing changes.
  static void SetFocused(wxTreeCtrl* tree, const Guid& guid);

  // Removes a page from the notebook at once and destroys it later, when no
  // handler of the page can be running any more.
  void ClosePage(wxWindow* page);

  std::shared_ptr<EntityInfo> m_selectedEntity;
  std::vector<std::tuple<int, std::string, std::string>> m_topicSet;

private:
  void UpdateTopicSet(const std::vector<int>& domainIds, const std::vector<std::shared_ptr<EntityInfo>>& entities);
  // Pages are examined from the last to the first; the start page stays.
  void ClosePagesWhoseSubjectHasGone(const std::vector<int>& domainIds,
                                     const std::vector<std::shared_ptr<EntityInfo>>& entities);
  bool IsPageSubjectGone(wxWindow* page, const std::vector<int>& domainIds,
                         const std::vector<std::shared_ptr<EntityInfo>>& entities) const;
  void RefreshTreeByDomain(const std::vector<int>& domainIds, const std::vector<ParticipantRow>& participants);
  void RefreshTreeByIp(const std::vector<ParticipantRow>& participants);
  void RefreshTopicTree(const std::vector<int>& domainIds);
};

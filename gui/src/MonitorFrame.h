// The main window: toolbars, the three entity and topic trees, the page
// notebook with the start page, and the QoS and status grids of the entity
// selected last.
#pragma once

#include "MonitorFrameBase.h"

#include <memory>
#include <string>
#include <tuple>
#include <vector>

class EntityInfo;
class ParticipantInfo;
class ReaderInfo;
class WriterInfo;
struct Guid;

class MonitorFrame : public MonitorFrameBase {
public:
  MonitorFrame(wxWindow* parent, wxWindowID id, const wxString& title);
  ~MonitorFrame() override;

  // Makes the record the selected entity and fills the QoS and status grids
  // from it.
  void SelectEntity(std::shared_ptr<EntityInfo> const& entity);
  // Refills both grids from the selected entity when `guid` is its Guid.
  void UpdateEntityStatus(Guid const& guid);

protected:
  void AssignWriterStatus(std::shared_ptr<WriterInfo> const& writer);
  void AssignReaderStatus(std::shared_ptr<ReaderInfo> const& reader);
  void AssignParticipantStatus(std::shared_ptr<ParticipantInfo> const& participant);

private:
  enum class StatusKind { Participant, Writer, Reader };
  void SetStatusVisibility(StatusKind kind);

protected:

  std::shared_ptr<EntityInfo> m_selectedEntity;
  std::vector<std::tuple<int, std::string, std::string>> m_topicSet;
};

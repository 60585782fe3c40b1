// A participant page in a frame of its own, over a registry that the test
// builds through the Monitor's handlers (AppTestHarness.h), with read-back
// helpers for the page's graph and entity list.
#pragma once

#include "AppTestHarness.h"
#include "GraphicalView.h"
#include "ParticipantStatusPanel.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class EntityInfo;

// The page with its protected parts opened to the tests.
class PageProbe : public ParticipantStatusPanel {
public:
  using ParticipantStatusPanel::ParticipantStatusPanel;
  using ParticipantStatusPanel::m_checkShowBuiltinEntity;
  using ParticipantStatusPanel::m_checkShowDisposedEntity;
  using ParticipantStatusPanel::m_checkShowEntityId;
  using ParticipantStatusPanel::m_checkShowTotalStat;
  using ParticipantStatusPanel::m_entityIdColumn;
  using ParticipantStatusPanel::m_entityList;
  using ParticipantStatusPanel::m_logicalView;
  using ParticipantStatusPanel::m_nodes;
  using ParticipantStatusPanel::m_rootNode;
  using ParticipantStatusPanel::m_store;
  using ParticipantStatusPanel::m_topics;
};

// Every box of a graph, one line each, in drawing order:
//   "L Domain Participant"                      a top-level node (L or R column)
//   "L Domain Participant/DW[00000102] >A|T"    a child, its link (">" out, "<" in, "<>") and topic
//   "T A|T"                                     a topic box (its label's line feed shown as "|")
std::vector<std::string> DumpGraph(const GraphicalView& view);
// The same, sorted.
std::vector<std::string> SortedGraph(const GraphicalView& view);

// The cells of the list, row by row.
std::vector<std::vector<std::string>> ListCells(const wxDataViewListCtrl& list);

// The main frame's selected entity.
std::shared_ptr<EntityInfo> SelectedEntity();

class ParticipantPageTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // Opens the page of a participant that the registry holds, as the main
  // frame does: SetParticipantInfo, then SetMonitor.
  PageProbe* Open(const Guid& participant);
  // Runs the queued work until the graph dump (sorted) or the list equals
  // the expectation; returns the last value seen.
  std::vector<std::string> WaitGraph(const std::vector<std::string>& expected);
  std::vector<std::vector<std::string>> WaitList(const std::vector<std::vector<std::string>>& expected);
  // Checks or unchecks an option and sends its event, as a click does.
  void SetOption(wxCheckBox* box, bool checked);

  std::unique_ptr<guitest::TestDomain> m_domain;
  wxFrame* m_frame = nullptr;
  PageProbe* m_page = nullptr;
};

// The main frame with its protected parts opened to the tests.
class MonitorFrame;
class wxAuiNotebook;
class wxTreeCtrl;
wxAuiNotebook* FrameNotebook();
wxTreeCtrl* FrameTreeByDomain();
wxTreeCtrl* FrameTreeByIp();
// The Guid of a tree's selected item, or the zero Guid.
Guid TreeSelection(wxTreeCtrl* tree);

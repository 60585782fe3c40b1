/*
 * Builds the participant-page fixture and its read-back helpers. The Peek structs read protected
 * members of GraphicalView and MonitorFrame through member pointers named via a subclass.
 * DumpGraph turns the view's node tree and topics into one text line per box. WaitGraph and
 * WaitList compare those lines, or the list's cells, with an expectation while the page's queued
 * work drains. SetUp opens domain 42 and a frame, Open builds a page inside that frame, and
 * TearDown destroys the frame before dropping the domain.
 */
#include "ParticipantPageFixture.h"

#include "DrainTestSupport.h"

#include "EntityInfo.h"
#include "Monitor.h"
#include "MonitorFrame.h"
#include "ParticipantInfo.h"
#include "VaduzEdiMonitorApp.h"

#include "GuidTreeItemData.h"

#include <wx/aui/auibook.h>
#include <wx/treectrl.h>
#include <wx/utils.h>

#include <algorithm>

namespace {

// Reaches the view's records through pointers to its members.
struct GraphPeek : GraphicalView {
  // Naming the protected member through the subclass yields a pointer to a GraphicalView member.
  // That pointer can then be applied to any GraphicalView, not only a GraphPeek.
  static const std::vector<Node*>& Nodes(const GraphicalView& v) { return v.*(&GraphPeek::m_nodeList); }
  static const std::vector<Topic*>& Topics(const GraphicalView& v) { return v.*(&GraphPeek::m_topicList); }
};

struct FramePeek : MonitorFrame {
  static std::shared_ptr<EntityInfo> Selected(const MonitorFrame& f) { return f.*(&FramePeek::m_selectedEntity); }
  static wxAuiNotebook* Notebook(const MonitorFrame& f) { return f.*(&FramePeek::m_entityNotebook); }
  static wxTreeCtrl* ByDomain(const MonitorFrame& f) { return f.*(&FramePeek::m_entityTreeByDomain); }
  static wxTreeCtrl* ByIp(const MonitorFrame& f) { return f.*(&FramePeek::m_entityTreeByIp); }
};

// Line feeds become '|' so each label keeps to one line: "topic\ntype" reads "topic|type".
std::string Text(const wxString& s) {
  std::string out(s.utf8_str());
  std::replace(out.begin(), out.end(), '\n', '|');
  return out;
}

void DumpNode(const GraphicalView::Node& node, const std::string& path, std::vector<std::string>& out) {
  std::string line = std::string(node.flags & wxRIGHT ? "R " : "L ") + path + Text(node.label);
  if (node.link != nullptr) {
    // Link kind 2 reads ">", kind 1 reads "<", and any other kind reads "<>".
    const char* arrow = node.link->kind == 2 ? ">" : node.link->kind == 1 ? "<" : "<>";
    line += std::string(" ") + arrow + Text(node.link->topic->label);
  }
  out.push_back(line);
  // Each child's path adds its parent's label and a slash, for example "Domain Participant/".
  for (const auto* child : node.children) DumpNode(*child, path + Text(node.label) + "/", out);
}

}  // namespace

std::vector<std::string> DumpGraph(const GraphicalView& view) {
  std::vector<std::string> out;
  for (const auto* node : GraphPeek::Nodes(view)) DumpNode(*node, "", out);
  for (const auto* topic : GraphPeek::Topics(view)) out.push_back("T " + Text(topic->label));
  return out;
}

// Sorting lets tests compare boxes without depending on drawing order.
std::vector<std::string> SortedGraph(const GraphicalView& view) {
  auto out = DumpGraph(view);
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::vector<std::string>> ListCells(const wxDataViewListCtrl& list) {
  std::vector<std::vector<std::string>> rows;
  auto& ctrl = const_cast<wxDataViewListCtrl&>(list);
  for (int r = 0; r < ctrl.GetItemCount(); ++r) {
    std::vector<std::string> row;
    for (unsigned int c = 0; c < ctrl.GetColumnCount(); ++c) row.emplace_back(ctrl.GetTextValue(r, c).utf8_str());
    rows.push_back(row);
  }
  return rows;
}

std::shared_ptr<EntityInfo> SelectedEntity() {
  MonitorFrame* frame = guitest::Frame();
  // Returns null when there is no main frame.
  return frame ? FramePeek::Selected(*frame) : nullptr;
}

void ParticipantPageTest::SetUp() {
  m_domain = std::make_unique<guitest::TestDomain>(42);
  ASSERT_TRUE(m_domain->Watched());
  m_frame = new wxFrame(nullptr, wxID_ANY, "participant page", wxDefaultPosition, wxSize(900, 700));
  m_frame->Show();
}

void ParticipantPageTest::TearDown() {
  // Destroy is deferred, so pumping lets the frame and its page go before the domain they show is
  // reset.
  if (m_frame) m_frame->Destroy();
  guitest::Pump();
  m_domain.reset();
}

PageProbe* ParticipantPageTest::Open(const Guid& participant) {
  // EXPECT is used rather than ASSERT because this function returns a pointer. On a miss, the page
  // is still built, with an empty record.
  auto record = std::dynamic_pointer_cast<ParticipantInfo>(wxGetApp().GetMonitor().FindEntityByGuid(participant));
  EXPECT_TRUE(record);
  m_page = new PageProbe(m_frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel");
  m_page->SetParticipantInfo(record);
  m_page->SetMonitor(wxGetApp().GetMonitor());
  m_frame->Layout();
  // The page is sized to the frame's client area so that its graph and list have room to lay out.
  m_page->SetSize(m_frame->GetClientSize());
  return m_page;
}

std::vector<std::string> ParticipantPageTest::WaitGraph(const std::vector<std::string>& expected) {
  auto sorted = expected;
  std::sort(sorted.begin(), sorted.end());
  std::vector<std::string> seen;
  // DrainUntil's result is not checked here; the caller compares the returned last value with its
  // expectation.
  guitest::DrainUntil(*m_page, [&] {
    seen = SortedGraph(*m_page->m_logicalView);
    return seen == sorted;
  });
  return seen;
}

std::vector<std::vector<std::string>> ParticipantPageTest::WaitList(
    const std::vector<std::vector<std::string>>& expected) {
  std::vector<std::vector<std::string>> seen;
  guitest::DrainUntil(*m_page, [&] {
    seen = ListCells(*m_page->m_entityList);
    return seen == expected;
  });
  return seen;
}

// SetValue sends no event, so a wxEVT_CHECKBOX carrying the new state is built and processed at
// the box itself.
void ParticipantPageTest::SetOption(wxCheckBox* box, bool checked) {
  box->SetValue(checked);
  wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
  event.SetEventObject(box);
  event.SetInt(checked ? 1 : 0);
  box->ProcessWindowEvent(event);
}

wxAuiNotebook* FrameNotebook() { return guitest::Frame() ? FramePeek::Notebook(*guitest::Frame()) : nullptr; }
wxTreeCtrl* FrameTreeByDomain() { return guitest::Frame() ? FramePeek::ByDomain(*guitest::Frame()) : nullptr; }
wxTreeCtrl* FrameTreeByIp() { return guitest::Frame() ? FramePeek::ByIp(*guitest::Frame()) : nullptr; }

// The zero Guid also stands for an item whose data is not a GuidTreeItemData.
Guid TreeSelection(wxTreeCtrl* tree) {
  const wxTreeItemId item = tree->GetSelection();
  if (!item.IsOk()) return Guid();
  const auto* data = dynamic_cast<GuidTreeItemData*>(tree->GetItemData(item));
  return data ? data->m_guid : Guid();
}

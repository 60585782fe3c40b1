// The main window as construction leaves it: toolbars, trees, notebooks,
// splitters, the fixed and policy rows of the QoS pages, the status grid.
#include "MonitorFrame.h"
#include "NewStartPage.h"

#include "GuiTestSupport.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/propgrid/props.h>
#include <wx/settings.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>


#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

// Opens the protected controls of the frame to the tests.
class FrameProbe : public MonitorFrame {
public:
  using MonitorFrame::MonitorFrame;
  using MonitorFrameBase::m_entityNotebook;
  using MonitorFrameBase::m_entityTreeByDomain;
  using MonitorFrameBase::m_entityTreeByIp;
  using MonitorFrameBase::m_entityTreeNotebook;
  using MonitorFrameBase::m_entityTreeToolBar;
  using MonitorFrameBase::m_gridNotebook;
  using MonitorFrameBase::m_leftSplitter;
  using MonitorFrameBase::m_mainSplitter;
  using MonitorFrameBase::m_participantQosPage;
  using MonitorFrameBase::m_qosGridManager;
  using MonitorFrameBase::m_readerQosPage;
  using MonitorFrameBase::m_rightSplitter;
  using MonitorFrameBase::m_statusBar;
  using MonitorFrameBase::m_statusGridManager;
  using MonitorFrameBase::m_statusPage;
  using MonitorFrameBase::m_toolBar;
  using MonitorFrameBase::m_topicTree;
  using MonitorFrameBase::m_writerQosPage;
  using MonitorFrameBase::m_sampleSendingCategory;
  using MonitorFrameBase::m_sentSampleCountProperty;
  using MonitorFrameBase::m_sampleLostCategory;
  using MonitorFrameBase::m_sampleLostLastReasonProperty;
  using MonitorFrameBase::m_multicastRecvPacketBytesProperty;
  using MonitorFrameBase::m_sharedMemoryPacketCategory;
  using MonitorFrame::m_selectedEntity;
  using MonitorFrame::m_topicSet;
};

// Each test gets a newly built and shown frame, so a resize, sash move or event binding made in
// one test never reaches the next.
class MonitorFrameTest : public ::testing::Test {
protected:
  // The frame is shown and events are pumped before any check, so the sizes, sash positions and
  // pages the tests read come from a window that has been laid out.
  void SetUp() override {
    // FrameProbe is built with MonitorFrame's own constructor, so the frame under test is the real
    // window; the probe only makes the protected members visible.
    m_frame = new FrameProbe(nullptr, wxID_ANY, "VaduzEDI Monitor");
    m_frame->Show();
    guitest::Pump();
  }
  void TearDown() override {
    // A wx top-level window is ended through Destroy, which defers deletion until idle time; the
    // pump that follows lets that deletion run before the next test builds its frame.
    m_frame->Destroy();
    guitest::Pump();
  }

  // Only direct children are collected, in display order. On a page root this gives the
  // categories; on a category it gives its rows, and their sub-rows are left out.
  static std::vector<wxPGProperty*> Children(wxPGProperty* p) {
    std::vector<wxPGProperty*> out;
    for (unsigned int i = 0; i < p->GetChildCount(); ++i) out.push_back(p->Item(i));
    return out;
  }
  // Converting the labels to UTF-8 std::string lets a whole list be compared with one EXPECT_EQ
  // against a vector literal, and gtest prints both lists when they differ.
  static std::vector<std::string> Labels(const std::vector<wxPGProperty*>& props) {
    std::vector<std::string> out;
    for (auto* p : props) out.push_back(p->GetLabel().utf8_string());
    return out;
  }

  // Not deleted directly: TearDown ends it through Destroy.
  FrameProbe* m_frame = nullptr;
};

}  // namespace


// Checks the frame's state straight after construction: title, name, size, icon, status bar and
// toolbar placement, and that it starts with no selected entity and no topics.
TEST_F(MonitorFrameTest, FrameWindow) {
  EXPECT_EQ(m_frame->GetTitle(), "VaduzEDI Monitor");
  EXPECT_EQ(m_frame->GetName(), "frame");
  // 720 x 480, unless the minimum of 240 x 240 dialog units is larger.
  const wxSize minimum = m_frame->ConvertDialogToPixels(wxSize(240, 240));
  // Each axis takes the larger of the default size and the dialog-unit minimum. For example, if
  // the minimum converts to 600 x 520 pixels, the expected size is 720 x 520.
  EXPECT_EQ(m_frame->GetSize(), wxSize(std::max(720, minimum.x), std::max(480, minimum.y)));
  EXPECT_TRUE(m_frame->HasFlag(wxTAB_TRAVERSAL));
  EXPECT_EQ(m_frame->GetMenuBar(), nullptr);
  EXPECT_EQ(m_frame->GetMinSize(), m_frame->ConvertDialogToPixels(wxSize(240, 240)));
  // The assert comes first, so GetIconByIndex(0) is only read when the bundle holds exactly one
  // icon.
  ASSERT_EQ(m_frame->GetIcons().GetIconCount(), 1u);
  EXPECT_TRUE(m_frame->GetIcons().GetIconByIndex(0).IsOk());
  EXPECT_EQ(m_frame->GetIcons().GetIconByIndex(0).GetSize(), wxSize(256, 256));
  ASSERT_NE(m_frame->m_statusBar, nullptr);
  EXPECT_EQ(m_frame->GetStatusBar(), m_frame->m_statusBar);
  // The status bar has one field and starts with empty text.
  EXPECT_EQ(m_frame->m_statusBar->GetFieldsCount(), 1);
  EXPECT_EQ(m_frame->m_statusBar->GetStatusText(), "");
  // The toolbar is a control in the frame's sizer, not the frame's own toolbar.
  EXPECT_EQ(m_frame->GetToolBar(), nullptr);
  EXPECT_EQ(m_frame->m_toolBar->GetParent(), m_frame);
  EXPECT_TRUE(m_frame->m_toolBar->HasFlag(wxTB_HORZ_TEXT));
  EXPECT_FALSE(m_frame->m_selectedEntity);
  EXPECT_TRUE(m_frame->m_topicSet.empty());
}

// Tools are checked by position, so reordering the main toolbar or adding a separator fails the
// test. Each tool's short and long help must match the table entry.
TEST_F(MonitorFrameTest, ToolsInOrder) {
  const struct {
    int id;
    const char* label;
    const char* help;
    int side;  // 0: an art-provider bitmap of the toolkit's size
  } tools[] = {
      {6004, "New Domain", "Monitor new doamin", 0},
      {wxID_SAVE, "Export entity list", "", 0},
      {6000, "Data Capture", "Open Dialog for listing captured data", 0},
      {wxID_PREFERENCES, "Config", "", 24},
  };
  wxToolBar* bar = m_frame->m_toolBar;
  ASSERT_EQ(bar->GetToolsCount(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(tools[i].label);
    // GetToolByPos takes an int position, hence the cast from the size_t loop index.
    const wxToolBarToolBase* tool = bar->GetToolByPos(static_cast<int>(i));
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetId(), tools[i].id);
    EXPECT_EQ(tool->GetLabel(), tools[i].label);
    EXPECT_EQ(tool->GetShortHelp(), tools[i].help);
    EXPECT_EQ(tool->GetLongHelp(), tools[i].help);
    EXPECT_EQ(tool->GetKind(), wxITEM_NORMAL);
    EXPECT_FALSE(tool->IsSeparator());
    const wxBitmap bitmap = tool->GetNormalBitmap();
    ASSERT_TRUE(bitmap.IsOk());
    // A side of 0 skips the size check, because art-provider bitmaps follow the toolkit's toolbar
    // size. Only the Config tool is pinned, at 24 x 24.
    if (tools[i].side) {
      EXPECT_EQ(bitmap.GetSize(), wxSize(tools[i].side, tools[i].side));
    }
  }
  // These pin the two stock ids used in the table to fixed numbers, which lie outside the 6000 to
  // 6005 range used by the custom tools and controls in this file.
  EXPECT_EQ(wxID_SAVE, 5003);
  EXPECT_EQ(wxID_PREFERENCES, 5022);

  // The entity tree's own toolbar has one tool that shows only an icon: it has an empty label, its
  // help text serves as the tooltip, and its bitmap is 12 x 12.
  wxToolBar* treeBar = m_frame->m_entityTreeToolBar;
  ASSERT_EQ(treeBar->GetToolsCount(), 1u);
  const wxToolBarToolBase* tool = treeBar->GetToolByPos(0);
  EXPECT_EQ(tool->GetId(), 6003);
  EXPECT_EQ(tool->GetLabel(), "");
  EXPECT_EQ(tool->GetShortHelp(), "Settings of Entity tree");
  EXPECT_EQ(tool->GetLongHelp(), "Settings of Entity tree");
  ASSERT_TRUE(tool->GetNormalBitmap().IsOk());
  EXPECT_EQ(tool->GetNormalBitmap().GetSize(), wxSize(12, 12));
}

// Covers the two tools whose bitmaps have fixed sizes. The test counts pixels with alpha above 128
// and needs more than an eighth of them: over 72 of the 576 in the 24 x 24 icon, over 18 of the
// 144 in the 12 x 12 one.
TEST_F(MonitorFrameTest, SvgToolIconsAreDrawn) {
  // The inflated SVG text renders into visible pixels, not an empty bitmap.
  for (wxToolBar* bar : {m_frame->m_toolBar, m_frame->m_entityTreeToolBar}) {
    // The main toolbar is checked through its Config tool, and the tree toolbar through its only
    // tool, 6003.
    const wxToolBarToolBase* tool = bar->FindById(bar == m_frame->m_toolBar ? wxID_PREFERENCES : 6003);
    ASSERT_NE(tool, nullptr);
    wxImage image = tool->GetNormalBitmap().ConvertToImage();
    // GetAlpha needs an alpha channel, so the assert stops this bar before the pixel loop when
    // there is none.
    ASSERT_TRUE(image.HasAlpha());
    int opaque = 0;
    for (int y = 0; y < image.GetHeight(); ++y) {
      // The comparison adds 1 for each mostly opaque pixel and 0 for the rest.
      for (int x = 0; x < image.GetWidth(); ++x) opaque += image.GetAlpha(x, y) > 128;
    }
    EXPECT_GT(opaque, image.GetWidth() * image.GetHeight() / 8);
  }
}

// All three trees start with one hidden root labelled "<ROOT>", which has no data, no image and no
// children, so any entry added later hangs below it.
TEST_F(MonitorFrameTest, TreesHoldOnlyTheirHiddenRoots) {
  struct {
    wxTreeCtrl* tree;
    int id;
    long style;
  } trees[] = {
      {m_frame->m_entityTreeByDomain, 6002, wxTR_HIDE_ROOT | wxTR_HAS_BUTTONS},
      {m_frame->m_entityTreeByIp, 6002, wxTR_HIDE_ROOT | wxTR_HAS_BUTTONS},
      {m_frame->m_topicTree, 6005, wxTR_HIDE_ROOT},
  };
  for (const auto& t : trees) {
    EXPECT_EQ(t.tree->GetId(), t.id);
    // The mask keeps only the three root and button bits, so other style bits do not matter. The
    // topic tree must have neither has-buttons nor no-buttons; the entity trees need has-buttons
    // without no-buttons.
    EXPECT_EQ(t.tree->GetWindowStyleFlag() & (wxTR_HIDE_ROOT | wxTR_HAS_BUTTONS | wxTR_NO_BUTTONS), t.style);
    const wxTreeItemId root = t.tree->GetRootItem();
    ASSERT_TRUE(root.IsOk());
    EXPECT_EQ(t.tree->GetItemText(root), "<ROOT>");
    EXPECT_EQ(t.tree->GetItemData(root), nullptr);
    // An image index of -1 means no image is set for the root.
    EXPECT_EQ(t.tree->GetItemImage(root), -1);
    EXPECT_EQ(t.tree->GetChildrenCount(root), 0u);
  }
}

// The tree notebook has its tabs at the bottom, and the grid notebook holds the QoS and Status
// grids. The AUI entity notebook opens with the start page as its single, selected tab.
TEST_F(MonitorFrameTest, NotebooksAndTheirPages) {
  wxNotebook* trees = m_frame->m_entityTreeNotebook;
  EXPECT_TRUE(trees->HasFlag(wxNB_BOTTOM));
  ASSERT_EQ(trees->GetPageCount(), 2u);
  EXPECT_EQ(trees->GetPageText(0), "By Domain");
  EXPECT_EQ(trees->GetPageText(1), "By Ip");
  // Each tree sits inside a notebook page rather than being the page itself, so its parent is
  // compared with the page.
  EXPECT_EQ(m_frame->m_entityTreeByDomain->GetParent(), trees->GetPage(0));
  EXPECT_EQ(m_frame->m_entityTreeByIp->GetParent(), trees->GetPage(1));

  wxNotebook* grids = m_frame->m_gridNotebook;
  ASSERT_EQ(grids->GetPageCount(), 2u);
  EXPECT_EQ(grids->GetPageText(0), "QoS");
  EXPECT_EQ(grids->GetPageText(1), "Status");
  EXPECT_EQ(m_frame->m_qosGridManager->GetParent(), grids->GetPage(0));
  EXPECT_EQ(m_frame->m_statusGridManager->GetParent(), grids->GetPage(1));
  for (wxNotebook* book : {trees, grids}) {
    for (size_t i = 0; i < book->GetPageCount(); ++i) {
      // Every page of both plain notebooks is painted in the system button-face colour.
      EXPECT_EQ(book->GetPage(i)->GetBackgroundColour(), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    }
  }

  wxAuiNotebook* pages = m_frame->m_entityNotebook;
  EXPECT_EQ(pages->GetId(), 6001);
  const long style = wxAUI_NB_TOP | wxAUI_NB_TAB_SPLIT | wxAUI_NB_TAB_MOVE | wxAUI_NB_SCROLL_BUTTONS |
                     wxAUI_NB_WINDOWLIST_BUTTON | wxAUI_NB_CLOSE_ON_ACTIVE_TAB;
  // Masking with the expected flags checks that each one is set, while still allowing other style
  // bits.
  EXPECT_EQ(pages->GetWindowStyleFlag() & style, style);
  // The tab art is checked by its dynamic type: it must be the simple art provider.
  EXPECT_NE(dynamic_cast<wxAuiSimpleTabArt*>(pages->GetArtProvider()), nullptr);
  ASSERT_EQ(pages->GetPageCount(), 1u);
  EXPECT_EQ(pages->GetPageText(0), "New Start");
  EXPECT_EQ(pages->GetSelection(), 0);
  EXPECT_NE(dynamic_cast<NewStartPage*>(pages->GetPage(0)), nullptr);
  // The start page's tab has no bitmap.
  EXPECT_FALSE(pages->GetPageBitmap(0).IsOk());
}

// A click on the start page's button has to reach the frame as the menu command 6004, the same id
// as the New Domain tool in the main toolbar.
TEST_F(MonitorFrameTest, StartPageButtonArrivesAsTheNewDomainCommand) {
  std::vector<int> ids;
  // The handler records every menu id that reaches the frame. It captures ids by reference, which
  // holds because the click is handled synchronously within this test.
  m_frame->Bind(wxEVT_MENU, [&ids](wxCommandEvent& e) { ids.push_back(e.GetId()); });
  // FindWindow searches the start page's descendants for the window with id wxID_OK.
  wxWindow* button = m_frame->m_entityNotebook->GetPage(0)->FindWindow(wxID_OK);
  ASSERT_NE(button, nullptr);
  wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
  click.SetEventObject(button);
  button->ProcessWindowEvent(click);
  // Expecting exactly one id also rejects a second delivery of the same command.
  EXPECT_EQ(ids, std::vector<int>{6004});
}

// The main splitter divides the left column from the right. The left splitter puts the topic tree
// above the entity panel, and the right splitter puts the entity notebook beside the grid
// notebook.
TEST_F(MonitorFrameTest, SplittersAndTheirPanes) {
  wxSplitterWindow* main = m_frame->m_mainSplitter;
  wxSplitterWindow* left = m_frame->m_leftSplitter;
  wxSplitterWindow* right = m_frame->m_rightSplitter;
  for (wxSplitterWindow* s : {main, left, right}) {
    EXPECT_TRUE(s->HasFlag(wxSP_3D));
    EXPECT_TRUE(s->HasFlag(wxSP_LIVE_UPDATE));
    EXPECT_TRUE(s->IsSplit());
  }
  EXPECT_EQ(main->GetSplitMode(), wxSPLIT_VERTICAL);
  EXPECT_EQ(main->GetWindow1(), left);
  EXPECT_EQ(main->GetWindow2(), right);
  EXPECT_EQ(main->GetMinimumPaneSize(), 200);
  // With gravity 0 the first pane keeps its size on resize and the second takes all the change;
  // with gravity 1 it is the other way round. So the left column, the topic tree and the grid
  // notebook keep their sizes.
  EXPECT_EQ(main->GetSashGravity(), 0.0);
  EXPECT_EQ(left->GetSplitMode(), wxSPLIT_HORIZONTAL);
  EXPECT_EQ(m_frame->m_topicTree->GetParent(), left->GetWindow1());
  EXPECT_EQ(m_frame->m_entityTreeToolBar->GetParent(), left->GetWindow2());
  EXPECT_EQ(left->GetMinimumPaneSize(), 30);
  EXPECT_EQ(left->GetSashGravity(), 0.0);
  EXPECT_EQ(right->GetSplitMode(), wxSPLIT_VERTICAL);
  EXPECT_EQ(right->GetWindow1(), m_frame->m_entityNotebook);
  EXPECT_EQ(right->GetWindow2(), m_frame->m_gridNotebook);
  EXPECT_EQ(right->GetMinimumPaneSize(), 150);
  EXPECT_EQ(right->GetSashGravity(), 1.0);
  // The left column opens at the main splitter's minimum pane size.
  guitest::Pump(10);
  // The extra pump rounds let the initial sash placement settle before it is read.
  EXPECT_EQ(main->GetSashPosition(), 200);
}

// The frame is enlarged so that every splitter has room beyond both minimum panes. Each sash is
// then pushed toward both ends and set to a point inside the allowed range.
TEST_F(MonitorFrameTest, SashesStopAtTheMinimumPaneSizes) {
  m_frame->SetSize(wxSize(1100, 800));
  // The test waits until the new size has reached the main splitter, then pumps more so that the
  // inner splitters are laid out too.
  guitest::PumpUntil([&] { return m_frame->m_mainSplitter->GetSize().x > 1000; });
  guitest::Pump(10);
  const struct {
    wxSplitterWindow* splitter;
    int minimum;
  } splitters[] = {{m_frame->m_mainSplitter, 200}, {m_frame->m_leftSplitter, 30}, {m_frame->m_rightSplitter, 150}};
  for (const auto& s : splitters) {
    SCOPED_TRACE(s.minimum);
    // The length runs along the split direction: the width for a vertical split, the height for a
    // horizontal one.
    const int length =
        s.splitter->GetSplitMode() == wxSPLIT_VERTICAL ? s.splitter->GetClientSize().x : s.splitter->GetClientSize().y;
    // Without room for both minimum panes plus 20 pixels, the clamping checks below could not tell
    // clamping from lack of space. The main splitter needs more than 420 pixels.
    ASSERT_GT(length, 2 * s.minimum + 20);
    s.splitter->SetSashPosition(5);
    // A request at 5 is raised to the minimum of the first pane, for example 200 for the main
    // splitter.
    EXPECT_EQ(s.splitter->GetSashPosition(), s.minimum);
    s.splitter->SetSashPosition(length - 5);
    // Near the far end, the sash stops where the second pane keeps its minimum. For example, a
    // 1000-pixel length with minimum 150 and a 5-pixel sash stops at 845.
    EXPECT_EQ(s.splitter->GetSashPosition(), length - s.minimum - s.splitter->GetSashSize());
    s.splitter->SetSashPosition(s.minimum + 10);
    // A position inside the allowed range is kept as given.
    EXPECT_EQ(s.splitter->GetSashPosition(), s.minimum + 10);
  }
}

// The pane sizes are recorded at the construction size and the frame is resized to 1000 x 700. All
// extra width must go to the entity notebook, and all extra height in the left column must go to
// the entity panel.
TEST_F(MonitorFrameTest, WideningTheFrameWidensOnlyThePageNotebook) {
  guitest::Pump(10);
  const int leftWidth = m_frame->m_leftSplitter->GetSize().x;
  const int gridWidth = m_frame->m_gridNotebook->GetSize().x;
  const int pagesWidth = m_frame->m_entityNotebook->GetSize().x;
  const int topicHeight = m_frame->m_leftSplitter->GetWindow1()->GetSize().y;
  const int entityHeight = m_frame->m_leftSplitter->GetWindow2()->GetSize().y;
  const wxSize before = m_frame->GetSize();
  m_frame->SetSize(wxSize(1000, 700));
  // The test waits until the notebook has widened, which shows the resize has propagated through
  // the nested splitters.
  guitest::PumpUntil([&] { return m_frame->m_entityNotebook->GetSize().x > pagesWidth; });
  guitest::Pump(10);
  EXPECT_EQ(m_frame->m_leftSplitter->GetSize().x, leftWidth);
  EXPECT_EQ(m_frame->m_gridNotebook->GetSize().x, gridWidth);
  // For example, a frame that was 720 wide gains 280 pixels, and all of them go to the entity
  // notebook.
  EXPECT_EQ(m_frame->m_entityNotebook->GetSize().x, pagesWidth + 1000 - before.x);
  // Taller: in the left column only the entity panel grows.
  EXPECT_EQ(m_frame->m_leftSplitter->GetWindow1()->GetSize().y, topicHeight);
  EXPECT_EQ(m_frame->m_leftSplitter->GetWindow2()->GetSize().y, entityHeight + 700 - before.y);
}

// The QoS grid holds the participant, writer and reader pages in that order. The pages are unnamed
// and are reached through the member pointers; the checks at the end cover each page's top-level
// categories.
TEST_F(MonitorFrameTest, QosPagesInOrder) {
  wxPropertyGridManager* qos = m_frame->m_qosGridManager;
  EXPECT_TRUE(qos->HasFlag(wxPG_DESCRIPTION));
  EXPECT_TRUE(qos->HasFlag(wxPG_LIMITED_EDITING));
  EXPECT_TRUE(qos->HasFlag(wxPG_SPLITTER_AUTO_CENTER));
  // Mode buttons are an extra style, so they are read through HasExtraStyle rather than HasFlag.
  EXPECT_TRUE(qos->HasExtraStyle(wxPG_EX_MODE_BUTTONS));
  ASSERT_EQ(qos->GetPageCount(), 3u);
  EXPECT_EQ(qos->GetPage(0u), m_frame->m_participantQosPage);
  EXPECT_EQ(qos->GetPage(1u), m_frame->m_writerQosPage);
  EXPECT_EQ(qos->GetPage(2u), m_frame->m_readerQosPage);
  for (unsigned int i = 0; i < 3; ++i) EXPECT_EQ(qos->GetPageName(i), "");

  EXPECT_EQ(Labels(Children(m_frame->m_writerQosPage->GetRoot())),
            (std::vector<std::string>{"Entity Information", "Topic", "QoS"}));
  EXPECT_EQ(Labels(Children(m_frame->m_readerQosPage->GetRoot())),
            (std::vector<std::string>{"Entity Information", "Topic", "QoS"}));
  EXPECT_EQ(Labels(Children(m_frame->m_participantQosPage->GetRoot())),
            (std::vector<std::string>{"Entity Information", "Process", "Domain", "QoS"}));
}

// Each Row gives the name used for lookup, the category that must be the row's parent, the
// wxVariant type name, and the text shown at construction. Writer and reader share the same
// endpoint rows.
TEST_F(MonitorFrameTest, FixedRowsOfTheQosPages) {
  struct Row {
    const char* name;
    const char* category;
    const char* type;
    const char* text;
  };
  const std::vector<Row> endpoint = {
      {"guid", "Entity Information", "string", ""},
      {"full qos", "Entity Information", "bool", "False"},
      {"disposed", "Entity Information", "bool", "False"},
      {"topic name", "Topic", "string", ""},
      {"actual topic name", "Topic", "string", ""},
      {"type name", "Topic", "string", ""},
  };
  const struct {
    wxPropertyGridPage* page;
    const char* className;
  } endpoints[] = {{m_frame->m_writerQosPage, "DataWriter"}, {m_frame->m_readerQosPage, "DataReader"}};
  for (const auto& e : endpoints) {
    SCOPED_TRACE(e.className);
    // The "class" row is checked separately because its value differs per page.
    wxPGProperty* cls = e.page->GetPropertyByName("class");
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->GetValueAsString(), e.className);
    EXPECT_EQ(Labels(Children(e.page->GetPropertyByName("Entity Information"))),
              (std::vector<std::string>{"class", "guid", "full qos", "disposed"}));
    EXPECT_EQ(Labels(Children(e.page->GetPropertyByName("Topic"))),
              (std::vector<std::string>{"topic name", "actual topic name", "type name"}));
    for (const Row& r : endpoint) {
      SCOPED_TRACE(r.name);
      wxPGProperty* p = e.page->GetPropertyByName(r.name);
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(p->GetLabel(), r.name);
      EXPECT_EQ(p->GetParent()->GetLabel(), r.category);
      // wxVariant reports "string" or "bool"; the bool rows start out displayed as "False".
      EXPECT_EQ(p->GetValue().GetType(), r.type);
      EXPECT_EQ(p->GetValueAsString(), r.text);
    }
    EXPECT_EQ(e.page->GetPropertyByName("full qos")->GetHelpString(),
              "If the monitor application does not receive monitoring data,it displays the entity's QoS using "
              "SEDP messages.In this case, not all QoS are known,so we mark it as False.");
    // Only "full qos" carries help text; these rows must have none.
    for (const char* name : {"class", "guid", "disposed", "topic name"}) {
      EXPECT_EQ(e.page->GetPropertyByName(name)->GetHelpString(), "") << name;
    }
    // Endpoint pages have no process or domain rows, and the participant page below has none of
    // the endpoint rows.
    EXPECT_EQ(e.page->GetPropertyByName("process id"), nullptr);
    EXPECT_EQ(e.page->GetPropertyByName("domain id"), nullptr);
  }

  // The participant page holds DomainParticipant as its class, an empty guid, a process id under
  // Process that is an unsigned-int property starting at "0", and an empty domain id under Domain.
  wxPropertyGridPage* participant = m_frame->m_participantQosPage;
  EXPECT_EQ(participant->GetPropertyByName("class")->GetValueAsString(), "DomainParticipant");
  EXPECT_EQ(participant->GetPropertyByName("guid")->GetValueAsString(), "");
  wxPGProperty* pid = participant->GetPropertyByName("process id");
  ASSERT_NE(pid, nullptr);
  EXPECT_NE(dynamic_cast<wxUIntProperty*>(pid), nullptr);
  EXPECT_EQ(pid->GetValueAsString(), "0");
  EXPECT_EQ(pid->GetParent()->GetLabel(), "Process");
  wxPGProperty* domain = participant->GetPropertyByName("domain id");
  ASSERT_NE(domain, nullptr);
  EXPECT_EQ(domain->GetParent()->GetLabel(), "Domain");
  EXPECT_EQ(domain->GetValueAsString(), "");
  for (const char* name : {"full qos", "disposed", "topic name", "actual topic name", "type name"}) {
    EXPECT_EQ(participant->GetPropertyByName(name), nullptr) << name;
  }
}

// The policy rows are the children of each page's QoS category, in display order. The writer alone
// has durability_service, transport_priority, lifespan and ownership_strength; the reader alone
// has time_based_filter.
TEST_F(MonitorFrameTest, PolicyRowsFollowTheFixedRows) {
  const struct {
    wxPropertyGridPage* page;
    std::vector<std::string> rows;
  } pages[] = {
      {m_frame->m_writerQosPage,
       {"durability", "durability_service", "deadline", "latency_budget", "liveliness", "reliability",
        "destination_order", "history", "resource_limits", "transport_priority", "lifespan", "user_data",
        "ownership", "ownership_strength", "partition", "group_data"}},
      {m_frame->m_readerQosPage,
       {"durability", "deadline", "latency_budget", "liveliness", "reliability", "destination_order", "history",
        "resource_limits", "user_data", "ownership", "time_based_filter", "partition", "group_data"}},
      {m_frame->m_participantQosPage, {"user_data", "entity_factory"}},
  };
  for (const auto& p : pages) {
    wxPGProperty* qos = p.page->GetPropertyByName("QoS");
    ASSERT_NE(qos, nullptr);
    EXPECT_EQ(Labels(Children(qos)), p.rows);
  }
}

// Every property, categories included, is visited. A property counts as editable when it, or one
// of its ancestors, is a direct child of the QoS category whose name is in that page's set.
TEST_F(MonitorFrameTest, OnlyPayloadAndPartitionRowsAreEditable) {
  const struct {
    wxPropertyGridPage* page;
    std::set<std::string> editable;
  } pages[] = {
      {m_frame->m_writerQosPage, {"user_data", "partition", "group_data"}},
      {m_frame->m_readerQosPage, {"user_data", "partition", "group_data"}},
      {m_frame->m_participantQosPage, {"user_data"}},
  };
  for (const auto& p : pages) {
    int rows = 0;
    int editableRows = 0;
    for (wxPropertyGridIterator it = p.page->GetIterator(wxPG_ITERATE_ALL); !it.AtEnd(); ++it) {
      wxPGProperty* prop = *it;
      // An editable row, or a child of one, is editable; everything else refuses editing.
      bool underEditable = false;
      // The walk climbs from the property up to the root, without reaching the root itself.
      for (wxPGProperty* q = prop; q && !q->IsRoot(); q = q->GetParent()) {
        if (q->GetParent() && q->GetParent()->GetLabel() == "QoS" && p.editable.count(q->GetName().utf8_string())) {
          underEditable = true;
        }
      }
      // The read-only flag must be set exactly when the property is not under an editable row, so
      // both extra and missing read-only flags fail.
      EXPECT_EQ(prop->HasFlag(wxPG_PROP_READONLY) != 0, !underEditable) << prop->GetName().utf8_string();
      ++rows;
      editableRows += underEditable;
    }
    // The count guards against an empty iteration passing vacuously. Each editable row counts
    // itself, so editableRows must be at least the size of the set.
    EXPECT_GT(rows, 10);
    EXPECT_GE(editableRows, static_cast<int>(p.editable.size()));
  }
}

// The status grid has no description pane and a single page of 16 categories. Each category's rows
// start at 0 or empty; the frame holds pointers to some of those rows and categories.
TEST_F(MonitorFrameTest, StatusGridCategoriesAndRows) {
  wxPropertyGridManager* status = m_frame->m_statusGridManager;
  EXPECT_TRUE(status->HasFlag(wxPG_SPLITTER_AUTO_CENTER));
  EXPECT_FALSE(status->HasFlag(wxPG_DESCRIPTION));
  EXPECT_TRUE(status->HasExtraStyle(wxPG_EX_MODE_BUTTONS));
  ASSERT_EQ(status->GetPageCount(), 1u);
  EXPECT_EQ(status->GetPage(0u), m_frame->m_statusPage);

  const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
      {"Sample sending",
       {"sent sample count", "sent sample count change", "sent sample bytes", "sent sample bytes change"}},
      {"Sample Reception",
       {"recv sample count", "recv sample count change", "recv sample bytes", "recv sample bytes change"}},
      {"Process", {"user cpu time", "kernel cpu time", "physical memory bytes", "total memory bytes"}},
      {"Mulicast Packet", {"sent packet count", "sent packet bytes", "recv packet count", "recv packet bytes"}},
      {"Unicast Packet", {"sent packet count", "sent packet bytes", "recv packet count", "recv packet bytes"}},
      {"Shared Memory Packet", {"sent packet count", "sent packet bytes", "recv packet count", "recv packet bytes"}},
      {"LivelinessLostStatus", {"count"}},
      {"LivelinessChangedStatus", {"alive count", "not alive count"}},
      {"OfferedDeadlineMissedStatus", {"count"}},
      {"RequestedDeadlineMissedStatus", {"count"}},
      {"OfferedIncompatibleQosStatus", {"count", "last policy id"}},
      {"RequestedIncompatibleQosStatus", {"count", "last policy id"}},
      {"PublicationMatchedStatus", {"total count", "current count"}},
      {"SubscriptionMatchedStatus", {"total count", "current count"}},
      {"SampleRejectedStatus", {"count", "last reason"}},
      {"SampleLostStatus", {"count", "last reason"}},
  };
  const auto categories = Children(m_frame->m_statusPage->GetRoot());
  // The category count is asserted, so the loop below can index expected by the same position.
  ASSERT_EQ(categories.size(), expected.size());
  int rowCount = 0;
  for (size_t c = 0; c < categories.size(); ++c) {
    SCOPED_TRACE(expected[c].first);
    EXPECT_TRUE(categories[c]->IsCategory());
    EXPECT_EQ(categories[c]->GetLabel(), expected[c].first);
    // Categories are named after their labels, unlike the rows below them.
    EXPECT_EQ(categories[c]->GetName(), expected[c].first);
    const auto rows = Children(categories[c]);
    EXPECT_EQ(Labels(rows), expected[c].second);
    for (wxPGProperty* row : rows) {
      ++rowCount;
      EXPECT_EQ(row->GetName(), "");
      // The first two categories, sample sending and reception, hold integer rows starting at 0.
      // All the others hold string rows starting empty.
      if (c < 2) {
        EXPECT_NE(dynamic_cast<wxIntProperty*>(row), nullptr);
        EXPECT_EQ(row->GetValueAsString(), "0");
      } else {
        EXPECT_NE(dynamic_cast<wxStringProperty*>(row), nullptr);
        EXPECT_EQ(row->GetValueAsString(), "");
      }
    }
  }
  // 41 rows: six categories of 4 make 24, and the ten status categories add 1+2+1+1+2+2+2+2+2+2 =
  // 17.
  EXPECT_EQ(rowCount, 41);
  // The rows cannot be found by label-as-name; the frame reaches them through its pointers.
  EXPECT_EQ(m_frame->m_statusPage->GetPropertyByName("count"), nullptr);
  // The frame's pointers match the grid positions: category 0 is sample sending, 3 is multicast, 5
  // is shared memory and 15 is sample lost.
  EXPECT_EQ(m_frame->m_sampleSendingCategory, categories[0]);
  EXPECT_EQ(m_frame->m_sentSampleCountProperty, categories[0]->Item(0));
  EXPECT_EQ(m_frame->m_multicastRecvPacketBytesProperty, categories[3]->Item(3));
  EXPECT_EQ(m_frame->m_sharedMemoryPacketCategory, categories[5]);
  EXPECT_EQ(m_frame->m_sampleLostCategory, categories[15]);
  EXPECT_EQ(m_frame->m_sampleLostLastReasonProperty, categories[15]->Item(1));
}

TEST_F(MonitorFrameTest, ScreenshotOfTheMainWindow) {
  // Saved beside the test binary as an artefact of the run.
  m_frame->SetPosition(wxPoint(0, 0));
  // The frame is moved to the screen's origin and raised so that the capture shows the window
  // itself.
  m_frame->Raise();
  const wxString path = wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath() + "/main-window.png";
  // Not one flat colour: the toolbars, trees and grids are drawn.
  const wxImage shot =
      guitest::ScreenshotWhen(m_frame, path, [](const wxImage& image) { return guitest::SampledColourCount(image) > 20; });
  ASSERT_TRUE(shot.IsOk());
  // The image must match the frame's screen rectangle.
  EXPECT_EQ(shot.GetSize(), m_frame->GetScreenRect().GetSize());
  EXPECT_TRUE(guitest::FillsItsRectangle(shot));
  EXPECT_GT(guitest::SampledColourCount(shot), 20u);
}

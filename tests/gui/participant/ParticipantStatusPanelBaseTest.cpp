// The participant page's layout: widgets, ids, texts, initial states and
// their order in the sizers.
#include "GraphicalView.h"
#include "ParticipantStatusPanelBase.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include <vector>

namespace {

// LayoutProbe only re-exports protected widget pointers of ParticipantStatusPanelBase so the tests
// can inspect them. It adds no behaviour, and Create is called on it just as on the base.
class LayoutProbe : public ParticipantStatusPanelBase {
public:
  using ParticipantStatusPanelBase::m_checkShowBuiltinEntity;
  using ParticipantStatusPanelBase::m_checkShowDisposedEntity;
  using ParticipantStatusPanelBase::m_checkShowEntityId;
  using ParticipantStatusPanelBase::m_checkShowTotalStat;
  using ParticipantStatusPanelBase::m_entityIdColumn;
  using ParticipantStatusPanelBase::m_entityList;
  using ParticipantStatusPanelBase::m_logicalView;
};

class ParticipantStatusPanelBaseTest : public ::testing::Test {
protected:
  // Each test gets a fresh frame with the panel built as its child.
  void SetUp() override {
    m_frame = new wxFrame(nullptr, wxID_ANY, "layout");
    m_panel = new LayoutProbe;
    // The ASSERT stops the test if Create fails, so every test body may assume the widgets exist.
    ASSERT_TRUE(m_panel->Create(m_frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel"));
  }
  // Destroying the frame also destroys the panel as its child, so m_panel is never deleted on its
  // own.
  void TearDown() override { m_frame->Destroy(); }

  wxFrame* m_frame = nullptr;
  LayoutProbe* m_panel = nullptr;
};

TEST_F(ParticipantStatusPanelBaseTest, TheEntityListHasItsFifteenInertColumnsInOrder) {
  wxDataViewListCtrl* list = m_panel->m_entityList;
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetId(), 1000);
  EXPECT_TRUE(list->HasFlag(wxDV_ROW_LINES));
  const std::vector<wxString> titles = {"Kind",          "Entity Id",     "Topic",           "Type",
                                        "scount",        "ssize",         "rcount",          "rsize",
                                        "unicast count", "unicast bytes", "multicast count", "multicast bytes",
                                        "shmem count",   "shmem bytes",   "status"};
  // The count is asserted before the loop so that GetColumn(i) stays in range for every title.
  ASSERT_EQ(list->GetColumnCount(), titles.size());
  for (unsigned int i = 0; i < titles.size(); ++i) {
    wxDataViewColumn* column = list->GetColumn(i);
    EXPECT_EQ(column->GetTitle(), titles[i]) << i;
    // Each column reads the model column at its own position, so view index and model index
    // coincide.
    EXPECT_EQ(column->GetModelColumn(), i);
    EXPECT_TRUE(column->IsResizeable()) << i;
    EXPECT_FALSE(column->IsHidden()) << i;
    // An inert renderer means no cell can be edited or activated through its renderer.
    EXPECT_EQ(column->GetRenderer()->GetMode(), wxDATAVIEW_CELL_INERT) << i;
  }
  // The stored pointer must be the "Entity Id" column itself, because that is the column the
  // option hides.
  EXPECT_EQ(m_panel->m_entityIdColumn, list->GetColumn(1));
}

TEST_F(ParticipantStatusPanelBaseTest, TheFourOptionsHaveTheirIdsTextsAndStatesInSizerOrder) {
  struct Option {
    wxCheckBox* box;
    int id;
    const char* label;
    bool checked;
  };
  // The boxes are listed in sizer order, which is not id order: "Show disposed entity" (6001)
  // comes last, after 6002 and 6003.
  const std::vector<Option> options = {
      {m_panel->m_checkShowBuiltinEntity, 6000, "Show builtin entity", true},
      {m_panel->m_checkShowEntityId, 6002, "Show entity id", true},
      {m_panel->m_checkShowTotalStat, 6003, "Show total stat", false},
      {m_panel->m_checkShowDisposedEntity, 6001, "Show disposed entity", true},
  };
  wxSizer* row = m_panel->m_checkShowBuiltinEntity->GetContainingSizer();
  ASSERT_NE(row, nullptr);
  ASSERT_EQ(row->GetItemCount(), 5u);  // a spacer, then the four boxes
  EXPECT_TRUE(row->GetItem(size_t{0})->IsSpacer());
  for (size_t i = 0; i < options.size(); ++i) {
    ASSERT_NE(options[i].box, nullptr);
    EXPECT_EQ(options[i].box->GetId(), options[i].id);
    EXPECT_EQ(options[i].box->GetLabel(), options[i].label);
    EXPECT_EQ(options[i].box->GetValue(), options[i].checked) << options[i].label;
    // The index is offset by one to skip the spacer at position 0.
    EXPECT_EQ(row->GetItem(i + 1)->GetWindow(), options[i].box);
    EXPECT_EQ(row->GetItem(i + 1)->GetBorder(), 6);
  }
}

TEST_F(ParticipantStatusPanelBaseTest, TheGraphIsAboveTheEntitiesBox) {
  GraphicalView* view = m_panel->m_logicalView;
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetParent(), m_panel);
  EXPECT_TRUE(view->HasFlag(wxHSCROLL));
  EXPECT_TRUE(view->HasFlag(wxVSCROLL));
  int x = 0, y = 0;
  // Scrolling moves one pixel per unit on both axes.
  view->GetScrollPixelsPerUnit(&x, &y);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 1);

  wxSizer* main = m_panel->GetSizer();
  ASSERT_NE(main, nullptr);
  // Exactly two items are expected: the graph first, then the "Entities" box sizer.
  ASSERT_EQ(main->GetItemCount(), 2u);
  EXPECT_EQ(main->GetItem(size_t{0})->GetWindow(), view);
  EXPECT_EQ(main->GetItem(size_t{0})->GetProportion(), 1);
  EXPECT_TRUE(main->GetItem(size_t{0})->GetFlag() & wxEXPAND);
  // dynamic_cast yields null if item 1 is a window or a plain sizer, and the ASSERT catches that.
  auto* box = dynamic_cast<wxStaticBoxSizer*>(main->GetItem(size_t{1})->GetSizer());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetStaticBox()->GetLabel(), "Entities");
  EXPECT_EQ(main->GetItem(size_t{1})->GetProportion(), 1);
  EXPECT_EQ(main->GetItem(size_t{1})->GetBorder(), 6);
  // The list and the options are children of the static box, not of the panel.
  EXPECT_EQ(m_panel->m_entityList->GetParent(), box->GetStaticBox());
  EXPECT_EQ(m_panel->m_checkShowTotalStat->GetParent(), box->GetStaticBox());

  EXPECT_EQ(m_panel->GetBackgroundColour(), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  EXPECT_TRUE(m_panel->HasFlag(wxTAB_TRAVERSAL));
}

}  // namespace

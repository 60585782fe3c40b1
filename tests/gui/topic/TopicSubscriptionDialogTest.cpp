// The subscription dialog: its texts and choices, and the reader kinds its
// selections stand for.
#include "TopicSubscriptionDialog.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>

#include <memory>
#include <string>

namespace {

// Subclass whose using-declarations make the dialog's protected choices and labels public, so the
// tests can read them; the constructors are inherited unchanged.
class DialogProbe : public TopicSubscriptionDialog {
public:
  using TopicSubscriptionDialog::TopicSubscriptionDialog;
  using TopicSubscriptionDialog::m_choiceDurability;
  using TopicSubscriptionDialog::m_choiceOwnership;
  using TopicSubscriptionDialog::m_choiceReliability;
  using TopicSubscriptionDialog::m_labelDurability;
  using TopicSubscriptionDialog::m_labelOwnership;
  using TopicSubscriptionDialog::m_labelReliability;
};

class TopicSubscriptionDialogTest : public ::testing::Test {
protected:
  // Each test gets a fresh frame and a dialog parented to it, so selections made by one test never
  // reach another.
  void SetUp() override {
    m_frame = new wxFrame(nullptr, wxID_ANY, "frame");
    m_dialog = std::make_unique<DialogProbe>(m_frame, wxID_ANY);
  }
  // The dialog is deleted first, while its parent still exists. The frame then goes through
  // Destroy, which wxWidgets asks for with top-level windows, rather than a plain delete.
  void TearDown() override {
    m_dialog.reset();
    m_frame->Destroy();
  }
  wxFrame* m_frame = nullptr;
  std::unique_ptr<DialogProbe> m_dialog;
};

// Returns the choice's item texts in display order, as a copy the test can index.
wxArrayString Items(const wxChoice* choice) { return choice->GetStrings(); }

// Checks the dialog's title, name and parent, the three label texts, and each choice's items in
// order. It then checks that index 0 is selected in every choice and that the rows are laid out as
// stated below.
TEST_F(TopicSubscriptionDialogTest, TitleLabelsItemsAndFirstItemsSelected) {
  EXPECT_EQ(m_dialog->GetTitle(), "Topic Subscription");
  EXPECT_EQ(m_dialog->GetName(), "dialog");
  EXPECT_EQ(m_dialog->GetParent(), m_frame);
  EXPECT_EQ(m_dialog->m_labelReliability->GetLabel(), "Reliability");
  EXPECT_EQ(m_dialog->m_labelDurability->GetLabel(), "Durability");
  EXPECT_EQ(m_dialog->m_labelOwnership->GetLabel(), "Ownership");

  const wxArrayString reliability = Items(m_dialog->m_choiceReliability);
  ASSERT_EQ(reliability.size(), 2u);
  EXPECT_EQ(reliability[0], "BEST_EFFORT");
  EXPECT_EQ(reliability[1], "RELIABILE");
  const wxArrayString durability = Items(m_dialog->m_choiceDurability);
  ASSERT_EQ(durability.size(), 4u);
  EXPECT_EQ(durability[0], "VOLATILE");
  EXPECT_EQ(durability[1], "TRANSIENT_LOCAL");
  EXPECT_EQ(durability[2], "TRANSIENT");
  EXPECT_EQ(durability[3], "PERSISTENT");
  const wxArrayString ownership = Items(m_dialog->m_choiceOwnership);
  ASSERT_EQ(ownership.size(), 2u);
  EXPECT_EQ(ownership[0], "SHARED");
  EXPECT_EQ(ownership[1], "EXCLUSIVE");
  // A freshly built dialog must have index 0 selected in all three choices, never wxNOT_FOUND.
  for (wxChoice* choice : {m_dialog->m_choiceReliability, m_dialog->m_choiceDurability, m_dialog->m_choiceOwnership})
    EXPECT_EQ(choice->GetSelection(), 0);

  // Rows top to bottom: reliability, durability, ownership; labels left.
  m_dialog->Layout();
  // Positions are only meaningful after Layout. Increasing y means reliability is above
  // durability, which is above ownership.
  EXPECT_LT(m_dialog->m_choiceReliability->GetPosition().y, m_dialog->m_choiceDurability->GetPosition().y);
  EXPECT_LT(m_dialog->m_choiceDurability->GetPosition().y, m_dialog->m_choiceOwnership->GetPosition().y);
  // Only the ownership row's horizontal order is checked: its label's x must be less than its
  // choice's x.
  EXPECT_LT(m_dialog->m_labelOwnership->GetPosition().x, m_dialog->m_choiceOwnership->GetPosition().x);
}

// Both standard buttons must exist as real wxButton windows. FindWindow alone could return some
// other kind of window, hence the wxDynamicCast.
TEST_F(TopicSubscriptionDialogTest, StandardButtonsCloseBoxAndNoResizing) {
  EXPECT_NE(wxDynamicCast(m_dialog->FindWindow(wxID_OK), wxButton), nullptr);
  EXPECT_NE(wxDynamicCast(m_dialog->FindWindow(wxID_CANCEL), wxButton), nullptr);
  // Escape and the close box end the dialog as Cancel does.
  EXPECT_EQ(m_dialog->GetAffirmativeId(), wxID_OK);
  EXPECT_EQ(m_dialog->GetEscapeId(), wxID_ANY);
  // The frame must have no resize border but must keep its caption, close box and system menu.
  const long style = m_dialog->GetWindowStyleFlag();
  EXPECT_EQ(style & wxRESIZE_BORDER, 0);
  EXPECT_NE(style & wxCLOSE_BOX, 0);
  EXPECT_NE(style & wxCAPTION, 0);
  EXPECT_NE(style & wxSYSTEM_MENU, 0);
}

// One row of the parameterised test. The three selections are choice indices, and the three kinds
// are what the dialog's getters must return for them. The name becomes the test's suffix.
struct KindCase {
  const char* name;
  int reliabilitySelection;
  int durabilitySelection;
  int ownershipSelection;
  dds_ReliabilityQosPolicyKind reliability;
  dds_DurabilityQosPolicyKind durability;
  dds_OwnershipQosPolicyKind ownership;
};

// Combines the dialog fixture with a parameter, so every KindCase runs against its own freshly
// built dialog.
class TopicSubscriptionKindTest : public TopicSubscriptionDialogTest, public ::testing::WithParamInterface<KindCase> {};

// Sets all three selections before reading any getter. Each getter must therefore depend only on
// its own choice.
TEST_P(TopicSubscriptionKindTest, SelectionsGiveTheMiddlewareKinds) {
  const KindCase& c = GetParam();
  m_dialog->m_choiceReliability->SetSelection(c.reliabilitySelection);
  m_dialog->m_choiceDurability->SetSelection(c.durabilitySelection);
  m_dialog->m_choiceOwnership->SetSelection(c.ownershipSelection);
  EXPECT_EQ(m_dialog->GetReliability(), c.reliability);
  EXPECT_EQ(m_dialog->GetDurability(), c.durability);
  EXPECT_EQ(m_dialog->GetOwnership(), c.ownership);
}

// Example rows: ReliablePersistentExclusive selects 1, 3 and 1 and expects RELIABLE, PERSISTENT
// and EXCLUSIVE. NoSelection sets wxNOT_FOUND everywhere and expects the same kinds as index 0, so
// an empty selection falls back to the first kind.
INSTANTIATE_TEST_SUITE_P(
    Kinds, TopicSubscriptionKindTest,
    ::testing::Values(KindCase{"Defaults", 0, 0, 0, dds_BEST_EFFORT_RELIABILITY_QOS, dds_VOLATILE_DURABILITY_QOS,
                               dds_SHARED_OWNERSHIP_QOS},
                      KindCase{"ReliablePersistentExclusive", 1, 3, 1, dds_RELIABLE_RELIABILITY_QOS, dds_PERSISTENT_DURABILITY_QOS,
                               dds_EXCLUSIVE_OWNERSHIP_QOS},
                      KindCase{"TransientLocal", 0, 1, 0, dds_BEST_EFFORT_RELIABILITY_QOS, dds_TRANSIENT_LOCAL_DURABILITY_QOS,
                               dds_SHARED_OWNERSHIP_QOS},
                      KindCase{"Transient", 1, 2, 0, dds_RELIABLE_RELIABILITY_QOS, dds_TRANSIENT_DURABILITY_QOS,
                               dds_SHARED_OWNERSHIP_QOS},
                      KindCase{"NoSelection", wxNOT_FOUND, wxNOT_FOUND, wxNOT_FOUND, dds_BEST_EFFORT_RELIABILITY_QOS,
                               dds_VOLATILE_DURABILITY_QOS, dds_SHARED_OWNERSHIP_QOS}),
    [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

}  // namespace

// The start page: its picture from the bundle, its text and its button,
// whose click reaches the frame as the "New Domain" menu command.
#include "MonitorFrameBase.h"
#include "NewStartPage.h"

#include "GuiTestSupport.h"

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <memory>
#include <vector>

namespace {

// Lets a unique_ptr end a wxFrame through Destroy, which wx top-level windows need, instead of
// delete.
struct FrameDeleter {
  void operator()(wxFrame* f) const { f->Destroy(); }
};

// A bare frame hosts a single NewStartPage in an AUI notebook, as the main frame does, so the page
// is tested without building the monitor frame.
class NewStartPageTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_frame.reset(new wxFrame(nullptr, wxID_ANY, "start page test", wxDefaultPosition, wxSize(800, 600)));
    m_notebook = new wxAuiNotebook(m_frame.get(), wxID_ANY);
    m_page = new NewStartPage(m_notebook, wxID_ANY);
    m_notebook->AddPage(m_page, "New Start", true);
    m_frame->Show();
    guitest::Pump();
  }
  void TearDown() override {
    // reset runs FrameDeleter; the pump then lets the deferred deletion finish.
    m_frame.reset();
    guitest::Pump();
  }

  // Collects the page's direct children of dynamic type T, in child order.
  template <class T>
  std::vector<T*> Children() const {
    std::vector<T*> out;
    for (wxWindow* child : m_page->GetChildren()) {
      if (T* c = dynamic_cast<T*>(child)) out.push_back(c);
    }
    return out;
  }

  std::unique_ptr<wxFrame, FrameDeleter> m_frame;
  wxAuiNotebook* m_notebook = nullptr;
  NewStartPage* m_page = nullptr;
};

}  // namespace

TEST_F(NewStartPageTest, ShowsPictureTextAndButton) {
  EXPECT_EQ(m_page->GetName(), "panel");
  EXPECT_TRUE(m_page->HasFlag(wxTAB_TRAVERSAL));
  // Exactly three children, so the per-type counts below account for all of them.
  ASSERT_EQ(m_page->GetChildren().size(), 3u);

  auto bitmaps = Children<wxStaticBitmap>();
  ASSERT_EQ(bitmaps.size(), 1u);
  ASSERT_TRUE(bitmaps[0]->GetBitmap().IsOk());
  EXPECT_EQ(bitmaps[0]->GetBitmap().GetSize(), wxSize(128, 128));

  auto texts = Children<wxStaticText>();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]->GetLabel(), "Please click the button below when you want to start monitoring.");

  auto buttons = Children<wxButton>();
  ASSERT_EQ(buttons.size(), 1u);
  EXPECT_EQ(buttons[0]->GetId(), wxID_OK);
  EXPECT_EQ(buttons[0]->GetLabel(), "New Domain");

  // Picture, text and button stand one above the other in this order.
  EXPECT_LT(bitmaps[0]->GetPosition().y, texts[0]->GetPosition().y);
  EXPECT_LT(texts[0]->GetPosition().y, buttons[0]->GetPosition().y);
}

// At three frame sizes, each child must be centred horizontally to within one pixel and stacked
// down from the top. A 128-pixel picture at y 5 ends at 132, so the text starts at 143.
TEST_F(NewStartPageTest, ChildrenStayCentredAtTheTopWhenResized) {
  for (const wxSize& size : {wxSize(800, 600), wxSize(1200, 700), wxSize(900, 400)}) {
    SCOPED_TRACE(size.x);
    m_frame->SetSize(size);
    // The layouts are forced so that the rectangles read below reflect the new size.
    m_frame->Layout();
    m_page->Layout();
    guitest::Pump();
    const int width = m_page->GetClientSize().x;
    int previousBottom = 0;
    for (wxWindow* child : m_page->GetChildren()) {
      const wxRect r = child->GetRect();
      EXPECT_NEAR(r.x + r.width / 2.0, width / 2.0, 1.0);
      EXPECT_EQ(r.y, previousBottom + 5);  // border of 5 pixels above each child, from the top edge down
      // The bottom border of one child and the top border of the next leave 10 pixels between
      // them.
      previousBottom = r.GetBottom() + 1 + 5;
    }
  }
}

TEST_F(NewStartPageTest, ButtonSendsTheNewDomainMenuCommandUpToTheFrame) {
  std::vector<int> ids;
  m_frame->Bind(wxEVT_MENU, [&ids](wxCommandEvent& e) { ids.push_back(e.GetId()); });
  auto buttons = Children<wxButton>();
  ASSERT_EQ(buttons.size(), 1u);
  // The event carries the button's own id, as a real click would.
  wxCommandEvent click(wxEVT_BUTTON, buttons[0]->GetId());
  click.SetEventObject(buttons[0]);
  buttons[0]->ProcessWindowEvent(click);
  // Processed at once, not queued.
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_EQ(ids[0], ID_NEW_DOMAIN_TOOL);
  // This pins the constant to the id that the toolbar test uses for the New Domain tool.
  EXPECT_EQ(ID_NEW_DOMAIN_TOOL, 6004);
}

// The participant page in the main window: opened once per participant,
// followed into the grids and the entity trees when selected, closed from
// its tab menu and when its participant's record leaves the registry.
#include "ParticipantPageFixture.h"
#include "PopupMenuTestSupport.h"

#include "GuidClientData.h"
#include "GuidText.h"
#include "Monitor.h"
#include "MonitorFrame.h"
#include "ParticipantInfo.h"
#include "VaduzEdiMonitorApp.h"

#include <wx/aui/auibook.h>
#include <wx/checkbox.h>
#include <wx/dataview.h>
#include <wx/treectrl.h>
#include <wx/weakref.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using guitest::Endpoint;
using guitest::MakeGuid;

const Guid P = MakeGuid(1);
const Guid U = MakeGuid(2);

std::shared_ptr<ParticipantInfo> Participant(const Guid& g) {
  return std::dynamic_pointer_cast<ParticipantInfo>(wxGetApp().GetMonitor().FindEntityByGuid(g));
}

Endpoint Writer(uint32_t peer, uint32_t n, const std::string& topic) {
  return {MakeGuid(peer, guitest::UserWriterId(n)), topic, "T", {}};
}

class ParticipantPageInFrameTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_domain = std::make_unique<guitest::TestDomain>(44);
    ASSERT_TRUE(m_domain->Watched());
    m_domain->AddParticipant(P, "name=talker;namespace=/demo;");
    m_domain->AddParticipant(U);
    m_domain->AddWriter(Writer(1, 1, "A"));
    ASSERT_TRUE(guitest::PumpUntil([] { return TreeItemCount(FrameTreeByDomain()) == 3; }))
        << "the trees show the domain and its two participants";
    m_notebook = FrameNotebook();
  }
  void TearDown() override { m_domain.reset(); }

  static int TreeItemCount(wxTreeCtrl* tree) { return static_cast<int>(tree->GetCount()); }

  ParticipantStatusPanel* PageOf(const Guid& g) const {
    for (size_t i = 0; i < m_notebook->GetPageCount(); ++i) {
      auto* page = dynamic_cast<ParticipantStatusPanel*>(m_notebook->GetPage(i));
      if (page && page->GetParticipantInfo() && page->GetParticipantInfo()->m_guid == g) return page;
    }
    return nullptr;
  }
  int ParticipantPageCount() const {
    int n = 0;
    for (size_t i = 0; i < m_notebook->GetPageCount(); ++i) {
      if (dynamic_cast<ParticipantStatusPanel*>(m_notebook->GetPage(i))) ++n;
    }
    return n;
  }

  std::unique_ptr<guitest::TestDomain> m_domain;
  wxAuiNotebook* m_notebook = nullptr;
};

TEST_F(ParticipantPageInFrameTest, APageOpensOncePerParticipantAndShowsItsParticipantWhenSelected) {
  MonitorFrame* frame = guitest::Frame();
  frame->ShowParticipantPage(Participant(P));
  guitest::Pump();
  ParticipantStatusPanel* page = PageOf(P);
  ASSERT_NE(page, nullptr);
  const int index = m_notebook->GetPageIndex(page);
  EXPECT_EQ(m_notebook->GetSelection(), index);
  EXPECT_EQ(m_notebook->GetPageText(index), "Participant[/demo/talker]");
  EXPECT_EQ(page->GetName(), "/demo/talker");
  auto* client = dynamic_cast<GuidClientData*>(page->GetClientObject());
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(client->m_guid, P);
  EXPECT_EQ(page->GetParticipantInfo(), Participant(P));
  // Selected: the participant fills the grids and is selected in both trees.
  ASSERT_TRUE(SelectedEntity());
  EXPECT_EQ(SelectedEntity()->m_guid, P);
  EXPECT_EQ(TreeSelection(FrameTreeByDomain()), P);
  EXPECT_EQ(TreeSelection(FrameTreeByIp()), P);

  // An unnamed participant's page is named by its GUID prefix.
  frame->ShowParticipantPage(Participant(U));
  guitest::Pump();
  ParticipantStatusPanel* unnamed = PageOf(U);
  ASSERT_NE(unnamed, nullptr);
  const wxString prefix = GuidPrefixToStr(U);
  EXPECT_EQ(prefix.length(), 26u);
  EXPECT_EQ(unnamed->GetName(), prefix);
  EXPECT_EQ(m_notebook->GetPageText(m_notebook->GetPageIndex(unnamed)), "Participant[" + prefix + "]");
  EXPECT_EQ(SelectedEntity()->m_guid, U);
  EXPECT_EQ(TreeSelection(FrameTreeByDomain()), U);

  // Again: the open page is selected, none is added; selecting it shows its
  // participant again.
  const size_t pages = m_notebook->GetPageCount();
  frame->ShowParticipantPage(Participant(P));
  guitest::Pump();
  EXPECT_EQ(m_notebook->GetPageCount(), pages);
  EXPECT_EQ(ParticipantPageCount(), 2);
  EXPECT_EQ(m_notebook->GetSelection(), m_notebook->GetPageIndex(page));
  EXPECT_EQ(SelectedEntity()->m_guid, P);
  EXPECT_EQ(TreeSelection(FrameTreeByIp()), P);
}

TEST_F(ParticipantPageInFrameTest, ADisposedParticipantKeepsItsPageWhichClosesWhenItsRecordLeaves) {
  guitest::Frame()->ShowParticipantPage(Participant(P));
  guitest::Pump();
  wxWeakRef<wxWindow> page(PageOf(P));
  ASSERT_TRUE(page);

  // The disposal is applied in full (the trees, the page's own drain, the
  // look for quiet changes) before the page is looked for.
  m_domain->DisposeParticipant(P, "name=talker;namespace=/demo;");
  guitest::DrainFrameUntilIdle();
  guitest::Pump();
  {
    auto lock = wxGetApp().GetMonitor().LockEntities();
    ASSERT_TRUE(Participant(P)->m_disposed);
  }
  ASSERT_TRUE(page);
  EXPECT_NE(m_notebook->GetPageIndex(page.get()), wxNOT_FOUND);

  // Work waits in the page's queue when the domain goes: the page leaves the
  // notebook at once and is destroyed later, without running that work.
  m_domain->AddWriter(Writer(1, 2, "B"));
  m_domain->WriterStatistics(Writer(1, 1, "A").guid, DDSMonitoring_SimpleDataWriterEntityStatistics{});
  m_domain->DisposeWriter(Writer(1, 1, "A"));
  wxGetApp().RemoveWatchedDomain(44);
  EXPECT_EQ(m_notebook->GetPageIndex(page.get()), wxNOT_FOUND);
  EXPECT_TRUE(guitest::PumpUntil([&] { return !page; }));
}

TEST_F(ParticipantPageInFrameTest, CloseTabClosesThePageWhileItsWorkRunsInTheMenu) {
  guitest::Frame()->ShowParticipantPage(Participant(P));
  guitest::Pump();
  wxWeakRef<wxWindow> page(PageOf(P));
  ASSERT_TRUE(page);
  const int index = m_notebook->GetPageIndex(page.get());

  // While the menu is open, notifications for the page arrive and their
  // queued work runs in the menu's loop.
  guitest::ChooseWhenMenuOpens(m_notebook, wxID_CLOSE, [this] {
    m_domain->AddWriter(Writer(1, 2, "B"));
    m_domain->WriterStatistics(Writer(1, 1, "A").guid, DDSMonitoring_SimpleDataWriterEntityStatistics{});
    wxYield();
  });
  wxAuiNotebookEvent event(wxEVT_AUINOTEBOOK_TAB_RIGHT_UP, m_notebook->GetId());
  event.SetSelection(index);
  event.SetEventObject(m_notebook);
  m_notebook->GetEventHandler()->ProcessEvent(event);
  ASSERT_TRUE(guitest::MenuHookRan()) << "the tab menu did not open";
  guitest::Pump();
  EXPECT_EQ(m_notebook->GetPageIndex(page.get()), wxNOT_FOUND);
  // More work for the closed page, queued before it goes.
  m_domain->AddWriter(Writer(1, 3, "C"));
  EXPECT_TRUE(guitest::PumpUntil([&] { return !page; }));
  EXPECT_EQ(PageOf(P), nullptr);
}

// In a main window as short as it goes, the page's row of options stays
// whole: below the entity list and inside the page.
TEST_F(ParticipantPageInFrameTest, TheOptionsRowStaysWholeInAShortWindow) {
  MonitorFrame* frame = guitest::Frame();
  frame->ShowParticipantPage(Participant(P));
  guitest::Pump();
  ParticipantStatusPanel* page = PageOf(P);
  ASSERT_NE(page, nullptr);
  std::vector<wxCheckBox*> boxes;
  wxDataViewListCtrl* list = nullptr;
  std::function<void(wxWindow*)> collect = [&](wxWindow* w) {
    for (wxWindow* child : w->GetChildren()) {
      if (auto* box = dynamic_cast<wxCheckBox*>(child)) boxes.push_back(box);
      if (auto* l = dynamic_cast<wxDataViewListCtrl*>(child)) list = l;
      collect(child);
    }
  };
  collect(page);
  ASSERT_EQ(boxes.size(), 4u);
  ASSERT_NE(list, nullptr);
  // Down to the window's own minimum height.
  for (int height : {800, 700, 600, 550, frame->GetMinSize().y}) {
    frame->SetSize(wxSize(1000, height));
    ASSERT_TRUE(guitest::PumpUntil([&] { return frame->GetSize().y == height; })) << frame->GetSize().y;
    frame->Layout();
    guitest::Pump();
    // Rectangles in the page's coordinates, from the positions the sizers
    // gave (the X server's idea of them may lag behind).
    auto inPage = [page](wxWindow* w) {
      wxPoint at;
      for (wxWindow* p = w; p != page && p != nullptr; p = p->GetParent()) at += p->GetPosition();
      return wxRect(at, w->GetSize());
    };
    const wxRect pageRect(wxPoint(0, 0), page->GetClientSize());
    const wxRect listRect = inPage(list);
    for (wxCheckBox* box : boxes) {
      const wxRect rect = inPage(box);
      EXPECT_TRUE(pageRect.Contains(rect)) << "height " << height << ": " << box->GetLabel() << " at " << rect.y
                                           << "+" << rect.height << ", page " << pageRect.y << "+"
                                           << pageRect.height;
      EXPECT_LT(listRect.GetBottom(), rect.GetTop()) << "height " << height;
    }
  }
}

}  // namespace

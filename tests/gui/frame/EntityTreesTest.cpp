// The three trees of the main frame, rebuilt from registry records made in
// the test: labels, order, item data, colours, the disposed filter, the
// topic set and the reuse of items.
#include "FrameProbe.h"
#include "FrameTestSupport.h"

#include "VaduzEdiMonitorApp.h"

#include <gtest/gtest.h>
#include <wx/settings.h>

#include <tuple>

using namespace frametest;

namespace {

using TopicEntry = std::tuple<int, std::string, std::string>;

// Each test gets a new shown frame; the trees are filled through SetEntityList with records built
// in the test, not read from a live domain.
class EntityTreesTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_frame = new FrameProbe(nullptr, wxID_ANY, "VaduzEDI Monitor");
    m_frame->Show();
    Pump();
  }
  void TearDown() override {
    // Turns the application-wide disposed filter back on in case a test turned it off.
    wxGetApp().SetDisposedEntitiesShown(true);
    m_frame->Destroy();
    Pump();
  }

  FrameProbe* m_frame = nullptr;
};

// Three words of this prefix print as 10F00A2, 5 and C0A81122.
Guid UnnamedPrefixGuid() {
  // Only the 12 prefix bytes are set; the rest of the Guid stays at its default.
  Guid g;
  const uint8_t prefix[12] = {0x01, 0x0F, 0x00, 0xA2, 0x00, 0x00, 0x00, 0x05, 0xC0, 0xA8, 0x11, 0x22};
  std::memcpy(g.prefix, prefix, 12);
  return g;
}

}  // namespace

TEST_F(EntityTreesTest, LabelsOrderAndItemDataOfTheThreeTrees) {
  auto talker = Participant(MakeGuid(0xA), 0, {10, 0, 0, 3}, "name=talker;namespace=/demo;");
  auto unnamed = Participant(UnnamedPrefixGuid(), 3, {192, 168, 0, 1});
  auto listener = Participant(MakeGuid(0xC), 0, {10, 0, 1, 2}, "no name here");
  auto early = Participant(MakeGuid(0xD), -1, {0, 0, 0, 0});  // domain not known yet
  auto elsewhere = Participant(MakeGuid(0xE), 5, {10, 0, 0, 3}, "name=;namespace=/ns;");  // domain 5 not watched
  const Entities entities = {
      talker,
      Endpoint(talker->m_guid, 0x102, "Square", "ShapeType"),
      unnamed,
      Endpoint(talker->m_guid, 0x202, "Circle", "ShapeType"),
      listener,
      Endpoint<ReaderInfo>(listener->m_guid, 0x107, "Square", "ShapeType"),
      Endpoint(unnamed->m_guid, 0x102, "Square", "ShapeType"),
      early,
      Endpoint(early->m_guid, 0x102, "Lost", "T"),
      elsewhere,
  };
  // Domain 3 is passed before 0, and the domain nodes below keep that order; domain 5 is not
  // watched and domain -1 cannot be.
  m_frame->SetEntityList({3, 0}, entities);

  // Only participants of watched domains appear here; the listener's user data has no name, so its
  // label falls back to the Guid form.
  EXPECT_EQ(Outline(m_frame->m_entityTreeByDomain), (std::vector<std::string>{
                                                        "domain 3",
                                                        "  Participant[10F00A2-5-C0A81122](192.168.0.1)",
                                                        "domain 0",
                                                        "  Participant[/demo/talker](10.0.0.3)",
                                                        "  Participant[C-1-2](10.0.1.2)",
                                                    }));
  // Addresses ascend by their little-endian value: the last octet decides
  // first.
  EXPECT_EQ(Outline(m_frame->m_entityTreeByIp), (std::vector<std::string>{
                                                    "0.0.0.0",
                                                    "  Participant[D-1-2](0.0.0.0)",
                                                    "192.168.0.1",
                                                    "  Participant[10F00A2-5-C0A81122](192.168.0.1)",
                                                    "10.0.1.2",
                                                    "  Participant[C-1-2](10.0.1.2)",
                                                    "10.0.0.3",
                                                    "  Participant[/demo/talker](10.0.0.3)",
                                                    "  Participant[/ns/](10.0.0.3)",
                                                }));
  // The listener's reader and the talker's writer of Square share one node in domain 0; topics of
  // unwatched or unknown domains get no node.
  EXPECT_EQ(Outline(m_frame->m_topicTree), (std::vector<std::string>{
                                               "domain 3",
                                               "  Square [ShapeType]",
                                               "domain 0",
                                               "  Square [ShapeType]",
                                               "  Circle [ShapeType]",
                                           }));
  // Entries in the order first met; the topic of a participant whose domain
  // is not known yet is in the set but in no tree.
  EXPECT_EQ(m_frame->m_topicSet, (std::vector<TopicEntry>{
                                     {0, "Square", "ShapeType"},
                                     {0, "Circle", "ShapeType"},
                                     {3, "Square", "ShapeType"},
                                     {-1, "Lost", "T"},
                                 }));

  // Item data: domain nodes carry the domain-node Guid, participant nodes
  // their own Guid, address nodes nothing, topic nodes their set entry.
  wxTreeCtrl* byDomain = m_frame->m_entityTreeByDomain;
  const auto domains = Children(byDomain, byDomain->GetRootItem());
  ASSERT_EQ(domains.size(), 2u);
  // A domain node's Guid encodes its domain id, which can be read back: 3 for the first node and 0
  // for the second.
  for (size_t i = 0; i < 2; ++i) {
    const auto* data = GuidData(byDomain, domains[i]);
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(IsDomainNodeGuid(data->m_guid));
    EXPECT_EQ(DomainIdOfNodeGuid(data->m_guid), i == 0 ? 3 : 0);
    EXPECT_EQ(data->m_guid, DomainNodeGuid(i == 0 ? 3 : 0));
  }
  const auto domain0 = Children(byDomain, domains[1]);
  ASSERT_EQ(domain0.size(), 2u);
  EXPECT_EQ(GuidData(byDomain, domain0[0])->m_guid, talker->m_guid);
  EXPECT_EQ(GuidData(byDomain, domain0[1])->m_guid, listener->m_guid);

  wxTreeCtrl* byIp = m_frame->m_entityTreeByIp;
  // The by-IP tree lists participants of every domain; early and elsewhere, which are missing from
  // the domain tree, still appear here.
  for (const wxTreeItemId& address : Children(byIp, byIp->GetRootItem())) {
    EXPECT_EQ(byIp->GetItemData(address), nullptr);
    for (const wxTreeItemId& item : Children(byIp, address)) EXPECT_NE(GuidData(byIp, item), nullptr);
  }

  wxTreeCtrl* topics = m_frame->m_topicTree;
  const auto topicDomains = Children(topics, topics->GetRootItem());
  ASSERT_EQ(topicDomains.size(), 2u);
  EXPECT_EQ(GuidData(topics, topicDomains[0])->m_guid, DomainNodeGuid(3));
  const auto topicNodes = Children(topics, topicDomains[1]);
  ASSERT_EQ(topicNodes.size(), 2u);
  // Topic nodes carry TreeNodeData holding their topic-set entry; the second topic under domain 0
  // is Circle.
  const auto* topicData = dynamic_cast<const TreeNodeData<TopicEntry>*>(topics->GetItemData(topicNodes[1]));
  ASSERT_NE(topicData, nullptr);
  EXPECT_EQ(topicData->m_value, TopicEntry(0, "Circle", "ShapeType"));

  // Every item is expanded.
  for (wxTreeCtrl* tree : {byDomain, byIp, topics}) {
    for (const wxTreeItemId& item : AllItems(tree)) {
      if (tree->ItemHasChildren(item)) {
        EXPECT_TRUE(tree->IsExpanded(item)) << tree->GetItemText(item);
      }
    }
  }
}

// The entity id's low byte, together with the description in each row, sets which endpoints are
// expected to give a topic.
TEST_F(EntityTreesTest, WhichEndpointsGiveATopic) {
  const Guid owner = MakeGuid(0x1);
  const struct {
    const char* what;
    bool withOwner;
    bool ownerDisposed;
    uint32_t entityId;
    bool disposed;
    bool listed;
  } cases[] = {
      {"user-defined writer", true, false, 0x102, false, true},
      {"user-defined reader", true, false, 0x107, false, true},
      {"user-defined, no key", true, false, 0x103, false, true},
      {"disposed endpoint", true, false, 0x102, true, false},
      {"built-in endpoint (0xC2)", true, false, 0x1C2, false, false},
      {"vendor-specific endpoint (0x42)", true, false, 0x142, false, false},
      {"kind with bit 0x80", true, false, 0x182, false, false},
      {"owner not in the list", false, false, 0x102, false, false},
      {"owner disposed", true, true, 0x102, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Entities entities;
    if (c.withOwner) entities.push_back(Participant(owner, 4, {127, 0, 0, 1}, "", c.ownerDisposed));
    // A null entry between the participant and its endpoint must not stop the endpoint from being
    // handled.
    entities.push_back(nullptr);  // a missing record is skipped
    entities.push_back(Endpoint(owner, c.entityId, "Topic", "Type", c.disposed));
    // Only domain 4 is watched, so its node exists in every case, and its number of children shows
    // whether a topic was listed.
    m_frame->SetEntityList({4}, entities);
    EXPECT_EQ(m_frame->m_topicSet.size(), c.listed ? 1u : 0u);
    const auto domains = Children(m_frame->m_topicTree, m_frame->m_topicTree->GetRootItem());
    ASSERT_EQ(domains.size(), 1u);
    EXPECT_EQ(m_frame->m_topicTree->GetChildrenCount(domains[0]), c.listed ? 1u : 0u);
  }
}

TEST_F(EntityTreesTest, OneTopicNodePerDomainTopicAndType) {
  auto a = Participant(MakeGuid(0x1), 1, {127, 0, 0, 1});
  auto b = Participant(MakeGuid(0x2), 2, {127, 0, 0, 1});
  const Entities entities = {
      a,
      b,
      Endpoint(a->m_guid, 0x102, "Square", "ShapeType"),
      Endpoint(a->m_guid, 0x202, "Square", "ShapeType"),
      Endpoint<ReaderInfo>(a->m_guid, 0x307, "Square", "ShapeType"),
      Endpoint(b->m_guid, 0x102, "Square", "ShapeType"),
      Endpoint(a->m_guid, 0x402, "Square", "OtherType"),
      // Not valid UTF-8: the stored name stays as it came, the label shows
      // it empty.
      Endpoint(a->m_guid, 0x502, "bad\xC3(", "\xFFtype"),
      Endpoint(a->m_guid, 0x602, "", "T"),
  };
  // Three endpoints of a share Square [ShapeType] and give one node, while a different type gives
  // its own node; the invalid name shows as " []" and the empty name as " [T]".
  m_frame->SetEntityList({1, 2}, entities);
  EXPECT_EQ(Outline(m_frame->m_topicTree), (std::vector<std::string>{
                                               "domain 1",
                                               "  Square [ShapeType]",
                                               "  Square [OtherType]",
                                               "   []",
                                               "   [T]",
                                               "domain 2",
                                               "  Square [ShapeType]",
                                           }));
  // Order first met: domain 2's entry comes before the later ones of domain 1.
  ASSERT_EQ(m_frame->m_topicSet.size(), 5u);
  // b's endpoint is met before a's later entries, so domain 2's Square is index 1; a's own
  // duplicates add nothing.
  EXPECT_EQ(m_frame->m_topicSet[1], TopicEntry(2, "Square", "ShapeType"));
  EXPECT_EQ(std::get<1>(m_frame->m_topicSet[3]), "bad\xC3(");
  EXPECT_EQ(std::get<2>(m_frame->m_topicSet[3]), "\xFFtype");
}

TEST_F(EntityTreesTest, DisposedParticipantsAreGreyOrHidden) {
  auto alive = Participant(MakeGuid(0x1), 0, {10, 0, 0, 1});
  auto gone = Participant(MakeGuid(0x2), 0, {10, 0, 0, 2}, "", true);
  auto alsoAlive = Participant(MakeGuid(0x3), 0, {10, 0, 0, 1});
  const Entities entities = {alive, gone, alsoAlive};
  // If the two system colours were equal, the colour checks below could not tell grey from normal.
  const wxColour grey = wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT);
  const wxColour normal = wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOXTEXT);
  ASSERT_NE(grey, normal);

  wxGetApp().SetDisposedEntitiesShown(true);
  m_frame->SetEntityList({0}, entities);
  for (wxTreeCtrl* tree : {m_frame->m_entityTreeByDomain, m_frame->m_entityTreeByIp}) {
    SCOPED_TRACE(tree == m_frame->m_entityTreeByIp ? "by Ip" : "by domain");
    int greyItems = 0;
    for (const wxTreeItemId& item : AllItems(tree)) {
      const auto* data = GuidData(tree, item);
      // Address nodes carry no data and domain nodes carry a domain-node Guid; only participant
      // items are colour-checked.
      if (!data || IsDomainNodeGuid(data->m_guid)) continue;
      EXPECT_EQ(tree->GetItemTextColour(item), data->m_guid == gone->m_guid ? grey : normal);
      greyItems += data->m_guid == gone->m_guid;
    }
    EXPECT_EQ(greyItems, 1);
  }

  // Hidden: the participant leaves both entity trees, its address stays.
  wxGetApp().SetDisposedEntitiesShown(false);
  m_frame->SetEntityList({0}, entities);
  EXPECT_EQ(Outline(m_frame->m_entityTreeByDomain), (std::vector<std::string>{
                                                        "domain 0",
                                                        "  Participant[1-1-2](10.0.0.1)",
                                                        "  Participant[3-1-2](10.0.0.1)",
                                                    }));
  EXPECT_EQ(Outline(m_frame->m_entityTreeByIp), (std::vector<std::string>{
                                                    "10.0.0.1",
                                                    "  Participant[1-1-2](10.0.0.1)",
                                                    "  Participant[3-1-2](10.0.0.1)",
                                                    "10.0.0.2",
                                                }));
  // No participant item in the by-IP tree keeps the grey colour after gone was hidden.
  for (const wxTreeItemId& item : AllItems(m_frame->m_entityTreeByIp)) {
    if (GuidData(m_frame->m_entityTreeByIp, item)) {
      EXPECT_EQ(m_frame->m_entityTreeByIp->GetItemTextColour(item), normal);
    }
  }

  // Shown again: listed in its place, grey; the reused item that showed
  // another participant in between gets its colour back.
  wxGetApp().SetDisposedEntitiesShown(true);
  m_frame->SetEntityList({0}, entities);
  const auto children = Children(m_frame->m_entityTreeByDomain, Children(m_frame->m_entityTreeByDomain,
                                                                          m_frame->m_entityTreeByDomain->GetRootItem())[0]);
  ASSERT_EQ(children.size(), 3u);
  // Index 1 is gone again, in grey; index 2 is alsoAlive, in normal colour.
  EXPECT_EQ(m_frame->m_entityTreeByDomain->GetItemTextColour(children[1]), grey);
  EXPECT_EQ(m_frame->m_entityTreeByDomain->GetItemTextColour(children[2]), normal);
}

TEST_F(EntityTreesTest, ItemsAreReusedAndLabelsMoveUp) {
  auto a = Participant(MakeGuid(0x1), 0, {10, 0, 0, 1});
  auto b = Participant(MakeGuid(0x2), 0, {10, 0, 0, 1});
  auto c = Participant(MakeGuid(0x3), 0, {10, 0, 0, 1});
  auto other = Participant(MakeGuid(0x4), 7, {10, 0, 0, 9});
  const Entities all = {a, b, c, other, Endpoint(a->m_guid, 0x102, "T1", "X"), Endpoint(c->m_guid, 0x102, "T2", "X")};
  m_frame->SetEntityList({0, 7}, all);

  // Item ids of each tree, taken in AllItems order; the checks below compare item identity, not
  // just labels.
  std::vector<std::vector<wxTreeItemId>> before;
  for (wxTreeCtrl* tree : {m_frame->m_entityTreeByDomain, m_frame->m_entityTreeByIp, m_frame->m_topicTree}) {
    before.push_back(AllItems(tree));
  }

  // The same snapshot again: the same items, the same labels.
  const auto domainOutline = Outline(m_frame->m_entityTreeByDomain);
  // The same snapshot must neither create nor delete any item.
  m_frame->SetEntityList({0, 7}, all);
  {
    size_t i = 0;
    for (wxTreeCtrl* tree : {m_frame->m_entityTreeByDomain, m_frame->m_entityTreeByIp, m_frame->m_topicTree}) {
      EXPECT_EQ(AllItems(tree), before[i++]);
    }
  }
  EXPECT_EQ(Outline(m_frame->m_entityTreeByDomain), domainOutline);

  // b leaves: c moves up into b's item, and c's old item (the last of the
  // level) is deleted. Topic T1 leaves: T2 moves into its item.
  m_frame->SetEntityList({0, 7}, {a, c, other, Endpoint(c->m_guid, 0x102, "T2", "X")});
  wxTreeCtrl* tree = m_frame->m_entityTreeByDomain;
  const auto domains = Children(tree, tree->GetRootItem());
  ASSERT_EQ(domains.size(), 2u);
  const auto domain0 = Children(tree, domains[0]);
  ASSERT_EQ(domain0.size(), 2u);
  // In before[0], index 1 is a's item and index 2 was b's item, which now shows c.
  EXPECT_EQ(domain0[0], before[0][1]);
  EXPECT_EQ(domain0[1], before[0][2]);
  EXPECT_EQ(tree->GetItemText(domain0[1]), "Participant[3-1-2](10.0.0.1)");
  EXPECT_EQ(GuidData(tree, domain0[1])->m_guid, c->m_guid);
  // c's old item was deleted rather than left empty.
  EXPECT_EQ(tree->GetCount(), 5u);  // 2 domains, 3 participants
  const auto topicItems = AllItems(m_frame->m_topicTree);
  ASSERT_EQ(topicItems.size(), 3u);
  // Index 1 of the topic tree was T1's item before and now holds T2, with its label and data
  // replaced.
  EXPECT_EQ(topicItems[1], before[2][1]);
  EXPECT_EQ(m_frame->m_topicTree->GetItemText(topicItems[1]), "T2 [X]");
  const auto* entry = dynamic_cast<const TreeNodeData<TopicEntry>*>(m_frame->m_topicTree->GetItemData(topicItems[1]));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->m_value, TopicEntry(0, "T2", "X"));

  // Domain 0 is no longer watched: domain 7 takes over the first domain
  // item, and its participant the first participant item.
  m_frame->SetEntityList({7}, {other});
  const auto after = AllItems(tree);
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0], before[0][0]);
  EXPECT_EQ(tree->GetItemText(after[0]), "domain 7");
  EXPECT_EQ(GuidData(tree, after[0])->m_guid, DomainNodeGuid(7));
  EXPECT_EQ(after[1], before[0][1]);
  EXPECT_EQ(tree->GetItemText(after[1]), "Participant[4-1-2](10.0.0.9)");

  // A participant that names itself later is relabelled in place.
  const std::string name = "name=late;namespace=/x;";
  // Writes a name into the same participant record's user data, so the rebuild sees the same Guid
  // with a new name.
  std::memcpy(other->GetQos().user_data.value, name.data(), name.size());
  other->GetQos().user_data.size = static_cast<uint32_t>(name.size());
  m_frame->SetEntityList({7}, {other});
  EXPECT_EQ(AllItems(tree)[1], after[1]);
  EXPECT_EQ(tree->GetItemText(after[1]), "Participant[/x/late](10.0.0.9)");
}

TEST_F(EntityTreesTest, EmptyListsAndDomainsWithoutParticipants) {
  auto a = Participant(MakeGuid(0x1), 0, {10, 0, 0, 1});
  m_frame->SetEntityList({0, 1}, {a, Endpoint(a->m_guid, 0x102, "T", "X")});
  ASSERT_FALSE(Outline(m_frame->m_entityTreeByIp).empty());

  // A watched domain without participants has its node and no children.
  m_frame->SetEntityList({1}, {});
  EXPECT_EQ(Outline(m_frame->m_entityTreeByDomain), std::vector<std::string>{"domain 1"});
  EXPECT_EQ(Outline(m_frame->m_topicTree), std::vector<std::string>{"domain 1"});
  EXPECT_TRUE(Outline(m_frame->m_entityTreeByIp).empty());
  EXPECT_TRUE(m_frame->m_topicSet.empty());

  // With no domains and no entities, each tree keeps its "<ROOT>" item and nothing below it.
  m_frame->SetEntityList({}, {});
  for (wxTreeCtrl* tree : {m_frame->m_entityTreeByDomain, m_frame->m_entityTreeByIp, m_frame->m_topicTree}) {
    EXPECT_TRUE(tree->GetRootItem().IsOk());
    EXPECT_EQ(tree->GetItemText(tree->GetRootItem()), "<ROOT>");
    EXPECT_EQ(tree->GetChildrenCount(tree->GetRootItem()), 0u);
  }
}

TEST_F(EntityTreesTest, FocusFindsItemsOffScreenAndUnderCollapsedNodesWithoutEvents) {
  Entities entities;
  // 300 participants, split 150 and 150 over domains 0 and 1 and all at one address, make the tree
  // far taller than its visible area.
  for (uint32_t i = 0; i < 300; ++i) entities.push_back(Participant(MakeGuid(0x100 + i), i < 150 ? 0 : 1, {10, 0, 0, 1}));
  m_frame->SetEntityList({0, 1}, entities);
  Pump();

  wxTreeCtrl* tree = m_frame->m_entityTreeByDomain;
  int events = 0;
  auto count = [&events](wxTreeEvent& e) {
    ++events;
    e.Skip();
  };
  // Counts every selection, expansion and activation event; SetFocused is expected to raise none
  // of them.
  tree->Bind(wxEVT_TREE_SEL_CHANGING, count);
  tree->Bind(wxEVT_TREE_SEL_CHANGED, count);
  tree->Bind(wxEVT_TREE_ITEM_EXPANDING, count);
  tree->Bind(wxEVT_TREE_ITEM_EXPANDED, count);
  tree->Bind(wxEVT_TREE_ITEM_ACTIVATED, count);
  auto itemOf = [&](const Guid& guid) {
    for (const wxTreeItemId& item : AllItems(tree)) {
      if (const auto* data = GuidData(tree, item); data && data->m_guid == guid) return item;
    }
    return wxTreeItemId();
  };

  // The last participant lies far below the visible area.
  const wxTreeItemId last = itemOf(entities.back()->m_guid);
  ASSERT_TRUE(last.IsOk());
  ASSERT_FALSE(tree->IsVisible(last));
  // SetFocused selects the item that holds the Guid and scrolls it into view.
  FrameProbe::SetFocused(tree, entities.back()->m_guid);
  Pump();
  EXPECT_TRUE(tree->IsSelected(last));
  EXPECT_TRUE(tree->IsVisible(last));

  // Under a collapsed domain node.
  const wxTreeItemId domain0 = Children(tree, tree->GetRootItem())[0];
  tree->Collapse(domain0);
  const wxTreeItemId fifth = itemOf(entities[5]->m_guid);
  // For an item under a collapsed node, SetFocused also expands that node.
  FrameProbe::SetFocused(tree, entities[5]->m_guid);
  Pump();
  EXPECT_TRUE(tree->IsSelected(fifth));
  EXPECT_TRUE(tree->IsExpanded(domain0));
  EXPECT_TRUE(tree->IsVisible(fifth));

  // A Guid that no item holds leaves the selection as it was.
  FrameProbe::SetFocused(tree, MakeGuid(0xDEAD));
  EXPECT_TRUE(tree->IsSelected(fifth));
  // None of the three SetFocused calls raised an event.
  EXPECT_EQ(events, 0);

  // The tree still raises its events afterwards.
  tree->SelectItem(last);
  EXPECT_GT(events, 0);
}

// The graph's model: handles, links and their refusals, removal of
// subtrees with their links and client data, item and client data.
#include "GraphViewFixture.h"
#include "GuiTestSupport.h"

namespace {

// Client data that counts its destructions.
class CountedData : public wxClientData {
public:
  // The view's deletions are counted through the caller's integer, which must outlive the object.
  explicit CountedData(int* destroyed) : m_destroyed(destroyed) {}
  ~CountedData() override { ++*m_destroyed; }

private:
  int* m_destroyed;
};

}  // namespace

using GraphicalViewModelTest = GraphViewFixture;

TEST_F(GraphicalViewModelTest, EmptyHandlesAreNotOkAndFindNothing) {
  const GraphicalViewNode none;
  const GraphicalViewTopic noTopic;
  EXPECT_FALSE(none.IsOk());
  EXPECT_FALSE(noTopic.IsOk());
  EXPECT_FALSE(GraphicalViewLink().IsOk());
  // Empty handles read back as null, 0 or an empty handle.
  EXPECT_EQ(m_view->GetNodeItemData(none), nullptr);
  EXPECT_EQ(m_view->GetNodeChildrenCount(none), 0);
  EXPECT_EQ(m_view->GetTopicLinkCount(noTopic), 0);
  EXPECT_FALSE(m_view->AddTopicIn(none, noTopic).IsOk());
  EXPECT_FALSE(m_view->GetSelection().IsOk());
  EXPECT_FALSE(m_view->GetOveredNode().IsOk());

  // An empty parent handle is accepted and means top level. It is not a refusal.
  const GraphicalViewNode top = m_view->AddNode("top", 0, none);  // empty parent: top level
  EXPECT_TRUE(top.IsOk());
  EXPECT_EQ(m_view->GetNodeChildrenCount(top), 0);
}

TEST_F(GraphicalViewModelTest, ChildrenCountCountsDirectChildrenOnly) {
  const GraphicalViewNode root = m_view->AddNode("root", 0);
  const GraphicalViewNode a = m_view->AddNode("a", 0, root);
  m_view->AddNode("b", 0, root);
  m_view->AddNode("a1", 0, a);
  m_view->AddNode("a2", 0, a);
  m_view->AddNode("a3", 0, a);
  // a1 to a3 are grandchildren of root, so only a and b count.
  EXPECT_EQ(m_view->GetNodeChildrenCount(root), 2);
  EXPECT_EQ(m_view->GetNodeChildrenCount(a), 3);
}

// A node has at most one link, whatever the topic box or the kind.
TEST_F(GraphicalViewModelTest, SecondLinkOfANodeIsRefusedUntilTheFirstIsGone) {
  // Kinds 1, 2 and 3 map to in, out and in-out. Any other value also gives in-out.
  auto link = [this](int kind, const GraphicalViewNode& node, const GraphicalViewTopic& topic) {
    switch (kind) {
      case 1: return m_view->AddTopicIn(node, topic);
      case 2: return m_view->AddTopicOut(node, topic);
      default: return m_view->AddTopicInout(node, topic);
    }
  };
  // All nine pairs of first and second link kind are tried.
  for (int first = 1; first <= 3; ++first) {
    for (int second = 1; second <= 3; ++second) {
      const GraphicalViewNode node = m_view->AddNode("n", 0);
      const GraphicalViewTopic t1 = m_view->AddTopic("t1");
      const GraphicalViewTopic t2 = m_view->AddTopic("t2");
      const GraphicalViewLink firstLink = link(first, node, t1);
      ASSERT_TRUE(firstLink.IsOk());
      // The second link is refused both on the same topic and on another one.
      EXPECT_FALSE(link(second, node, t1).IsOk());
      EXPECT_FALSE(link(second, node, t2).IsOk());
      EXPECT_EQ(m_view->GetTopicLinkCount(t1), 1);
      EXPECT_EQ(m_view->GetTopicLinkCount(t2), 0);

      // Removing the first link frees the node for a new one.
      m_view->RemoveLink(firstLink);
      EXPECT_EQ(m_view->GetTopicLinkCount(t1), 0);
      const GraphicalViewLink again = link(second, node, t2);
      EXPECT_TRUE(again.IsOk());
      // The new link's handle differs from the removed one's.
      EXPECT_NE(again, firstLink);

      // RemoveTopic frees the node's link and leaves the node in place.
      m_view->RemoveTopic(t2);
      EXPECT_EQ(m_view->GetNodeLabel(node), "n");
      EXPECT_TRUE(link(first, node, t1).IsOk());
      m_view->RemoveLink(again);  // already gone with its topic box: nothing happens
      EXPECT_EQ(m_view->GetTopicLinkCount(t1), 1);

      // Both are removed so that each round starts from the same state.
      m_view->RemoveNode(node);
      m_view->RemoveTopic(t1);
    }
  }
}

TEST_F(GraphicalViewModelTest, LinksNeedANodeAndATopicBoxOfThisView) {
  // This is a separate view. Its handles must not be accepted or looked up by m_view.
  auto* other = new GraphicalView(m_frame);
  const GraphicalViewNode foreignNode = other->AddNode("x", 0);
  const GraphicalViewTopic foreignTopic = other->AddTopic("y");
  const GraphicalViewNode node = m_view->AddNode("n", 0);
  const GraphicalViewTopic topic = m_view->AddTopic("t");
  EXPECT_FALSE(m_view->AddTopicOut(foreignNode, topic).IsOk());
  EXPECT_FALSE(m_view->AddTopicOut(node, foreignTopic).IsOk());
  EXPECT_FALSE(m_view->AddTopicOut(GraphicalViewNode(), topic).IsOk());
  EXPECT_FALSE(m_view->AddTopicOut(node, GraphicalViewTopic()).IsOk());
  // Lookups with foreign handles give null and an empty label.
  EXPECT_EQ(m_view->GetNodeItemData(foreignNode), nullptr);
  EXPECT_EQ(m_view->GetTopicLabel(foreignTopic), "");
  // After all the refusals, a valid pair is still linked.
  EXPECT_TRUE(m_view->AddTopicOut(node, topic).IsOk());
  other->Destroy();
}

TEST_F(GraphicalViewModelTest, RemovingAParentTakesItsSubtreeLinksAndClientData) {
  int destroyed = 0;
  int marker = 0;
  const GraphicalViewTopic topic = m_view->AddTopic("t\nT");
  const GraphicalViewNode parent = m_view->AddNode("DP", 0);
  const GraphicalViewNode writer = m_view->AddNode("DW", 0, parent);
  const GraphicalViewNode reader = m_view->AddNode("DR", 0, parent);
  const GraphicalViewNode grandChild = m_view->AddNode("g", 0, reader);
  const GraphicalViewNode survivor = m_view->AddNode("other", 0);
  // Only three nodes get client data, so exactly three deletions are expected.
  m_view->SetNodeClientData(parent, new CountedData(&destroyed));
  m_view->SetNodeClientData(writer, new CountedData(&destroyed));
  m_view->SetNodeClientData(grandChild, new CountedData(&destroyed));
  m_view->SetNodeItemData(writer, &marker);
  const GraphicalViewLink writerLink = m_view->AddTopicOut(writer, topic);
  ASSERT_TRUE(m_view->AddTopicIn(reader, topic).IsOk());
  const GraphicalViewLink survivorLink = m_view->AddTopicIn(survivor, topic);
  // The writer, the reader and the survivor are each linked to the one topic.
  ASSERT_EQ(m_view->GetTopicLinkCount(topic), 3);

  m_view->RemoveNode(parent);

  EXPECT_EQ(destroyed, 3);
  // Only the survivor's link is left: removal took the links of the whole subtree, grandchild
  // included.
  EXPECT_EQ(m_view->GetTopicLinkCount(topic), 1);
  // Every removed node, grandchild included, behaves like an unknown handle.
  for (const GraphicalViewNode& gone : {parent, writer, reader, grandChild}) {
    EXPECT_EQ(m_view->GetNodeItemData(gone), nullptr);
    EXPECT_EQ(m_view->GetNodeChildrenCount(gone), 0);
    EXPECT_EQ(m_view->GetNodeClientData(gone), nullptr);
    EXPECT_FALSE(m_view->AddNode("late", 0, gone).IsOk());
    EXPECT_EQ(m_view->GetNodeRect(gone), wxRect());
  }
  m_view->RemoveLink(writerLink);  // gone already: nothing happens
  EXPECT_EQ(m_view->GetTopicLinkCount(topic), 1);
  m_view->RemoveLink(survivorLink);
  EXPECT_EQ(m_view->GetTopicLinkCount(topic), 0);
  // The survivor is now the only top-level node and moves up to the first row.
  EXPECT_EQ(m_view->GetNodeRect(survivor).y, 15 + Header());
}

// A handle of a removed node is never found again, also when a new node
// gets the memory of the removed one.
TEST_F(GraphicalViewModelTest, HandleOfARemovedNodeStaysDeadWhenItsMemoryIsReused) {
  int marker = 0;
  const GraphicalViewNode keep = m_view->AddNode("keep", 0);
  for (int i = 0; i < 50; ++i) {
    const GraphicalViewNode old = m_view->AddNode("old", 0, keep);
    m_view->RemoveNode(old);
    const GraphicalViewNode fresh = m_view->AddNode("fresh", 0, keep);
    m_view->SetNodeItemData(fresh, &marker);
    // Handles differ even if the fresh node reuses the removed node's memory.
    ASSERT_NE(fresh, old);
    EXPECT_EQ(m_view->GetNodeItemData(old), nullptr);
    EXPECT_EQ(m_view->GetNodeLabel(old), "");
    // Removing and selecting the dead handle must not reach the fresh node.
    m_view->RemoveNode(old);  // must not take the fresh node
    m_view->SetSelection(old);
    EXPECT_FALSE(m_view->GetSelection().IsOk());
    EXPECT_EQ(m_view->GetNodeItemData(fresh), &marker);
    // Only the fresh child is under keep.
    EXPECT_EQ(m_view->GetNodeChildrenCount(keep), 1);
    m_view->RemoveNode(fresh);
  }
  EXPECT_EQ(m_view->GetNodeChildrenCount(keep), 0);
}

TEST_F(GraphicalViewModelTest, TopicAndLinkHandlesStayDeadAfterRemoval) {
  int marker = 0;
  const GraphicalViewNode node = m_view->AddNode("n", 0);
  const GraphicalViewTopic old = m_view->AddTopic("old");
  m_view->RemoveTopic(old);
  const GraphicalViewTopic fresh = m_view->AddTopic("fresh");
  m_view->SetTopicItemData(fresh, &marker);
  EXPECT_NE(fresh, old);
  EXPECT_EQ(m_view->GetTopicItemData(old), nullptr);
  // Removing the dead topic handle again leaves the fresh topic and its item data.
  m_view->RemoveTopic(old);
  EXPECT_EQ(m_view->GetTopicItemData(fresh), &marker);

  const GraphicalViewLink oldLink = m_view->AddTopicOut(node, fresh);
  m_view->RemoveLink(oldLink);
  const GraphicalViewLink freshLink = m_view->AddTopicOut(node, fresh);
  ASSERT_TRUE(freshLink.IsOk());
  // The stale link handle must not remove the fresh link.
  m_view->RemoveLink(oldLink);
  EXPECT_EQ(m_view->GetTopicLinkCount(fresh), 1);
}

TEST_F(GraphicalViewModelTest, ClientDataIsReplacedAndDeletedOnlyForAKnownNode) {
  int destroyed = 0;
  const GraphicalViewNode node = m_view->AddNode("n", 0);
  auto* first = new CountedData(&destroyed);
  m_view->SetNodeClientData(node, first);
  // Passing the stored object again must not delete it.
  m_view->SetNodeClientData(node, first);  // the same object again: kept
  EXPECT_EQ(destroyed, 0);
  auto* second = new CountedData(&destroyed);
  // Replacing the data deletes the old object.
  m_view->SetNodeClientData(node, second);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(m_view->GetNodeClientData(node), second);

  auto* orphan = new CountedData(&destroyed);
  // With an empty handle the object is neither stored nor deleted, so the caller still owns it.
  m_view->SetNodeClientData(GraphicalViewNode(), orphan);
  EXPECT_EQ(destroyed, 1);  // not stored, not deleted: still the caller's
  delete orphan;
  EXPECT_EQ(destroyed, 2);
  // Removing the node deletes the data it holds.
  m_view->RemoveNode(node);
  EXPECT_EQ(destroyed, 3);
}

TEST_F(GraphicalViewModelTest, DestroyingTheViewDeletesEveryClientData) {
  int destroyed = 0;
  const GraphicalViewNode a = m_view->AddNode("a", 0);
  m_view->SetNodeClientData(a, new CountedData(&destroyed));
  const GraphicalViewNode b = m_view->AddNode("b", 0, a);
  m_view->SetNodeClientData(b, new CountedData(&destroyed));
  m_view->AddTopicOut(b, m_view->AddTopic("t"));
  m_view->Destroy();
  // Cleared because m_view no longer refers to a live view.
  m_view = nullptr;
  guitest::Pump();
  // Both nodes' data are deleted, the child's included.
  EXPECT_EQ(destroyed, 2);
}

TEST_F(GraphicalViewModelTest, ItemDataIsStoredAndReadBack) {
  int nodeData = 0, topicData = 0;
  const GraphicalViewNode node = m_view->AddNode("n", 0);
  const GraphicalViewTopic topic = m_view->AddTopic("t");
  EXPECT_EQ(m_view->GetNodeItemData(node), nullptr);
  EXPECT_EQ(m_view->GetTopicItemData(topic), nullptr);
  // Item data are plain pointers. The view hands them back and never deletes them.
  m_view->SetNodeItemData(node, &nodeData);
  m_view->SetTopicItemData(topic, &topicData);
  EXPECT_EQ(m_view->GetNodeItemData(node), &nodeData);
  EXPECT_EQ(m_view->GetTopicItemData(topic), &topicData);
  EXPECT_EQ(m_view->GetTopicLabel(topic), "t");
}

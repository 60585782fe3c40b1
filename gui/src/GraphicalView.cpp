/*
 * Keeps a model of node trees placed in a left or a right column, topic boxes in a row between the
 * columns, and at most one link from each node to a topic, and draws that model in a scrolled
 * window. Callers hold handles that carry a pointer and a serial number, and each look-up checks
 * both the pointer's membership in an index set and the serial, so a handle to a removed record
 * finds nothing. Changes to the model only mark the layout stale and request a repaint.
 * EnsureLayout runs before every geometry or scroll query and before drawing; it measures text,
 * places the boxes and sets the scroll range. Mouse handlers track which node is under the pointer
 * and which is pressed, and send a selection event when a press and its release land on the same
 * node.
 */
#include "GraphicalView.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/settings.h>

#include <algorithm>
#include <climits>

namespace {

// Serial numbers of records, unique in the process, so that no handle ever
// matches a record it was not issued for.
std::uint64_t g_lastSerial = 0;

// The serial is pre-incremented, so the first serial issued is 1 and 0 is never issued.
std::uint64_t NextSerial() { return ++g_lastSerial; }

// Frees a subtree, each node's children before the node, each node with its
// client data.
void FreeRecursive(GraphicalView::Node* node) {
  // Children are freed before their parent. Only clientData is deleted with the node; itemData is
  // left to whoever set it.
  for (GraphicalView::Node* child : node->children) FreeRecursive(child);
  delete node->clientData;
  delete node;
}

// Rounds a division up for positive values: CeilDiv(17, 8) is (17 + 7) / 8 = 3.
int CeilDiv(int value, int unit) { return (value + unit - 1) / unit; }

// How far drawing reaches beyond the outline of a box (its outline pen).
constexpr int kBoxPenMargin = 2;
// Half the width of a bus line plus its projecting cap, with a margin.
constexpr int kBusMargin = 7;
// Half the height of an arrowhead and of a link line with its cap, with a margin.
constexpr int kLinkMargin = 8;

}  // namespace

wxBEGIN_EVENT_TABLE(GraphicalView, wxScrolled<wxWindow>)
  EVT_PAINT(GraphicalView::OnPaint)
  EVT_SIZE(GraphicalView::OnSize)
  EVT_LEFT_UP(GraphicalView::OnLeftButtonUp)
  EVT_LEFT_DOWN(GraphicalView::OnLeftButtonDown)
  EVT_MOTION(GraphicalView::OnMouseMove)
  EVT_LEAVE_WINDOW(GraphicalView::OnMouseLeave)
  EVT_DPI_CHANGED(GraphicalView::OnDpiChanged)
  EVT_SYS_COLOUR_CHANGED(GraphicalView::OnSystemColorChanged)
wxEND_EVENT_TABLE()

GraphicalView::GraphicalView(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                             const wxSize& size, long style, const wxString& name)
    : m_nodeBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)),
      m_selectedNodeBrush(wxColour(78, 112, 234)),
      m_inBrush(wxColour(32, 32, 233)),
      m_outBrush(wxColour(233, 32, 32)),
      m_inoutBrush(wxColour(32, 233, 32)),
      m_inPen(wxColour(32, 32, 233), 5),
      m_outPen(wxColour(233, 32, 32), 5),
      m_inoutPen(wxColour(32, 233, 32), 5),
      m_overedNodeBrush(wxColour(158, 176, 240)),
      m_topicBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)) {
  // A projecting cap makes an in or out link line reach half its 5-pixel width past its end
  // points; kLinkMargin allows for this.
  m_inPen.SetCap(wxCAP_PROJECTING);
  m_outPen.SetCap(wxCAP_PROJECTING);
  // The buffered paint DC needs this before the window exists.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Create(parent, id, pos, size, style, name);
}

GraphicalView::~GraphicalView() {
  // The hover, press and selection pointers are cleared before anything is freed. Links are
  // deleted first, because they point into nodes and topics.
  m_overedNode = m_pressedNode = m_selection = nullptr;
  for (const auto& entry : m_linkList) delete entry.second;
  for (Node* node : m_nodeList) FreeRecursive(node);
  for (Topic* topic : m_topicList) delete topic;
  m_linkList.clear();
  m_nodeList.clear();
  m_topicList.clear();
  m_nodeIndex.clear();
  m_topicIndex.clear();
  m_linkIndex.clear();
  m_layoutStale = false;
}

// ---------------------------------------------------------------------------
// Handles and look-ups

GraphicalViewNode GraphicalView::MakeHandle(Node* node) {
  // A null node gives an empty handle; any other node gives a handle stamped with its current
  // serial.
  return node ? GraphicalViewNode(node, node->serial) : GraphicalViewNode();
}

GraphicalView::Node* GraphicalView::FindNode(const GraphicalViewNode& handle) const {
  auto* node = static_cast<Node*>(handle.m_node);
  // Checking the set first means a dangling pointer is never dereferenced. The serial then rejects
  // a handle whose address was reused by a later node.
  if (!node || m_nodeIndex.count(node) == 0 || node->serial != handle.m_serial) return nullptr;
  return node;
}

GraphicalView::Topic* GraphicalView::FindTopic(const GraphicalViewTopic& handle) const {
  auto* topic = static_cast<Topic*>(handle.m_topic);
  if (!topic || m_topicIndex.count(topic) == 0 || topic->serial != handle.m_serial) return nullptr;
  return topic;
}

GraphicalView::Link* GraphicalView::FindLink(const GraphicalViewLink& handle) const {
  auto* link = static_cast<Link*>(handle.m_link);
  if (!link || m_linkIndex.count(link) == 0 || link->serial != handle.m_serial) return nullptr;
  return link;
}

// Checks membership only, with no serial; it is meant for pointers already taken from the model.
bool GraphicalView::VerifyNodePtr(Node* node) const {
  return node && m_nodeIndex.count(node) != 0;
}

bool GraphicalView::VerifyTopic(Topic* topic) const {
  return topic && m_topicIndex.count(topic) != 0;
}

// ---------------------------------------------------------------------------
// Model operations

void GraphicalView::InvalidateLayout(bool remeasure) {
  // Only marks the layout; the work happens at the next EnsureLayout. With remeasure, every label
  // and the header height are measured again, as after a font or DPI change.
  m_layoutStale = true;
  if (remeasure) {
    m_remeasure = true;
    m_headerMeasured = false;
  }
}

GraphicalViewNode GraphicalView::AddNode(const wxString& label, int flags,
                                         const GraphicalViewNode& parent) {
  Node* parentNode = nullptr;
  if (parent.IsOk()) {
    parentNode = FindNode(parent);
    // If the parent's handle no longer finds its node, nothing is added and an empty handle is
    // returned.
    if (!parentNode) return GraphicalViewNode();
    // A child takes its parent's bits 0xF0 and keeps its own other bits. For example, flags 0x03
    // under a parent with 0x20 become 0x23.
    flags = (flags & ~0xF0) | (parentNode->flags & 0xF0);
  }
  Node* node = new Node;
  node->flags = flags;
  node->label = label;
  node->parent = parentNode;
  node->serial = NextSerial();
  (parentNode ? parentNode->children : m_nodeList).push_back(node);
  m_nodeIndex.insert(node);
  // The label is measured later, either in a batch by MeasureNewLabels or at the next layout; the
  // stored serial lets that pass skip nodes removed in the meantime.
  m_unmeasuredNodes.emplace_back(node, node->serial);
  InvalidateLayout(false);
  Refresh();
  return MakeHandle(node);
}

GraphicalViewTopic GraphicalView::AddTopic(const wxString& label) {
  Topic* topic = new Topic;
  topic->label = label;
  topic->serial = NextSerial();
  m_topicList.push_back(topic);
  m_topicIndex.insert(topic);
  // Like nodes, a topic's label is queued for measuring, together with its serial.
  m_unmeasuredTopics.emplace_back(topic, topic->serial);
  InvalidateLayout(false);
  Refresh();
  return GraphicalViewTopic(topic, topic->serial);
}

GraphicalViewLink GraphicalView::AddTopicIn(const GraphicalViewNode& node,
                                            const GraphicalViewTopic& topic) {
  // The kind is 1 for in, 2 for out and 3 for both; DrawArea reads bit 1 and bit 2 to choose the
  // arrowheads.
  Link* link = AddTopicLink(FindNode(node), FindTopic(topic), 1);
  return link ? GraphicalViewLink(link, link->serial) : GraphicalViewLink();
}

GraphicalViewLink GraphicalView::AddTopicOut(const GraphicalViewNode& node,
                                             const GraphicalViewTopic& topic) {
  Link* link = AddTopicLink(FindNode(node), FindTopic(topic), 2);
  return link ? GraphicalViewLink(link, link->serial) : GraphicalViewLink();
}

GraphicalViewLink GraphicalView::AddTopicInout(const GraphicalViewNode& node,
                                               const GraphicalViewTopic& topic) {
  Link* link = AddTopicLink(FindNode(node), FindTopic(topic), 3);
  return link ? GraphicalViewLink(link, link->serial) : GraphicalViewLink();
}

GraphicalView::Link* GraphicalView::AddTopicLink(Node* node, Topic* topic, int kind) {
  // A node holds at most one link. A node that already has a link, or a node or topic that is not
  // in the model, gives nullptr.
  if (!node || !topic || !VerifyTopic(topic) || !VerifyNodePtr(node) || node->link) return nullptr;
  Link* link = new Link;
  link->node = node;
  link->topic = topic;
  link->kind = kind;
  link->serial = NextSerial();
  node->link = link;
  // linkCount and links are always changed together; DeleteLinks undoes both.
  ++topic->linkCount;
  topic->links.push_back(link);
  // The map is keyed by the serial, which DeleteLinks uses to erase the entry.
  m_linkList.emplace(link->serial, link);
  m_linkIndex.insert(link);
  // Links do not change the layout.
  Refresh();
  return link;
}

// Takes a subtree out of the index and out of the interaction state, and
// collects its links.
void GraphicalView::ForgetSubtree(Node* node, std::vector<Link*>& links) {
  // Children are visited first. Every link in the subtree is collected so that it can be detached
  // from its topic before the nodes are freed.
  for (Node* child : node->children) ForgetSubtree(child, links);
  if (node->link) links.push_back(node->link);
  // A removed node stops being hovered, pressed or selected, and no selection event is sent for
  // this.
  if (m_overedNode == node) m_overedNode = nullptr;
  if (m_pressedNode == node) m_pressedNode = nullptr;
  if (m_selection == node) m_selection = nullptr;
  // Only the index entry goes here; the node itself is freed afterwards by FreeRecursive.
  m_nodeIndex.erase(node);
}

// Deletes links and erases them from m_linkList and their topic boxes;
// the other links keep their order.
void GraphicalView::DeleteLinks(const std::vector<Link*>& links) {
  for (Link* link : links) {
    m_linkList.erase(link->serial);
    // Clearing the node's link lets that node take a new link later.
    link->node->link = nullptr;
    --link->topic->linkCount;
    auto& ofTopic = link->topic->links;
    // AddTopicLink put every link into its topic's list, so find lands on a valid position here.
    ofTopic.erase(std::find(ofTopic.begin(), ofTopic.end(), link));
    m_linkIndex.erase(link);
    delete link;
  }
}

void GraphicalView::RemoveNode(const GraphicalViewNode& handle) {
  Node* node = FindNode(handle);
  if (!node) return;
  std::vector<Node*>& siblings = node->parent ? node->parent->children : m_nodeList;
  // The node is unhooked from its parent or from the top-level list first, so nothing reaches the
  // subtree once it is freed.
  siblings.erase(std::find(siblings.begin(), siblings.end(), node));
  std::vector<Link*> links;
  ForgetSubtree(node, links);
  // The order matters: links point at the subtree's nodes, so they are deleted before
  // FreeRecursive frees those nodes.
  DeleteLinks(links);
  FreeRecursive(node);
  InvalidateLayout(false);
  Refresh();
}

void GraphicalView::RemoveTopic(const GraphicalViewTopic& handle) {
  Topic* topic = FindTopic(handle);
  if (!topic) return;
  // This is a copy, because DeleteLinks erases from topic->links while it walks its argument.
  const std::vector<Link*> links = topic->links;
  DeleteLinks(links);
  m_topicList.erase(std::find(m_topicList.begin(), m_topicList.end(), topic));
  m_topicIndex.erase(topic);
  delete topic;
  InvalidateLayout(false);
  Refresh();
}

void GraphicalView::RemoveLink(const GraphicalViewLink& handle) {
  Link* link = FindLink(handle);
  if (!link) return;
  // The layout is not invalidated, just as adding a link did not change it.
  DeleteLinks({link});
  Refresh();
}

void GraphicalView::SetNodeLabel(const GraphicalViewNode& handle, const wxString& label) {
  Node* node = FindNode(handle);
  if (!node) return;
  // An equal label keeps its measured size. The layout is invalidated either way.
  if (node->label != label) {
    node->label = label;
    node->textMeasured = false;
    m_unmeasuredNodes.emplace_back(node, node->serial);
  }
  InvalidateLayout(false);
  Refresh();
}

void GraphicalView::SetNodeItemData(const GraphicalViewNode& handle, void* data) {
  if (Node* node = FindNode(handle)) node->itemData = data;
}

void* GraphicalView::GetNodeItemData(const GraphicalViewNode& handle) const {
  Node* node = FindNode(handle);
  return node ? node->itemData : nullptr;
}

void GraphicalView::SetNodeClientData(const GraphicalViewNode& handle, wxClientData* data) {
  Node* node = FindNode(handle);
  if (!node) return;
  // The view owns client data. The previous object is deleted unless the same pointer is set
  // again, and passing nullptr deletes it.
  if (node->clientData != data) delete node->clientData;
  node->clientData = data;
}

wxClientData* GraphicalView::GetNodeClientData(const GraphicalViewNode& handle) const {
  Node* node = FindNode(handle);
  return node ? node->clientData : nullptr;
}

int GraphicalView::GetNodeChildrenCount(const GraphicalViewNode& handle) const {
  Node* node = FindNode(handle);
  return node ? static_cast<int>(node->children.size()) : 0;
}

void GraphicalView::SetTopicItemData(const GraphicalViewTopic& handle, void* data) {
  if (Topic* topic = FindTopic(handle)) topic->itemData = data;
}

void* GraphicalView::GetTopicItemData(const GraphicalViewTopic& handle) const {
  Topic* topic = FindTopic(handle);
  return topic ? topic->itemData : nullptr;
}

int GraphicalView::GetTopicLinkCount(const GraphicalViewTopic& handle) const {
  Topic* topic = FindTopic(handle);
  return topic ? topic->linkCount : 0;
}

// A stale handle leaves the selection as it was. This call never sends a selection event.
void GraphicalView::SetSelection(const GraphicalViewNode& handle) {
  Node* node = FindNode(handle);
  if (!node) return;
  Node* before = m_selection;
  m_selection = node;
  // RefreshNodeArea ignores null, so a first selection repaints only the new node.
  RefreshNodeArea(before);
  RefreshNodeArea(node);
}

GraphicalViewNode GraphicalView::GetSelection() const { return MakeHandle(m_selection); }

GraphicalViewNode GraphicalView::GetOveredNode() const { return MakeHandle(m_overedNode); }

// The distance is the gap between the left column and the first topic box, and again between the
// last topic's slot and the right column.
void GraphicalView::SetDistanceNodeAndTopic(int distance) {
  if (distance == m_distanceNodeAndTopic) return;
  m_distanceNodeAndTopic = distance;
  InvalidateLayout(false);
  Refresh();
}

int GraphicalView::GetDistanceNodeAndTopic() const { return m_distanceNodeAndTopic; }

wxString GraphicalView::GetNodeLabel(const GraphicalViewNode& handle) const {
  Node* node = FindNode(handle);
  return node ? node->label : wxString();
}

int GraphicalView::GetNodeFlags(const GraphicalViewNode& handle) const {
  Node* node = FindNode(handle);
  return node ? node->flags : 0;
}

wxString GraphicalView::GetTopicLabel(const GraphicalViewTopic& handle) const {
  Topic* topic = FindTopic(handle);
  return topic ? topic->label : wxString();
}

int GraphicalView::GetNodeLinkKind(const GraphicalViewNode& handle) const {
  Node* node = FindNode(handle);
  return node && node->link ? node->link->kind : 0;
}

GraphicalViewTopic GraphicalView::GetNodeLinkTopic(const GraphicalViewNode& handle) const {
  Node* node = FindNode(handle);
  if (!node || !node->link) return GraphicalViewTopic();
  return GraphicalViewTopic(node->link->topic, node->link->topic->serial);
}

wxRect GraphicalView::GetNodeRect(const GraphicalViewNode& handle) const {
  Node* node = FindNode(handle);
  if (!node) return wxRect();
  // Geometry getters lay out first, so they never return positions from before a change.
  EnsureLayout();
  return node->rect;
}

wxPoint GraphicalView::GetNodeTextPos(const GraphicalViewNode& handle) const {
  Node* node = FindNode(handle);
  if (!node) return wxPoint();
  EnsureLayout();
  return node->textPos;
}

wxRect GraphicalView::GetTopicRect(const GraphicalViewTopic& handle) const {
  Topic* topic = FindTopic(handle);
  if (!topic) return wxRect();
  EnsureLayout();
  return topic->rect;
}

int GraphicalView::GetBusLength() const {
  EnsureLayout();
  return m_busLength;
}

bool GraphicalView::SetFont(const wxFont& font) {
  if (!wxScrolled<wxWindow>::SetFont(font)) return false;
  // A new font makes every measured size wrong, including the header height.
  InvalidateLayout(true);
  Refresh();
  return true;
}

// These wxScrolled overrides lay out first because CalculateTransform sets the scrollbars and
// virtual size; without it, a query could see the range from before the last change.
wxSize GraphicalView::DoGetVirtualSize() const {
  EnsureLayout();
  return wxScrolled<wxWindow>::DoGetVirtualSize();
}

int GraphicalView::GetScrollRange(int orient) const {
  EnsureLayout();
  return wxScrolled<wxWindow>::GetScrollRange(orient);
}

int GraphicalView::GetScrollPos(int orient) const {
  EnsureLayout();
  return wxScrolled<wxWindow>::GetScrollPos(orient);
}

int GraphicalView::GetScrollThumb(int orient) const {
  EnsureLayout();
  return wxScrolled<wxWindow>::GetScrollThumb(orient);
}

void GraphicalView::GetScrollPixelsPerUnit(int* pixelsPerUnitX, int* pixelsPerUnitY) const {
  EnsureLayout();
  wxScrolled<wxWindow>::GetScrollPixelsPerUnit(pixelsPerUnitX, pixelsPerUnitY);
}

void GraphicalView::CalcScrolledPosition(int x, int y, int* xx, int* yy) const {
  EnsureLayout();
  wxScrolled<wxWindow>::CalcScrolledPosition(x, y, xx, yy);
}

wxPoint GraphicalView::CalcScrolledPosition(const wxPoint& pt) const {
  EnsureLayout();
  return wxScrolled<wxWindow>::CalcScrolledPosition(pt);
}

void GraphicalView::CalcUnscrolledPosition(int x, int y, int* xx, int* yy) const {
  EnsureLayout();
  wxScrolled<wxWindow>::CalcUnscrolledPosition(x, y, xx, yy);
}

wxPoint GraphicalView::CalcUnscrolledPosition(const wxPoint& pt) const {
  EnsureLayout();
  return wxScrolled<wxWindow>::CalcUnscrolledPosition(pt);
}

wxSize GraphicalView::GetBestVirtualSize() const {
  EnsureLayout();
  return wxScrolled<wxWindow>::GetBestVirtualSize();
}

void GraphicalView::PrepareDC(wxDC& dc) {
  EnsureLayout();
  wxScrolled<wxWindow>::PrepareDC(dc);
}

void GraphicalView::DoGetViewStart(int* x, int* y) const {
  EnsureLayout();
  wxScrolled<wxWindow>::DoGetViewStart(x, y);
}

void GraphicalView::DoScroll(int x, int y) {
  EnsureLayout();
  wxScrolled<wxWindow>::DoScroll(x, y);
}

// ---------------------------------------------------------------------------
// Layout

void GraphicalView::MeasureNewLabels(size_t atLeast) {
  const size_t pending = m_unmeasuredNodes.size() + m_unmeasuredTopics.size();
  // atLeast lets a caller batch the work. For example, with atLeast 50 and 12 labels pending,
  // nothing is measured yet.
  if (pending == 0 || pending < atLeast) return;
  if (m_remeasure) {  // the next layout measures every label anyway
    m_unmeasuredNodes.clear();
    m_unmeasuredTopics.clear();
    return;
  }
  wxClientDC dc(this);
  for (const auto& [node, serial] : m_unmeasuredNodes) {
    // Skips removed records, records whose address was reused (the serial differs), and labels
    // measured already, such as duplicates queued by repeated SetNodeLabel calls.
    if (m_nodeIndex.count(node) == 0 || node->serial != serial || node->textMeasured) continue;
    node->textSize = dc.GetTextExtent(node->label);
    node->textMeasured = true;
  }
  for (const auto& [topic, serial] : m_unmeasuredTopics) {
    if (m_topicIndex.count(topic) == 0 || topic->serial != serial || topic->textMeasured) continue;
    // Topic labels may span several lines, so they are measured as multi-line text; node labels
    // are measured as one line.
    topic->textSize = dc.GetMultiLineTextExtent(topic->label);
    topic->textMeasured = true;
  }
  m_unmeasuredNodes.clear();
  m_unmeasuredTopics.clear();
}

void GraphicalView::EnsureLayout() const {
  // const_cast lets const getters run the layout, which is a cache derived from the model.
  if (m_layoutStale) const_cast<GraphicalView*>(this)->CalculateTransform();
}

void GraphicalView::UpdateNodeTextExtent(Node* node, wxDC& dc) {
  // A measured label keeps its size unless a remeasure was requested.
  if (!node->textMeasured || m_remeasure) {
    node->textSize = dc.GetTextExtent(node->label);
    node->textMeasured = true;
  }
  for (Node* child : node->children) UpdateNodeTextExtent(child, dc);
}

wxSize GraphicalView::CalcNodeBestSize(Node* node, wxDC& dc) {
  const int p = m_padding;
  // A leaf is its text plus p in each direction. Its width stays that even with children; the
  // column takes the widest top-level box.
  wxSize size(node->textSize.x + p, node->textSize.y + p);
  if (!node->children.empty()) {
    int height = node->textSize.y + p / 2;
    // Children are sized first, so their bestSize is ready for UpdateNodeTransform.
    for (Node* child : node->children) height += CalcNodeBestSize(child, dc).y;
    // A parent is its text height, plus p/2, plus its children, plus m_spacing between them, plus
    // p. For example, p 10, text 16, two children of 26 and spacing 4 give 16+5+52+4+10 = 87.
    height += static_cast<int>(node->children.size() - 1) * m_spacing + p;
    size.y = height;
  }
  node->bestSize = size;
  return size;
}

void GraphicalView::UpdateNodeTransform(Node* node, const wxRect& rect) {
  const int p = m_padding;
  node->rect = rect;
  if (node->children.empty()) {
    // A leaf's label is centred in its box both ways.
    node->textPos = wxPoint(rect.x + (rect.width - node->textSize.x) / 2,
                            rect.y + (rect.height - node->textSize.y) / 2);
  } else {
    node->textPos = wxPoint(rect.x + (rect.width - node->textSize.x) / 2, rect.y + p / 2);
    // A parent's label is centred horizontally p/2 below its top. The children stack below it,
    // indented p/2 and p narrower, each as tall as its best size.
    int y = rect.y + node->textSize.y + p;
    for (Node* child : node->children) {
      UpdateNodeTransform(child, wxRect(rect.x + p / 2, y, rect.width - p, child->bestSize.y));
      y += child->bestSize.y + m_spacing;
    }
  }
  // The label may reach beyond the box (a child wider than its parent).
  wxRect bounds = node->rect;
  bounds.Union(wxRect(node->textPos, node->textSize));
  bounds.Inflate(kBoxPenMargin);
  // paintBounds covers the whole subtree, so DrawNode can skip a subtree whose bounds miss the
  // area.
  for (Node* child : node->children) bounds.Union(child->paintBounds);
  node->paintBounds = bounds;
}

void GraphicalView::CalculateTransform() {
  // The flag is cleared first, so GetViewStart and SetScrollbars below, which reach the
  // EnsureLayout overrides, do not start another layout. The queues are dropped because every
  // label is measured here.
  m_layoutStale = false;
  m_unmeasuredNodes.clear();
  m_unmeasuredTopics.clear();
  {
    wxClientDC dc(this);
    for (Node* node : m_nodeList) UpdateNodeTextExtent(node, dc);
    for (Topic* topic : m_topicList) {
      if (!topic->textMeasured || m_remeasure) {
        topic->textSize = dc.GetMultiLineTextExtent(topic->label);
        topic->textMeasured = true;
      }
    }
    if (!m_headerMeasured) {
      // The header is one line of text plus 10 pixels. It is measured once per font or DPI.
      m_headerHeight = dc.GetTextExtent("0").y + 10;
      m_headerMeasured = true;
    }
    // m_remeasure is cleared only after every label has been measured, so UpdateNodeTextExtent
    // sees it for the whole tree.
    m_remeasure = false;

    for (Node* node : m_nodeList) CalcNodeBestSize(node, dc);
  }

  wxSize left(0, 0);
  wxSize right(0, 0);
  for (const Node* node : m_nodeList) {
    // wxRIGHT in a top-level node's flags puts it in the right column. Each column is as wide as
    // its widest node and as tall as its nodes, with m_spacing after each one.
    wxSize& column = (node->flags & wxRIGHT) ? right : left;
    column.x = std::max(column.x, node->bestSize.x);
    column.y += node->bestSize.y + m_spacing;
  }

  int topicRowWidth = 0;
  // Each topic takes its text width plus 30 in the row: a box 10 wider than its text and a gap of
  // 20.
  for (const Topic* topic : m_topicList) topicRowWidth += topic->textSize.x + 30;

  const int header = m_headerHeight;
  // Bus lines run down from the topic boxes as far as the taller column reaches.
  m_busLength = std::max(left.y, right.y);

  // For example, margin 10, left width 100, distance 40 and topic texts 60 and 90 wide give a row
  // of 90+120 = 210, so the right column starts at 10+100+80+210 = 400.
  const int rightX = m_marginX + left.x + 2 * m_distanceNodeAndTopic + topicRowWidth;
  int leftY = m_marginY + header;
  // The right column starts 15 pixels below the left one.
  int rightY = m_marginY + header + 15;
  for (Node* node : m_nodeList) {
    if (node->flags & wxRIGHT) {
      UpdateNodeTransform(node, wxRect(rightX, rightY, right.x, node->bestSize.y));
      rightY += node->bestSize.y + m_spacing;
    } else {
      UpdateNodeTransform(node, wxRect(m_marginX, leftY, left.x, node->bestSize.y));
      leftY += node->bestSize.y + m_spacing;
    }
  }

  int topicX = m_marginX + left.x + m_distanceNodeAndTopic;
  for (Topic* topic : m_topicList) {
    // Topic boxes sit on the top margin, 10 pixels larger than their text in each direction.
    topic->rect = wxRect(topicX, m_marginY, topic->textSize.x + 10, topic->textSize.y + 10);
    topicX += topic->textSize.x + 30;
  }

  const int width = rightX + right.x;
  const int height = header + m_busLength + m_spacing;
  const wxPoint start = GetViewStart();
  // Scroll units are 8 pixels, rounded up; a width of 401 gives 51 units. The current view start
  // is kept.
  SetScrollbars(8, 8, CeilDiv(width, 8), CeilDiv(height, 8), start.x, start.y, false);
}

// ---------------------------------------------------------------------------
// Drawing

void GraphicalView::OnDraw(wxDC& dc) {
  EnsureLayout();
  if (m_drawAll) {
    // m_drawAll is true outside OnPaint, so any other caller of OnDraw draws everything; this
    // rectangle intersects any box.
    DrawArea(dc, wxRect(INT_MIN / 2, INT_MIN / 2, INT_MAX, INT_MAX));
  } else {
    DrawArea(dc, m_drawArea);
  }
}

void GraphicalView::DrawArea(wxDC& dc, const wxRect& area) {
  EnsureLayout();
  // The area is stored because DrawNode has no area parameter and culls against m_drawArea.
  m_drawArea = area;
  // The caller's pen and brush are restored at the end, so the DC leaves as it came.
  const wxPen keptPen = dc.GetPen();
  const wxBrush keptBrush = dc.GetBrush();

  // Bus lines.
  wxPen busPen(wxBLACK_PEN->GetColour(), 10, wxPENSTYLE_SOLID);
  busPen.SetCap(wxCAP_PROJECTING);
  dc.SetPen(busPen);
  for (const Topic* topic : m_topicList) {
    const int cx = topic->rect.x + topic->rect.width / 2;
    const int top = topic->rect.y + topic->rect.height;
    // Each topic gets one vertical line from the bottom centre of its box, m_busLength long. The
    // bounds allow for the 10-wide pen and its projecting cap.
    const wxRect bounds(cx - kBusMargin, top - kBusMargin, 2 * kBusMargin + 1,
                        m_busLength + 2 * kBusMargin + 1);
    if (!bounds.Intersects(area)) continue;
    dc.DrawLine(cx, top, cx, top + m_busLength);
  }
  dc.SetPen(keptPen);

  // Nodes, children over their parents.
  for (const Node* node : m_nodeList) DrawNode(*node, dc);

  // Links with their arrowheads.
  for (const auto& entry : m_linkList) {
    const Link* link = entry.second;
    const Node& node = *link->node;
    const Topic& topic = *link->topic;
    const int y = node.rect.y + node.rect.height / 2;
    const int cx = topic.rect.x + topic.rect.width / 2;
    const bool rightColumn = (node.flags & wxRIGHT) != 0;
    // A link runs horizontally at the node's vertical middle, from the node's edge facing the
    // topics to 8 pixels short of the topic's bus line.
    const int x1 = rightColumn ? node.rect.x - 2 : node.rect.x + node.rect.width + 1;
    const int x2 = rightColumn ? cx + 8 : cx - 8;
    const int lo = std::min(x1, x2) - kLinkMargin;
    const int hi = std::max(x1, x2) + kLinkMargin;
    if (!wxRect(lo, y - kLinkMargin, hi - lo + 1, 2 * kLinkMargin + 1).Intersects(area)) continue;

    // Kind 1 uses the in colours and kind 2 the out colours; any other kind, such as 3, uses the
    // in-out colours.
    const wxPen* pen = &m_inoutPen;
    const wxBrush* brush = &m_inoutBrush;
    if (link->kind == 1) {
      pen = &m_inPen;
      brush = &m_inBrush;
    } else if (link->kind == 2) {
      pen = &m_outPen;
      brush = &m_outBrush;
    }
    dc.SetPen(*pen);
    dc.DrawLine(x1, y, x2, y);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(*brush);
    // Each arrowhead is a filled triangle 12 pixels high with its tip on the link line.
    auto arrowhead = [&dc, y](int tip, int base) {
      const wxPoint points[4] = {wxPoint(tip, y), wxPoint(base, y - 6), wxPoint(base, y + 6),
                                 wxPoint(tip, y)};
      dc.DrawPolygon(4, points, 0, 0, wxODDEVEN_RULE);
    };
    // Bit 1 draws a head pointing into the node and bit 2 one pointing at the bus, so kind 3 gets
    // both. For a left node with x1 = 111, the tip is at 107 and the base at 113.
    if (link->kind & 1) {
      const int tip = rightColumn ? x1 + 4 : x1 - 4;
      arrowhead(tip, rightColumn ? tip - 6 : tip + 6);
    }
    if (link->kind & 2) {
      const int tip = rightColumn ? x2 - 4 : x2 + 4;
      arrowhead(tip, rightColumn ? tip + 6 : tip - 6);
    }
  }

  // Topic boxes, over everything else.
  dc.SetPen(keptPen);
  // Topic boxes are drawn last with the caller's pen and the topic brush. DrawLabel centres labels
  // that may span several lines.
  dc.SetBrush(m_topicBrush);
  for (const Topic* topic : m_topicList) {
    wxRect bounds = topic->rect;
    if (!bounds.Inflate(kBoxPenMargin).Intersects(area)) continue;
    dc.DrawRectangle(topic->rect);
    dc.DrawLabel(topic->label, topic->rect, wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL);
  }
  dc.SetBrush(keptBrush);
}

void GraphicalView::DrawNode(const Node& node, wxDC& dc) {
  // A subtree whose paint bounds miss the area is skipped whole.
  if (!node.paintBounds.Intersects(m_drawArea)) return;
  wxRect own = node.rect;
  own.Union(wxRect(node.textPos, node.textSize));
  // The node's own box may miss the area while a child's box hits it, so the children are visited
  // regardless.
  if (own.Inflate(kBoxPenMargin).Intersects(m_drawArea)) {
    const wxBrush* brush = &m_nodeBrush;
    // The selection colour wins over the hover colour.
    if (&node == m_selection) {
      brush = &m_selectedNodeBrush;
    } else if (&node == m_overedNode) {
      brush = &m_overedNodeBrush;
    }
    const wxBrush before = dc.GetBrush();
    dc.SetBrush(*brush);
    dc.DrawRectangle(node.rect);
    dc.SetBrush(before);
    dc.DrawText(node.label, node.textPos);
  }
  for (const Node* child : node.children) DrawNode(*child, dc);
}

// Invalidates what drawing a node can touch; its children and anything over
// it are drawn again with it.
void GraphicalView::RefreshNodeArea(const Node* node) {
  if (!node) return;
  // While the layout is stale, the stored rectangles may be outdated, so the whole window is
  // repainted instead.
  if (m_layoutStale) {
    Refresh(false);
    return;
  }
  wxRect own = node->rect;
  own.Union(wxRect(node->textPos, node->textSize));
  own.Inflate(kBoxPenMargin);
  // Model coordinates are turned into window coordinates, which is what Refresh takes.
  own.SetPosition(CalcScrolledPosition(own.GetPosition()));
  Refresh(false, &own);
}

// ---------------------------------------------------------------------------
// Hit testing

GraphicalView::Node* GraphicalView::HitNodeTest(Node* node, const wxPoint& point, float scale) {
  // scale multiplies the model rectangle before the test; FindOveredNode is called with 1.0 in
  // this code. The deepest containing node wins, trying children in order.
  const wxRect scaled(static_cast<int>(node->rect.x * scale), static_cast<int>(node->rect.y * scale),
                      static_cast<int>(node->rect.width * scale),
                      static_cast<int>(node->rect.height * scale));
  if (!scaled.Contains(point)) return nullptr;
  for (Node* child : node->children) {
    if (Node* hit = HitNodeTest(child, point, scale)) return hit;
  }
  return node;
}

GraphicalView::Node* GraphicalView::FindOveredNode(const wxPoint& point, float scale) {
  EnsureLayout();
  // Top-level nodes are tried in list order, and the first hit is returned.
  for (Node* node : m_nodeList) {
    if (Node* hit = HitNodeTest(node, point, scale)) return hit;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Events

void GraphicalView::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  EnsureLayout();
  PrepareDC(dc);
  dc.SetBackground(wxBrush(GetBackgroundColour()));
  dc.Clear();
  // The update box is in window coordinates and is moved into model coordinates, which the layout
  // rectangles use.
  const wxRect box = GetUpdateRegion().GetBox();
  m_drawArea = wxRect(CalcUnscrolledPosition(box.GetPosition()), box.GetSize());
  // m_drawAll is false only for this OnDraw call, so that it culls to the update box.
  m_drawAll = false;
  OnDraw(dc);
  m_drawAll = true;
}

void GraphicalView::OnSize(wxSizeEvent&) {
  // The layout does not depend on the window's size.
}

void GraphicalView::OnMouseMove(wxMouseEvent& event) {
  Node* before = m_overedNode;
  m_overedNode = nullptr;
  // The pointer is tested in model coordinates. Only the old and the new hovered node are
  // repainted, and only when they differ.
  m_overedNode = FindOveredNode(CalcUnscrolledPosition(event.GetPosition()), 1.0f);
  if (m_overedNode != before) {
    RefreshNodeArea(before);
    RefreshNodeArea(m_overedNode);
  }
}

void GraphicalView::OnLeftButtonDown(wxMouseEvent&) {
  Node* pressedBefore = m_pressedNode;
  Node* selectionBefore = m_selection;
  // A press clears the selection at once and takes the hovered node, possibly none, as the pressed
  // node.
  m_pressedNode = m_overedNode;
  m_selection = nullptr;
  if (m_pressedNode != pressedBefore || selectionBefore) {
    RefreshNodeArea(pressedBefore);
    RefreshNodeArea(m_pressedNode);
    RefreshNodeArea(selectionBefore);
  }
  // The event carries the old selection and an empty new one.
  if (selectionBefore) SendSelectionEvent(selectionBefore, nullptr);
}

void GraphicalView::OnLeftButtonUp(wxMouseEvent&) {
  Node* pressed = m_pressedNode;
  if (!pressed) return;
  m_pressedNode = nullptr;
  RefreshNodeArea(pressed);
  // A release selects only if it is over the node that was pressed; moving off the node first
  // cancels the click.
  if (pressed != m_overedNode) return;
  Node* selectionBefore = m_selection;
  m_selection = pressed;
  // A press has already cleared the selection, so a click usually sends a second event, from no
  // selection to the clicked node.
  if (pressed != selectionBefore) {
    RefreshNodeArea(selectionBefore);
    SendSelectionEvent(selectionBefore, pressed);
  }
}

void GraphicalView::OnMouseLeave(wxMouseEvent&) {
  Node* pressed = m_pressedNode;
  m_pressedNode = nullptr;
  // Leaving the window drops the press, so a later release selects nothing; the hovered node is
  // kept.
  RefreshNodeArea(pressed);
}

void GraphicalView::OnDpiChanged(wxDPIChangedEvent&) {
  // Text sizes depend on the DPI, so every label and the header are measured again.
  InvalidateLayout(true);
  Refresh(false);
}

void GraphicalView::OnSystemColorChanged(wxSysColourChangedEvent&) {
  // Only the brushes taken from system colours are rebuilt; the fixed colours stay as they are.
  m_nodeBrush = wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  m_topicBrush = wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
  Refresh(false);
}

void GraphicalView::SendSelectionEvent(Node* oldSelection, Node* selection) {
  // Both handles carry current serials. ProcessEvent runs the handlers before this call returns.
  GraphicalViewEvent event(wxEVT_GRAPHICAL_VIEW_SELECTION_CHANGED, GetId(), MakeHandle(oldSelection),
                           MakeHandle(selection));
  event.SetEventObject(this);
  ProcessEvent(event);
}

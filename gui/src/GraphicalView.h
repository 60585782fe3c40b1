// The entity graph canvas: nested node boxes in a left and a right column,
// a row of topic boxes with bus lines between them, and links that join a
// node to a topic box. The view owns every record; callers hold handles.
#pragma once

#include <wx/brush.h>
#include <wx/clntdata.h>
#include <wx/gdicmn.h>
#include <wx/pen.h>
#include <wx/scrolwin.h>
#include <wx/string.h>

#include <cstdint>
#include <map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "GraphicalViewEvent.h"
#include "GraphicalViewLink.h"
#include "GraphicalViewNode.h"
#include "GraphicalViewTopic.h"

class wxDC;
class wxDPIChangedEvent;
class wxSysColourChangedEvent;

class GraphicalView : public wxScrolled<wxWindow> {
public:
  struct Link;

  // One box of the forest.
  struct Node {
    int flags = 0;          // side bits 0xF0: wxRIGHT puts a top-level node in the right column
    wxString label;         // one line
    wxPoint textPos;        // layout result
    wxSize textSize;        // extent of the label, measured once per label
    wxSize bestSize;        // layout result
    wxRect rect;            // layout result, view coordinates before scrolling
    std::vector<Node*> children;      // owned, in insertion order
    void* itemData = nullptr;         // the caller's, never owned
    wxClientData* clientData = nullptr;  // owned

    // Bookkeeping of the view.
    Node* parent = nullptr;     // null for a top-level node
    Link* link = nullptr;       // the node's link, if it has one
    std::uint64_t serial = 0;   // identity for handles
    bool textMeasured = false;  // textSize holds the extent of label
    wxRect paintBounds;         // what drawing the node and its subtree can touch
  };

  // One topic box.
  struct Topic {
    wxString label;        // may hold several lines separated by "\n"
    wxSize textSize;       // extent of all lines, measured once per label
    wxRect rect;           // layout result
    void* itemData = nullptr;  // the caller's, never owned

    std::uint64_t serial = 0;
    bool textMeasured = false;
    int linkCount = 0;
    std::vector<Link*> links;  // the links that end at this box
  };

  // One link from a node to a topic box.
  struct Link {
    Node* node = nullptr;
    Topic* topic = nullptr;
    int kind = 0;  // 1 in (arrow into the node), 2 out (arrow into the topic box), 3 both

    std::uint64_t serial = 0;
  };

  GraphicalView(wxWindow* parent, wxWindowID id = wxID_ANY,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxHSCROLL | wxVSCROLL, const wxString& name = "panel");
  ~GraphicalView() override;

  GraphicalView(const GraphicalView&) = delete;
  GraphicalView& operator=(const GraphicalView&) = delete;

  // Building and changing the graph. A handle that is not found (empty,
  // removed, or of another view) makes an operation do nothing.
  GraphicalViewNode AddNode(const wxString& label, int flags,
                            const GraphicalViewNode& parent = GraphicalViewNode());
  GraphicalViewTopic AddTopic(const wxString& label);
  GraphicalViewLink AddTopicIn(const GraphicalViewNode& node, const GraphicalViewTopic& topic);
  GraphicalViewLink AddTopicOut(const GraphicalViewNode& node, const GraphicalViewTopic& topic);
  GraphicalViewLink AddTopicInout(const GraphicalViewNode& node, const GraphicalViewTopic& topic);
  void RemoveNode(const GraphicalViewNode& node);
  void RemoveTopic(const GraphicalViewTopic& topic);
  void RemoveLink(const GraphicalViewLink& link);
  void SetNodeLabel(const GraphicalViewNode& node, const wxString& label);
  // Measures the labels added or changed since the last layout or call,
  // when there are at least `atLeast` of them, so that the next layout has
  // only positions to compute.
  void MeasureNewLabels(size_t atLeast = 1);

  void SetNodeItemData(const GraphicalViewNode& node, void* data);
  void* GetNodeItemData(const GraphicalViewNode& node) const;
  void SetNodeClientData(const GraphicalViewNode& node, wxClientData* data);
  wxClientData* GetNodeClientData(const GraphicalViewNode& node) const;
  int GetNodeChildrenCount(const GraphicalViewNode& node) const;
  void SetTopicItemData(const GraphicalViewTopic& topic, void* data);
  void* GetTopicItemData(const GraphicalViewTopic& topic) const;
  int GetTopicLinkCount(const GraphicalViewTopic& topic) const;

  // Selection and hover. SetSelection sends no selection event.
  void SetSelection(const GraphicalViewNode& node);
  GraphicalViewNode GetSelection() const;
  GraphicalViewNode GetOveredNode() const;

  void SetDistanceNodeAndTopic(int distance);
  int GetDistanceNodeAndTopic() const;

  // Read-only views of the model and of its layout; the geometry getters lay
  // the view out first when a change is pending. Unknown handles give an
  // empty text, empty rectangle or 0.
  wxString GetNodeLabel(const GraphicalViewNode& node) const;
  int GetNodeFlags(const GraphicalViewNode& node) const;
  wxString GetTopicLabel(const GraphicalViewTopic& topic) const;
  // The kind of the node's link (1 in, 2 out, 3 both) and its topic box;
  // 0 and an empty handle when the node has no link.
  int GetNodeLinkKind(const GraphicalViewNode& node) const;
  GraphicalViewTopic GetNodeLinkTopic(const GraphicalViewNode& node) const;
  wxRect GetNodeRect(const GraphicalViewNode& node) const;
  wxPoint GetNodeTextPos(const GraphicalViewNode& node) const;
  wxRect GetTopicRect(const GraphicalViewTopic& topic) const;
  int GetBusLength() const;

  bool SetFont(const wxFont& font) override;

  // Scrolling and geometry. A pending layout is done first, so that what
  // the callers see never depends on whether the view has painted since the
  // last change: Scroll(0, 40) right after adding nodes scrolls by the new
  // extent, and positions are converted with the new scroll unit.
  int GetScrollRange(int orient) const override;
  int GetScrollPos(int orient) const override;
  int GetScrollThumb(int orient) const override;
  void GetScrollPixelsPerUnit(int* pixelsPerUnitX, int* pixelsPerUnitY) const;
  void CalcScrolledPosition(int x, int y, int* xx, int* yy) const;
  wxPoint CalcScrolledPosition(const wxPoint& pt) const;
  void CalcUnscrolledPosition(int x, int y, int* xx, int* yy) const;
  wxPoint CalcUnscrolledPosition(const wxPoint& pt) const;
  wxSize GetBestVirtualSize() const override;
  void PrepareDC(wxDC& dc) override;

protected:
  // Layout. Changes only mark the layout stale; EnsureLayout() runs
  // CalculateTransform() once before the next paint or geometry query.
  void CalculateTransform();
  void EnsureLayout() const;
  void UpdateNodeTextExtent(Node* node, wxDC& dc);
  wxSize CalcNodeBestSize(Node* node, wxDC& dc);
  void UpdateNodeTransform(Node* node, const wxRect& rect);

  // Drawing. OnDraw draws the whole graph, or during a paint only what
  // meets the area that needs painting.
  void OnDraw(wxDC& dc) override;
  void DrawArea(wxDC& dc, const wxRect& area);
  void DrawNode(const Node& node, wxDC& dc);

  // Hit testing, in view coordinates before scrolling.
  Node* HitNodeTest(Node* node, const wxPoint& point, float scale);
  Node* FindOveredNode(const wxPoint& point, float scale);

  // The scrolled extent, the scroll position and scrolling are results of
  // the layout or depend on it.
  wxSize DoGetVirtualSize() const override;
  void DoGetViewStart(int* x, int* y) const override;
  void DoScroll(int x, int y) override;

  // Event handlers.
  void OnPaint(wxPaintEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnLeftButtonUp(wxMouseEvent& event);
  void OnLeftButtonDown(wxMouseEvent& event);
  void OnMouseMove(wxMouseEvent& event);
  void OnMouseLeave(wxMouseEvent& event);
  void OnDpiChanged(wxDPIChangedEvent& event);
  void OnSystemColorChanged(wxSysColourChangedEvent& event);

  // Model helpers.
  Link* AddTopicLink(Node* node, Topic* topic, int kind);
  bool VerifyNodePtr(Node* node) const;
  bool VerifyTopic(Topic* topic) const;
  Node* FindNode(const GraphicalViewNode& handle) const;
  Topic* FindTopic(const GraphicalViewTopic& handle) const;
  Link* FindLink(const GraphicalViewLink& handle) const;
  static GraphicalViewNode MakeHandle(Node* node);
  void ForgetSubtree(Node* node, std::vector<Link*>& links);
  void DeleteLinks(const std::vector<Link*>& links);
  void InvalidateLayout(bool remeasure);
  void RefreshNodeArea(const Node* node);
  void SendSelectionEvent(Node* oldSelection, Node* selection);

  std::vector<Node*> m_nodeList;
  std::vector<Topic*> m_topicList;
  // Links by serial, that is in the order they were added (the drawing
  // order); a link goes in logarithmic time, however many there are.
  std::map<std::uint64_t, Link*> m_linkList;
  Node* m_overedNode = nullptr;
  Node* m_pressedNode = nullptr;
  Node* m_selection = nullptr;
  int m_distanceNodeAndTopic = 40;
  int m_busLength = 0;
  int m_padding = 20;
  int m_spacing = 5;
  int m_marginX = 15;
  int m_marginY = 15;
  wxBrush m_nodeBrush;
  wxBrush m_selectedNodeBrush;
  wxBrush m_inBrush;
  wxBrush m_outBrush;
  wxBrush m_inoutBrush;
  wxPen m_inPen;
  wxPen m_outPen;
  wxPen m_inoutPen;
  wxBrush m_overedNodeBrush;
  wxBrush m_topicBrush;

  // Records of this view, for handle look-ups.
  std::unordered_set<const Node*> m_nodeIndex;
  std::unordered_set<const Topic*> m_topicIndex;
  std::unordered_set<const Link*> m_linkIndex;

  // Labels added or changed and not measured yet (records may have gone
  // since: looked up by serial).
  std::vector<std::pair<Node*, std::uint64_t>> m_unmeasuredNodes;
  std::vector<std::pair<Topic*, std::uint64_t>> m_unmeasuredTopics;

  bool m_layoutStale = false;    // a change waits for CalculateTransform()
  bool m_remeasure = false;      // every label is measured again at the next layout
  bool m_headerMeasured = false;
  int m_headerHeight = 0;        // height of the text "0" plus 10
  bool m_drawAll = true;         // OnDraw draws everything (false during a paint)
  wxRect m_drawArea;             // what a paint must cover, in view coordinates

  wxDECLARE_EVENT_TABLE();
};

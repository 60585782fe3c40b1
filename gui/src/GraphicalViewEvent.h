// The event a GraphicalView sends when its selected node changes.
#pragma once

#include <wx/event.h>

#include "GraphicalViewNode.h"

class GraphicalViewEvent : public wxNotifyEvent {
public:
  explicit GraphicalViewEvent(wxEventType type = wxEVT_NULL, int id = 0,
                              const GraphicalViewNode& oldSelection = GraphicalViewNode(),
                              const GraphicalViewNode& selection = GraphicalViewNode());
  ~GraphicalViewEvent() override;

  // A full copy, so that the event keeps its nodes if it is ever queued.
  wxEvent* Clone() const override;

  // The node selected before the change; empty when there was none.
  GraphicalViewNode GetOldSelection() const { return m_oldSelection; }
  // The node selected now; empty when there is none.
  GraphicalViewNode GetSelection() const { return m_selection; }

private:
  GraphicalViewNode m_oldSelection;
  GraphicalViewNode m_selection;
};

wxDECLARE_EVENT(wxEVT_GRAPHICAL_VIEW_SELECTION_CHANGED, GraphicalViewEvent);

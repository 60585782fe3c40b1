/*
 * Defines the selection-changed event type and an event that carries two node handles: the
 * selection before the change and the one after.
 */
#include "GraphicalViewEvent.h"

wxDEFINE_EVENT(wxEVT_GRAPHICAL_VIEW_SELECTION_CHANGED, GraphicalViewEvent);

GraphicalViewEvent::GraphicalViewEvent(wxEventType type, int id,
                                       const GraphicalViewNode& oldSelection,
                                       const GraphicalViewNode& selection)
    : wxNotifyEvent(type, id), m_oldSelection(oldSelection), m_selection(selection) {}

GraphicalViewEvent::~GraphicalViewEvent() = default;

wxEvent* GraphicalViewEvent::Clone() const { return new GraphicalViewEvent(*this); }

// The main window's trees: a wxTreeCtrl that can lay out (and measure) its
// new items when asked, so that a drain pays for the items it inserts
// within its own time slice instead of in the next idle pass.
#pragma once

#include <wx/treectrl.h>

class MonitorTreeCtrl : public wxTreeCtrl {
public:
  MonitorTreeCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
      : wxTreeCtrl(parent, id, pos, size, style) {}

  // Positions and label sizes of changed items, now rather than at idle
  // time; nothing when nothing changed or the tree is frozen.
  void LayOutNow();
};

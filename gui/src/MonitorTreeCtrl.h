// The main window's trees: a wxTreeCtrl that can lay out (and measure) the
// items inserted since it last did, when asked, so that a drain pays for
// the items it inserts within its own time slice instead of in the next
// idle pass.
#pragma once

#include <wx/treectrl.h>

class MonitorTreeCtrl : public wxTreeCtrl {
public:
  MonitorTreeCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
      : wxTreeCtrl(parent, id, pos, size, style) {}

  // Positions and label sizes, now rather than at idle time, when items
  // were inserted since the last layout (removals and relabels alone are
  // left to idle time); nothing while the tree is frozen.
  void LayOutNow();

protected:
  wxTreeItemId DoInsertItem(const wxTreeItemId& parent, size_t previous, const wxString& text, int image,
                            int selectedImage, wxTreeItemData* data) override;
  wxTreeItemId DoInsertAfter(const wxTreeItemId& parent, const wxTreeItemId& idPrevious, const wxString& text,
                             int image = -1, int selImage = -1, wxTreeItemData* data = nullptr) override;

private:
  bool m_inserted = false;
};

/*
 * Sets a flag on each insertion through the two insert hooks, so LayOutNow runs the tree's pending
 * layout at once only when new items are waiting.
 */
#include "MonitorTreeCtrl.h"

void MonitorTreeCtrl::LayOutNow() {
  // Both flags must hold: m_dirty alone, as after a removal or relabel, is left to idle time.
  if (!m_inserted || !m_dirty || IsFrozen()) return;
  // Cleared before processing, so only a later insertion sets it again.
  m_inserted = false;
  DoDirtyProcessing();
}

wxTreeItemId MonitorTreeCtrl::DoInsertItem(const wxTreeItemId& parent, size_t previous, const wxString& text,
                                           int image, int selectedImage, wxTreeItemData* data) {
  m_inserted = true;
  return wxTreeCtrl::DoInsertItem(parent, previous, text, image, selectedImage, data);
}

wxTreeItemId MonitorTreeCtrl::DoInsertAfter(const wxTreeItemId& parent, const wxTreeItemId& idPrevious,
                                            const wxString& text, int image, int selImage, wxTreeItemData* data) {
  m_inserted = true;
  return wxTreeCtrl::DoInsertAfter(parent, idPrevious, text, image, selImage, data);
}

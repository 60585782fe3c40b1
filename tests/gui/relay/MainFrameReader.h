// Reads what the started application's main frame shows, through the
// toolkit's own API: its trees, and the rows of its QoS and status grids.
#pragma once

#include "AppTestHarness.h"
#include "MonitorFrame.h"
#include "VaduzEdiMonitorApp.h"

#include <gtest/gtest.h>

#include <wx/propgrid/manager.h>
#include <wx/propgrid/propgrid.h>
#include <wx/treectrl.h>

#include <functional>
#include <string>
#include <vector>

namespace relaytest {

template <class T>
void CollectWindows(wxWindow* root, std::vector<T*>& out) {
  if (root == nullptr) return;
  if (auto* w = dynamic_cast<T*>(root)) out.push_back(w);
  for (wxWindow* child : root->GetChildren()) CollectWindows(child, out);
}

template <class T>
std::vector<T*> Windows() {
  std::vector<T*> out;
  CollectWindows(static_cast<wxWindow*>(guitest::Frame()), out);
  return out;
}

// The QoS grid has three pages (participant, writer, reader), the status
// grid one.
inline wxPropertyGridManager* Grid(size_t pageCount) {
  for (auto* manager : Windows<wxPropertyGridManager>()) {
    if (manager->GetPageCount() == pageCount) return manager;
  }
  return nullptr;
}

enum QosPage { kParticipantPage = 0, kWriterPage = 1, kReaderPage = 2 };

inline wxPropertyGridPage* QosPageOf(QosPage page) { return Grid(3)->GetPage(page); }

inline wxString QosRow(QosPage page, const char* name) {
  wxPGProperty* p = QosPageOf(page)->GetPropertyByName(name);
  return p ? p->GetValueAsString() : wxString("<no row>");
}

inline bool QosRowShown(QosPage page, const char* name) {
  wxPGProperty* p = QosPageOf(page)->GetPropertyByName(name);
  return p != nullptr && p->IsVisible();
}

inline int CurrentQosPage() { return Grid(3)->GetSelectedPage(); }

// A status category by label, and a row of it by label (the rows have no
// names).
inline wxPGProperty* StatusCategory(const char* category) {
  wxPropertyGridPage* page = Grid(1)->GetPage(0);
  wxPGProperty* root = page->GetRoot();
  for (unsigned int i = 0; i < root->GetChildCount(); ++i) {
    if (root->Item(i)->GetLabel() == category) return root->Item(i);
  }
  return nullptr;
}

inline wxPGProperty* StatusRowProperty(const char* category, const char* row) {
  wxPGProperty* c = StatusCategory(category);
  if (c == nullptr) return nullptr;
  for (unsigned int i = 0; i < c->GetChildCount(); ++i) {
    if (c->Item(i)->GetLabel() == row) return c->Item(i);
  }
  return nullptr;
}

inline wxString StatusRow(const char* category, const char* row) {
  wxPGProperty* p = StatusRowProperty(category, row);
  return p ? p->GetValueAsString() : wxString("<no row>");
}

// Shown: the row and every parent up to the root are not hidden.
inline bool Shown(wxPGProperty* p) {
  for (; p != nullptr && !p->IsRoot(); p = p->GetParent()) {
    if (p->HasFlag(wxPG_PROP_HIDDEN)) return false;
  }
  return p != nullptr;
}

// Labels of every item of every tree of the frame.
inline std::vector<std::string> TreeLabels() {
  std::vector<std::string> labels;
  std::function<void(wxTreeCtrl*, wxTreeItemId)> walk = [&](wxTreeCtrl* tree, wxTreeItemId item) {
    labels.push_back(tree->GetItemText(item).utf8_string());
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree->GetFirstChild(item, cookie); child.IsOk();
         child = tree->GetNextChild(item, cookie)) {
      walk(tree, child);
    }
  };
  for (auto* tree : Windows<wxTreeCtrl>()) {
    if (tree->GetRootItem().IsOk()) walk(tree, tree->GetRootItem());
  }
  return labels;
}

inline bool TreesShow(const std::string& text) {
  for (const auto& label : TreeLabels()) {
    if (label.find(text) != std::string::npos) return true;
  }
  return false;
}

}  // namespace relaytest

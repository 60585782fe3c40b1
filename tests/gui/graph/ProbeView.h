// A GraphicalView that lets the tests reach its layout and drawing steps
// and counts the refreshes it asks for.
#pragma once

#include "GraphicalView.h"

class ProbeView : public GraphicalView {
public:
  using GraphicalView::GraphicalView;
  using GraphicalView::CalculateTransform;
  using GraphicalView::DrawArea;
  using GraphicalView::OnDraw;

  bool IsLayoutStale() const { return m_layoutStale; }

  void Refresh(bool eraseBackground = true, const wxRect* rect = nullptr) override {
    ++refreshes;
    GraphicalView::Refresh(eraseBackground, rect);
  }

  int refreshes = 0;
};

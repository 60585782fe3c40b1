// A shown frame holding one ProbeView, with helpers that compute expected
// geometry from the view's own client DC and send mouse events to it.
#pragma once

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <vector>

#include "ProbeView.h"

class GraphViewFixture : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // Replaces the view by a new one of the given client size.
  void MakeView(const wxSize& size);

  wxSize Extent(const wxString& text) const;
  wxSize MultiLineExtent(const wxString& text) const;
  int Header() const;  // height of "0" plus 10

  // Sends a mouse event at a point in window (scrolled) coordinates.
  void Mouse(wxEventType type, const wxPoint& windowPoint);
  // The window coordinates of the centre of a node's box.
  wxPoint CentreOf(const GraphicalViewNode& node) const;

  wxFrame* m_frame = nullptr;
  ProbeView* m_view = nullptr;
};

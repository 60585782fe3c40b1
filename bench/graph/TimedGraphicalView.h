// A GraphicalView that times its paints and its mouse motion handling.
#pragma once

#include "GraphicalView.h"

class TimedGraphicalView : public GraphicalView {
public:
  explicit TimedGraphicalView(wxWindow* parent);

  // Sends a motion event at a point in window coordinates, as the toolkit
  // would, and returns the seconds its handling took.
  double Move(const wxPoint& windowPoint);

  int paints = 0;
  double lastPaintSeconds = 0;

private:
  void OnTimedPaint(wxPaintEvent& event);
};

#include "TimedGraphicalView.h"

#include <chrono>

namespace {

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

TimedGraphicalView::TimedGraphicalView(wxWindow* parent) : GraphicalView(parent) {
  // Bound handlers run before the event table: this one paints through the
  // view's own handler and times it.
  Bind(wxEVT_PAINT, &TimedGraphicalView::OnTimedPaint, this);
}

void TimedGraphicalView::OnTimedPaint(wxPaintEvent& event) {
  const auto start = std::chrono::steady_clock::now();
  OnPaint(event);
  lastPaintSeconds = SecondsSince(start);
  ++paints;
}

double TimedGraphicalView::Move(const wxPoint& windowPoint) {
  wxMouseEvent event(wxEVT_MOTION);
  event.SetPosition(windowPoint);
  event.SetEventObject(this);
  const auto start = std::chrono::steady_clock::now();
  ProcessWindowEvent(event);
  return SecondsSince(start);
}

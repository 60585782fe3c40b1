/*
 * Gives each graph test a shown 900×700 frame holding one ProbeView, and helpers that work on that
 * view: text sizes measured with its own device context, mouse events sent straight to its
 * handler, and the centre of a node in the view's window coordinates, ready to pass to Mouse.
 * SetUp must run before any helper. MakeView swaps the view for a new one of another size.
 */
#include "GraphViewFixture.h"

#include <wx/dcclient.h>

#include "GuiTestSupport.h"

void GraphViewFixture::SetUp() {
  m_frame = new wxFrame(nullptr, wxID_ANY, "graph", wxPoint(0, 0), wxSize(900, 700));
  m_frame->Show();
  MakeView(wxSize(800, 600));
}

void GraphViewFixture::TearDown() {
  m_frame->Destroy();
  guitest::Pump();
}

void GraphViewFixture::MakeView(const wxSize& size) {
  // The old view is destroyed before the new one is made, so only one ProbeView lives in the
  // frame.
  if (m_view) m_view->Destroy();
  m_view = new ProbeView(m_frame, wxID_ANY, wxPoint(0, 0), size, wxHSCROLL | wxVSCROLL, "panel");
  guitest::Pump();
}

wxSize GraphViewFixture::Extent(const wxString& text) const {
  wxClientDC dc(m_view);
  return dc.GetTextExtent(text);
}

wxSize GraphViewFixture::MultiLineExtent(const wxString& text) const {
  wxClientDC dc(m_view);
  return dc.GetMultiLineTextExtent(text);
}

// Header height: the text height of "0" plus 10 pixels.
int GraphViewFixture::Header() const { return Extent("0").y + 10; }

void GraphViewFixture::Mouse(wxEventType type, const wxPoint& windowPoint) {
  wxMouseEvent event(type);
  event.SetPosition(windowPoint);
  event.SetEventObject(m_view);
  event.SetId(m_view->GetId());
  m_view->ProcessWindowEvent(event);
}

wxPoint GraphViewFixture::CentreOf(const GraphicalViewNode& node) const {
  const wxRect rect = m_view->GetNodeRect(node);
  // The node rectangle is in logical, unscrolled coordinates; CalcScrolledPosition turns its
  // centre into window coordinates, the kind that Mouse sends.
  return m_view->CalcScrolledPosition(
      wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2));
}

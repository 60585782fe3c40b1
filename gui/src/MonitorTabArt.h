// The look of the page notebook's tabs: the toolkit's simple tabs, with a
// close box drawn from vector art, so that it stays sharp on screens at
// twice the scale.
#pragma once

#include <wx/aui/tabart.h>

class MonitorTabArt : public wxAuiSimpleTabArt {
public:
  MonitorTabArt();
  wxAuiTabArt* Clone() override;
};

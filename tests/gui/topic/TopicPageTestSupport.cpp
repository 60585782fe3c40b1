/*
 * Helpers for the topic page tests. PageProbe exposes the panel's controls and drives them without
 * real input. PageFrame owns a shown frame holding one page and removes the page before the frame.
 * DialogScript is a modal-dialog hook: while it is registered, wxWidgets passes it each modal
 * dialog before that dialog would run, and it records the dialog and returns the result in its
 * place.
 */
#include "TopicPageTestSupport.h"

#include "GraphicalView.h"

#include <wx/choice.h>
#include <wx/msgdlg.h>

namespace topictest {

const char* const kNoTypeInformation = "Can not subscribe because there is no type information";
const char* const kStartFailed = "Subscription failed due to a data reader creation error";

// The event carries the button's id and the button as its object, and it is processed
// synchronously through the button's handler chain, so the page's click handler has finished
// before Click returns.
void PageProbe::Click(wxButton* button) {
  wxCommandEvent click(wxEVT_BUTTON, button->GetId());
  click.SetEventObject(button);
  button->GetEventHandler()->ProcessEvent(click);
}

// One string per column, converted to UTF-8; the row must be below Rows().
std::vector<std::string> PageProbe::Row(unsigned int row) const {
  std::vector<std::string> cells;
  for (unsigned int col = 0; col < m_entityList->GetColumnCount(); ++col)
    cells.push_back(m_entityList->GetTextValue(row, col).utf8_string());
  return cells;
}

wxString PageProbe::NodeLabel(const Guid& guid) const {
  auto found = m_nodes.find(guid);
  return found == m_nodes.end() ? wxString() : m_graphicalView->GetNodeLabel(found->second);
}

PageFrame::PageFrame(int domainId, const wxString& topic, const wxString& type) {
  frame = new wxFrame(nullptr, wxID_ANY, "topic page test", wxDefaultPosition, wxSize(800, 600));
  page = new PageProbe(frame, wxID_ANY, domainId, topic, type);
  frame->Show();
}

// Deleting the page directly removes it at once, while Destroy may defer the frame's own deletion.
PageFrame::~PageFrame() {
  // The page goes now, while the Monitor it is subscribed to surely exists.
  delete page;
  frame->Destroy();
}

void PageFrame::ClosePage() {
  delete page;
  // Nulling the pointer makes the later delete in the destructor do nothing.
  page = nullptr;
}

DialogScript::DialogScript() { Register(); }

DialogScript::~DialogScript() { Unregister(); }

int DialogScript::Count(const std::string& title) const {
  int n = 0;
  // Each matching title adds true, which counts as 1.
  for (const auto& s : seen) n += s.title == title;
  return n;
}

int DialogScript::Enter(wxDialog* dialog) {
  Seen s;
  s.title = dialog->GetTitle().utf8_string();
  s.parent = dialog->GetParent();
  // A message box is never shown: its text is recorded and OK is returned at once.
  if (auto* box = dynamic_cast<wxMessageDialog*>(dialog)) {
    s.message = box->GetMessage().utf8_string();
    seen.push_back(s);
    return wxID_OK;
  }
  seen.push_back(s);
  std::vector<wxChoice*> choices;
  for (wxWindow* child : dialog->GetChildren()) {
    if (auto* choice = dynamic_cast<wxChoice*>(child)) choices.push_back(choice);
  }
  // The three choices are taken in child order as reliability, durability and ownership; a dialog
  // with any other count of choices keeps its own selections.
  if (choices.size() == 3) {
    choices[0]->SetSelection(reliability);
    choices[1]->SetSelection(durability);
    choices[2]->SetSelection(ownership);
  }
  if (whileOpen) whileOpen();
  // The returned value stands in for the dialog's modal result, so wxID_CANCEL acts as a cancelled
  // dialog.
  return answer;
}

}  // namespace topictest

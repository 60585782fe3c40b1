/*
 * Builds a shown 900 by 900 frame holding a property grid manager with one selected page, and
 * destroys it afterwards, letting pending events run after each step. TypeIntoEditor acts like an
 * operator typing into a row's text editor and committing the text.
 */
#include "QosGridFixture.h"

#include <wx/textctrl.h>

#include "GuiTestSupport.h"

void QosGridFixture::SetUp() {
  m_frame = new wxFrame(nullptr, wxID_ANY, "QoS", wxDefaultPosition, wxSize(900, 900));
  m_manager = new wxPropertyGridManager(m_frame, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                        wxPG_BOLD_MODIFIED | wxPG_SPLITTER_AUTO_CENTER);
  m_page = m_manager->AddPage("QoS");
  m_manager->SelectPage(m_page);
  m_frame->Show();
  guitest::Pump();
}

void QosGridFixture::TearDown() {
  m_frame->Destroy();
  guitest::Pump();
}

void QosGridFixture::TypeIntoEditor(wxPGProperty* property, const wxString& text) {
  ASSERT_TRUE(Grid()->SelectProperty(property, true));
  guitest::Pump();
  auto* editor = wxDynamicCast(Grid()->GetEditorControl(), wxTextCtrl);
  ASSERT_NE(editor, nullptr) << "no text editor for " << property->GetName();
  editor->SetValue(text);
  // Marks the editor as modified so that the commit takes its text.
  Grid()->EditorsValueWasModified();
  Grid()->CommitChangesFromEditor();
  guitest::Pump();
}

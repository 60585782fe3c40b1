// Layout of the dialog that chooses the reliability, durability and
// ownership of a capture reader. Written in the shape of generated layout
// code: created in two steps, no logic of its own.
#pragma once

#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/stattext.h>

class TopicSubscriptionDialogBase : public wxDialog {
public:
  TopicSubscriptionDialogBase() = default;
  ~TopicSubscriptionDialogBase() override;

  bool Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE,
              const wxString& name = wxASCII_STR(wxDialogNameStr));

protected:
  wxChoice* m_choiceDurability = nullptr;
  wxChoice* m_choiceOwnership = nullptr;
  wxChoice* m_choiceReliability = nullptr;
  wxStaticText* m_labelDurability = nullptr;
  wxStaticText* m_labelOwnership = nullptr;
  wxStaticText* m_labelReliability = nullptr;
};

// Support of the topic page tests in a started application: a page in a
// frame of its own with its controls reachable, and a modal-dialog hook that
// answers the subscription dialog and records message boxes.
#pragma once

#include "TopicStatusPanel.h"

#include <wx/frame.h>
#include <wx/modalhook.h>

#include <functional>
#include <string>
#include <vector>

namespace topictest {

class PageProbe : public TopicStatusPanel {
public:
  using TopicStatusPanel::TopicStatusPanel;
  using TopicStatusPanel::m_btnSubscribe;
  using TopicStatusPanel::m_btnUnsubscribe;
  using TopicStatusPanel::m_entityList;
  using TopicStatusPanel::m_graphicalView;
  using TopicStatusPanel::m_nodes;
  using TopicStatusPanel::m_sampleDisplayTimer;
  using TopicStatusPanel::m_textSample;
  using TopicStatusPanel::m_textSequenceNumber;
  using TopicStatusPanel::m_textWriterGuid;
  using TopicStatusPanel::m_topic;

  // Clicks a button of the page as the operator would.
  void Click(wxButton* button);
  // The cells of a row of the endpoint list.
  std::vector<std::string> Row(unsigned int row) const;
  int Rows() const { return m_entityList->GetItemCount(); }
  // The label of the graph node of a Guid; empty when it has none.
  wxString NodeLabel(const Guid& guid) const;

  // How often the newest sample was decoded and shown.
  int displays = 0;

protected:
  void ShowLatestSample() override {
    ++displays;
    TopicStatusPanel::ShowLatestSample();
  }
};

// A shown frame of its own holding one page.
class PageFrame {
public:
  PageFrame(int domainId, const wxString& topic, const wxString& type);
  ~PageFrame();
  PageProbe* page = nullptr;
  wxFrame* frame = nullptr;
  // Destroys the page now (as a closed tab); its frame stays.
  void ClosePage();
};

// Every modal dialog that opens while it is registered: the subscription
// dialog gets its three choices set (reliability, durability, ownership
// selections) and the answer; a message box is recorded and answered OK.
class DialogScript : public wxModalDialogHook {
public:
  DialogScript();
  ~DialogScript() override;

  struct Seen {
    std::string title;
    std::string message;  // of a message box
    wxWindow* parent = nullptr;
  };
  std::vector<Seen> seen;

  int answer = wxID_OK;
  int reliability = 0, durability = 0, ownership = 0;
  // Runs inside the subscription dialog's modal run, before it ends.
  std::function<void()> whileOpen;

  int Count(const std::string& title) const;

protected:
  int Enter(wxDialog* dialog) override;
  void Exit(wxDialog*) override {}
};

extern const char* const kNoTypeInformation;
extern const char* const kStartFailed;

}  // namespace topictest

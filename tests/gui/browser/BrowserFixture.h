// Fixture of the captured-data dialog tests: captures started through the
// application in a domain of the test's own, fed by writers of a plain
// Cyclone participant in the same process, and a dialog whose protected
// parts the tests read.
#pragma once

#include "CapturedDataListDialog.h"
#include "DataCaptureManager.h"
#include "ParticipantRef.h"

#include <dds/dds.h>
#include <gtest/gtest.h>
#include <wx/event.h>
#include <wx/menu.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace browsertest {

// One row of the sample list as the operator sees it.
struct DataRow {
  uint64_t index = 0;
  std::string topic;
  std::string guid;
  std::string seq;
};

// The dialog with its timer ticks, lists and texts in reach of the tests.
// A pop-up menu is recorded instead of shown, and the item the test chose
// (if any) is sent to it as the operator's choice.
class ProbeDialog : public CapturedDataListDialog {
public:
  using CapturedDataListDialog::CapturedDataListDialog;

  struct Popup {
    std::string title;
    std::vector<std::tuple<int, std::string, std::string, wxItemKind>> items;  // id, label, help, kind
    wxPoint position;
  };

  void Tick();
  std::vector<DataRow> DataRows() const;
  // Running indexes of the rows, top to bottom.
  std::vector<uint64_t> RowIndexes() const;
  std::vector<std::vector<std::string>> TopicRows() const;
  // Selects the row of that running index as the operator does; false when
  // the list has no such row.
  bool SelectIndex(uint64_t index);
  // The context menu of the capture-list row `row`, at `position`.
  void ContextMenuOnTopicRow(int row, wxPoint position = wxPoint(10, 20));

  wxDataViewListCtrl* DataList() const { return m_dataList; }
  wxDataViewListCtrl* TopicList() const { return m_topicList; }
  wxTextCtrl* TextData() const { return m_textData; }
  wxTextCtrl* TextSeq() const { return m_textSeq; }
  wxToggleButton* PauseButton() const { return m_btnPause; }
  wxNotebook* Notebook() const { return m_captureNotebook; }
  wxSplitterWindow* Splitter() const { return m_splitter; }
  wxStaticText* LabelSeq() const { return m_labelSeq; }
  const wxTimer& Timer() const { return m_timer; }
  uint64_t LastIndex() const { return m_lastIndex; }
  const std::vector<CaptureStorageId>& StorageIds() const { return m_storageIds; }
  size_t CopiedSamples() const { return m_capturedData.size(); }

  std::vector<Popup> popups;
  int choose = wxID_NONE;

protected:
  bool DoPopupMenu(wxMenu* menu, int x, int y) override;
};

// Counts the capture events the application sends to the window that
// started a capture.
class CaptureEvents : public wxEvtHandler {
public:
  CaptureEvents();
  int stopped = 0;
};

class BrowserTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  DataCaptureManager& Store();
  // Starts a capture of `topic` through the application and a matching
  // writer; the capture's id.
  CaptureStorageId StartCapture(const std::string& topic, bool exclusive = false);
  // Writes `count` samples on the topic's writer and waits until the store
  // holds them (their counters go on from the last write).
  void Write(const std::string& topic, int count);
  // The running index of the newest stored sample (0 when none).
  uint64_t NewestIndex();
  // The type support made from the writers' type description, for
  // rendering expected texts.
  _dds_TypeSupport* TypeSupport();
  std::string Render(const CapturedData& sample);
  std::unique_ptr<ProbeDialog> OpenDialog();

  int domain = 0;
  dds_entity_t cyclone = 0;
  std::string typeName = "captest::Sample";
  std::string meta;
  CaptureEvents events;

private:
  struct Writer {
    dds_entity_t writer = 0;
    uint64_t counter = 0;
  };
  std::unique_ptr<ParticipantRef> m_layerParticipant;
  std::map<std::string, Writer> m_writers;
  _dds_TypeSupport* m_typeSupport = nullptr;
};

}  // namespace browsertest

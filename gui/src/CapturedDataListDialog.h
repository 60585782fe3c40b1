// The captured-data dialog: every stored sample of every capture, newest
// on top, brought up to date once a second (a list scrolled to the top
// keeps the newest sample in view); the selected sample decoded as
// text; "Pause" to freeze the list; the running captures, each of which can
// be stopped from its context menu.
#pragma once

#include "CapturedDataListDialogBase.h"

#include "CaptureStorageId.h"
#include "CapturedData.h"

#include <wx/timer.h>

#include <cstdint>
#include <deque>
#include <vector>

class CapturedDataListDialog : public CapturedDataListDialogBase {
public:
  CapturedDataListDialog(wxWindow* parent, wxWindowID id, const wxString& title);
  ~CapturedDataListDialog() override;

protected:
  void OnTimerUpdateCapturedDataList(wxTimerEvent& event);
  void OnDataListSelectionChanged(wxDataViewEvent& event);
  void OnTopicListContextMenu(wxDataViewEvent& event);

  // Brings the sample list up to date with m_capturedData: rows that aged
  // out leave from the bottom and new samples enter at the top; the list is
  // built anew only when it has fallen behind the oldest stored sample.
  void UpdateCapturedDataListBox();
  // True when the top row of the sample list is in view (or the list shows
  // no row at all).
  bool ShowsTopRow() const;
  // Refills the capture list from m_storageIds.
  void RefreshTopicList();

  wxTimer m_timer;
  // Copies of the stored samples in ascending running index; each shares
  // its bytes with the store. Kept up to date by what arrived since the
  // last tick.
  std::deque<CapturedData> m_capturedData;
  std::vector<CaptureStorageId> m_storageIds;
  // The running index of the newest row of the sample list.
  uint64_t m_lastIndex = 0;
  // The running index of the newest sample ever copied from the store.
  uint64_t m_fetchedIndex = 0;

private:
  // Replaces m_capturedData by a copy of everything stored.
  void CopyWholeStore();
};

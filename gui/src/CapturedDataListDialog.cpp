#include "CapturedDataListDialog.h"

#include "CaptureStorageDesc.h"
#include "DataCaptureManager.h"
#include "GuidText.h"
#include "Utf8Text.h"
#include "VaduzEdiMonitorApp.h"

#include <wx/menu.h>

#include <algorithm>
#include <string>
#include <unordered_map>

namespace {

// The sink of the sample text: appends each piece up to its NUL.
int AppendText(void* context, const char* text, int) {
  if (text != nullptr) static_cast<std::string*>(context)->append(text);
  return 1;
}

// The sample rendered as text through the capture's type support; empty
// when the bytes do not decode.
std::string DecodeSample(_dds_TypeSupport* typeSupport, const CapturedData& sample) {
  std::string text;
  if (typeSupport == nullptr) return text;
  cdr_meta* meta = dds_TypeSupport_get_cdr_meta(typeSupport);
  void* decoded = dds_TypeSupport_deserialize(typeSupport, sample.GetRawData(), sample.GetRawDataSize());
  if (decoded != nullptr) {
    cdr_dump_data_v2(meta, decoded, &AppendText, &text, 3);
    dds_TypeSupport_free(typeSupport, decoded);
  }
  return text;
}

wxString SeqText(const CapturedData& sample) { return wxString::Format("%lu", sample.GetSeq()); }

// Column of the sequence number in the sample list.
constexpr unsigned int SEQ_COLUMN = 2;

}  // namespace

CapturedDataListDialog::CapturedDataListDialog(wxWindow* parent, wxWindowID id, const wxString& title) {
  Create(parent, id, title, wxDefaultPosition, wxSize(320, 240), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER,
         wxASCII_STR(wxDialogNameStr));
  // The list starts with the left half of the splitter's first width (100
  // dialog units); columns that grow to their text would push "Seq" out of
  // view behind the long Guid text. The three start within that width (the
  // caller may set others); the Guid text shows shortened until its column
  // or the pane is widened.
  const int columnDialogUnits[] = {28, 44, 22};
  for (unsigned int c = 0; c < 3 && c < m_dataList->GetColumnCount(); ++c) {
    m_dataList->GetColumn(c)->SetWidth(ConvertDialogToPixels(wxSize(columnDialogUnits[c], 0)).x);
  }
  m_timer.SetOwner(this, wxID_ANY);
  m_lastIndex = 0;
  m_storageIds = wxGetApp().GetStorageIdList();
  CopyWholeStore();
  RefreshTopicList();
  UpdateCapturedDataListBox();

  Bind(wxEVT_TIMER, &CapturedDataListDialog::OnTimerUpdateCapturedDataList, this);
  m_dataList->Bind(wxEVT_DATAVIEW_SELECTION_CHANGED, &CapturedDataListDialog::OnDataListSelectionChanged, this);
  m_topicList->Bind(wxEVT_DATAVIEW_ITEM_CONTEXT_MENU, &CapturedDataListDialog::OnTopicListContextMenu, this);
  m_timer.Start(1000, wxTIMER_CONTINUOUS);
}

CapturedDataListDialog::~CapturedDataListDialog() {
  m_timer.Stop();
  m_storageIds.clear();
  m_capturedData.clear();
}

void CapturedDataListDialog::CopyWholeStore() {
  m_capturedData.clear();
  DataCaptureManager* store = wxGetApp().GetDataCaptureManager();
  if (store == nullptr) return;
  std::vector<CapturedData> all = store->GetCapturedDataList(CaptureStorageId());
  m_capturedData.assign(std::make_move_iterator(all.begin()), std::make_move_iterator(all.end()));
  if (!m_capturedData.empty()) m_fetchedIndex = std::max<uint64_t>(m_fetchedIndex, m_capturedData.back().GetIndex());
}

void CapturedDataListDialog::OnTimerUpdateCapturedDataList(wxTimerEvent&) {
  DataCaptureManager* store = wxGetApp().GetDataCaptureManager();
  if (store == nullptr) return;
  // Only what arrived since the last tick is copied; samples that left the
  // store since then (aged out) leave the copy from its front.
  uint64_t oldest = 0;
  std::vector<CapturedData> arrived = store->GetCapturedDataAfter(m_fetchedIndex, &oldest);
  if (oldest == 0) {
    m_capturedData.clear();
  } else if (!m_btnPause->GetValue() && m_lastIndex < oldest &&
             (arrived.empty() || arrived.front().GetIndex() != oldest)) {
    // The list has fallen behind and will be built anew: from a whole copy,
    // so that samples of captures stopped meanwhile do not come back.
    CopyWholeStore();
  } else {
    while (!m_capturedData.empty() && m_capturedData.front().GetIndex() < oldest) m_capturedData.pop_front();
    // Arrivals that hold the whole store replace the copy.
    if (!arrived.empty() && arrived.front().GetIndex() == oldest) m_capturedData.clear();
    for (CapturedData& sample : arrived) m_capturedData.push_back(std::move(sample));
  }
  if (!m_capturedData.empty()) m_fetchedIndex = std::max<uint64_t>(m_fetchedIndex, m_capturedData.back().GetIndex());
  UpdateCapturedDataListBox();
}

void CapturedDataListDialog::UpdateCapturedDataListBox() {
  if (m_capturedData.empty()) {
    m_dataList->DeleteAllItems();
    return;
  }
  if (m_btnPause->GetValue()) return;

  DataCaptureManager* store = wxGetApp().GetDataCaptureManager();
  std::unordered_map<CaptureStorageId, wxString> topicNames;
  auto rowOf = [&](const CapturedData& sample) {
    wxVector<wxVariant> row;
    const CaptureStorageId id = sample.GetStorageId();
    auto cached = topicNames.find(id);
    if (cached != topicNames.end()) {
      row.push_back(cached->second);
    } else {
      CaptureStorageDesc desc{};
      if (store != nullptr && store->GetCaptureStorageDesc(id, &desc)) {
        const wxString name = Utf8Text(desc.topicName);
        dds_DataReaderQos_finalize(&desc.readerQos);
        topicNames.emplace(id, name);
        row.push_back(name);
      } else {
        row.push_back(wxString("Unknown"));
      }
    }
    row.push_back(GuidToStr(sample.GetSenderGuid()));
    row.push_back(SeqText(sample));
    return row;
  };

  // A list scrolled to the top follows the newest sample; rows inserted
  // above the visible ones would otherwise push them down out of sight of
  // the new ones. A list scrolled elsewhere keeps the rows the operator
  // looks at.
  const bool followNewest = ShowsTopRow();

  m_dataList->Freeze();
  const uint64_t oldest = m_capturedData.front().GetIndex();
  if (m_lastIndex < oldest) {
    m_dataList->DeleteAllItems();
    for (auto it = m_capturedData.rbegin(); it != m_capturedData.rend(); ++it) {
      m_dataList->AppendItem(rowOf(*it), static_cast<wxUIntPtr>(it->GetIndex()));
    }
  } else {
    unsigned int rows = static_cast<unsigned int>(m_dataList->GetItemCount());
    while (rows > 0 && m_dataList->GetItemData(m_dataList->RowToItem(static_cast<int>(rows - 1))) < oldest) {
      m_dataList->DeleteItem(--rows);
    }
    // Only the samples after the newest row are walked.
    auto first = std::upper_bound(m_capturedData.begin(), m_capturedData.end(), m_lastIndex,
                                  [](uint64_t index, const CapturedData& s) { return index < s.GetIndex(); });
    for (auto it = first; it != m_capturedData.end(); ++it) {
      m_dataList->InsertItem(0, rowOf(*it), static_cast<wxUIntPtr>(it->GetIndex()));
    }
  }
  m_lastIndex = m_capturedData.back().GetIndex();
  m_dataList->Thaw();
  if (followNewest && m_dataList->GetItemCount() > 0) m_dataList->EnsureVisible(m_dataList->RowToItem(0));
}

bool CapturedDataListDialog::ShowsTopRow() const {
  if (m_dataList->GetItemCount() == 0) return true;
  // No visible row (the list is not shown yet): nothing to keep in place.
  const wxDataViewItem top = m_dataList->GetTopItem();
  return !top.IsOk() || m_dataList->ItemToRow(top) == 0;
}

void CapturedDataListDialog::OnDataListSelectionChanged(wxDataViewEvent& event) {
  const wxDataViewItem item = event.GetItem();
  if (!item.IsOk()) return;
  const int row = m_dataList->ItemToRow(item);
  if (row == wxNOT_FOUND) return;
  const uint64_t index = m_dataList->GetItemData(item);

  // A sample that left the store, or whose capture was stopped, has no type
  // support left to decode it: it shows an empty text, like a sample whose
  // bytes do not decode.
  std::string text;
  wxString seq = m_dataList->GetTextValue(static_cast<unsigned int>(row), SEQ_COLUMN);
  auto found = std::lower_bound(m_capturedData.begin(), m_capturedData.end(), index,
                                [](const CapturedData& s, uint64_t i) { return s.GetIndex() < i; });
  if (found != m_capturedData.end() && found->GetIndex() == index) {
    seq = SeqText(*found);
    CaptureStorageDesc desc{};
    DataCaptureManager* store = wxGetApp().GetDataCaptureManager();
    if (store != nullptr && store->GetCaptureStorageDesc(found->GetStorageId(), &desc)) {
      dds_DataReaderQos_finalize(&desc.readerQos);
      text = DecodeSample(desc.typeSupport, *found);
    }
  }
  m_textData->ChangeValue(Utf8Text(text));
  m_textSeq->ChangeValue(seq);
}

void CapturedDataListDialog::RefreshTopicList() {
  m_topicList->DeleteAllItems();
  DataCaptureManager* store = wxGetApp().GetDataCaptureManager();
  if (store == nullptr) return;
  for (CaptureStorageId id : m_storageIds) {
    CaptureStorageDesc desc{};
    if (!store->GetCaptureStorageDesc(id, &desc)) continue;
    wxVector<wxVariant> row;
    row.push_back(wxString::Format("%u", static_cast<unsigned int>(desc.domainId)));
    row.push_back(Utf8Text(desc.topicName));
    row.push_back(Utf8Text(desc.typeName));
    row.push_back(wxString(desc.readerQos.ownership.kind != 0 ? "Exclusive" : "Shared"));
    m_topicList->AppendItem(row, static_cast<wxUIntPtr>(id.Value()));
    dds_DataReaderQos_finalize(&desc.readerQos);
  }
}

void CapturedDataListDialog::OnTopicListContextMenu(wxDataViewEvent& event) {
  const wxDataViewItem item = event.GetItem();
  if (!item.IsOk()) return;
  const CaptureStorageId id(static_cast<uint32_t>(m_topicList->GetItemData(item)));
  DataCaptureManager* store = wxGetApp().GetDataCaptureManager();
  CaptureStorageDesc desc{};
  if (store == nullptr || !store->GetCaptureStorageDesc(id, &desc)) {
    m_storageIds = wxGetApp().GetStorageIdList();
    RefreshTopicList();
    return;
  }
  const wxString title =
      wxString::Format("Domain: %u, ", static_cast<unsigned int>(desc.domainId)) + Utf8Text(desc.topicName);
  dds_DataReaderQos_finalize(&desc.readerQos);

  wxMenu menu(title);
  menu.Append(wxID_REMOVE, "Stop subscribe the topic", wxEmptyString, wxITEM_NORMAL);
  menu.Bind(wxEVT_MENU, [this, id](wxCommandEvent&) {
    wxGetApp().StopCapture(id);
    m_storageIds = wxGetApp().GetStorageIdList();
    RefreshTopicList();
  });
  PopupMenu(&menu, event.GetPosition());
}

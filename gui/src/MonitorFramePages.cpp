/*
 * Opens, selects and closes the status pages of the entity notebook, and carries the frame's
 * toolbar and menu commands and its captured-sample dialog. Pages are found by a linear scan over
 * the notebook. They are matched by panel type through dynamic_cast and by their subject: domain
 * id, topic and type text, or participant Guid. Asking for a subject that already has a page
 * selects its tab instead of adding a second one. A registry rebuild calls
 * ClosePagesWhoseSubjectHasGone with the same snapshot it draws the trees from; closed pages leave
 * the notebook hidden and are held as weak references in m_closedPages. Captured samples become
 * text by deserializing their bytes with the storage's type support and dumping the sample into a
 * string.
 */
#include "MonitorFrame.h"

#include "CapturedData.h"
#include "CapturedDataListDialog.h"
#include "ConfigDialog.h"
#include "DataCaptureManager.h"
#include "DomainStatusPanel.h"
#include "GuidClientData.h"
#include "GuidText.h"
#include "GuidTreeItemData.h"
#include "Monitor.h"
#include "ParticipantInfo.h"
#include "ParticipantNamesAndStatisticsTexts.h"
#include "ParticipantStatusPanel.h"
#include "TopicStatusPanel.h"
#include "TreeNodeData.h"
#include "Utf8Text.h"
#include "VaduzEdiMonitorApp.h"
#include "WriterInfo.h"

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/textdlg.h>
#include <wx/valtext.h>
#include <wx/weakref.h>

#include <algorithm>

// The page notebook, the commands of the toolbars and menus, and captured
// samples.

namespace {

// "/namespace/name" when the user data names the participant, else its GUID
// prefix text. The caller holds the entity lock.
wxString ParticipantDisplayName(const ParticipantInfo& participant) {
  wxString namespaceName;
  wxString name;
  // User data naming namespace "ns" and name "cam" gives "/ns/cam"; user data without a name gives
  // the prefix text from GuidPrefixToStr.
  if (GetUserDataToName(participant.GetQos().user_data, &namespaceName, &name)) {
    return wxString::Format("/%s/%s", namespaceName, name);
  }
  return GuidPrefixToStr(participant.m_guid);
}


}  // namespace

void MonitorFrame::ClosePagesWhoseSubjectHasGone(const std::vector<int>& domainIds,
                                                 const std::vector<std::shared_ptr<EntityInfo>>& entities) {
  // Walks from the last page down: ClosePage removes the page at i, which shifts only the pages
  // after it, so every index still to visit stays valid. The test-then-decrement form visits 2, 1,
  // 0 for three pages and never wraps below zero.
  for (size_t i = m_entityNotebook->GetPageCount(); i-- > 0;) {
    wxWindow* page = m_entityNotebook->GetPage(i);
    if (page && IsPageSubjectGone(page, domainIds, entities)) ClosePage(page);
  }
}

bool MonitorFrame::IsPageSubjectGone(wxWindow* page, const std::vector<int>& domainIds,
                                     const std::vector<std::shared_ptr<EntityInfo>>& entities) const {
  // A domain page is gone as soon as its domain id is missing from the watched list.
  if (const auto* domainPage = dynamic_cast<const DomainStatusPanel*>(page)) {
    return std::find(domainIds.begin(), domainIds.end(), domainPage->GetDomainId()) == domainIds.end();
  }
  // A topic page stays while its domain is watched and a live user-defined
  // endpoint of a registered participant uses its topic (the topic set).
  if (const auto* topicPage = dynamic_cast<const TopicStatusPanel*>(page)) {
    const int domainId = topicPage->GetDomainId();
    if (std::find(domainIds.begin(), domainIds.end(), domainId) == domainIds.end()) return true;
    // The topic set holds raw strings and the page holds converted text, so both names are
    // converted before the compare; the domain must match too, since one topic name can live in
    // several domains.
    return std::none_of(m_topicSet.begin(), m_topicSet.end(), [topicPage, domainId](const auto& entry) {
      const std::string& topic = std::get<1>(entry);
      const std::string& type = std::get<2>(entry);
      return std::get<0>(entry) == domainId &&
             Utf8Text(topic) == topicPage->GetTopicName() && Utf8Text(type) == topicPage->GetTypeName();
    });
  }
  // A participant page stays while its record is in the registry, disposed
  // or not.
  if (const auto* participantPage = dynamic_cast<const ParticipantStatusPanel*>(page)) {
    // Compared by record address, not by Guid: a page whose record was replaced by a new object
    // with the same Guid counts as gone. With an empty entity list every participant page counts
    // as gone.
    const EntityInfo* record = participantPage->GetParticipantInfo().get();
    return std::none_of(entities.begin(), entities.end(),
                        [record](const std::shared_ptr<EntityInfo>& entity) { return entity.get() == record; });
  }
  // Pages of any other type are never closed here.
  return false;
}

void MonitorFrame::ShowParticipantPage(const std::shared_ptr<ParticipantInfo>& participant) {
  // A null participant opens nothing.
  if (!participant) return;
  // An open page for the same Guid is selected rather than duplicated.
  for (size_t i = 0; i < m_entityNotebook->GetPageCount(); ++i) {
    const auto* page = dynamic_cast<const ParticipantStatusPanel*>(m_entityNotebook->GetPage(i));
    if (page && page->GetParticipantInfo() && page->GetParticipantInfo()->m_guid == participant->m_guid) {
      m_entityNotebook->SetSelection(i);
      return;
    }
  }
  wxString displayName;
  {
    // The entity lock is held only while the name is read from the record's QoS, and is released
    // before any window is created.
    auto lock = Monitor::GetInstance().LockEntities();
    displayName = ParticipantDisplayName(*participant);
  }
  auto* page = new ParticipantStatusPanel(m_entityNotebook, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                          wxTAB_TRAVERSAL, "panel");
  page->SetName(displayName);
  // The window takes ownership of the client object and deletes it with the page.
  page->SetClientObject(new GuidClientData(participant->m_guid));
  page->SetParticipantInfo(participant);
  page->SetMonitor(Monitor::GetInstance());
  // The third argument brings the new tab to the front, so a participant named "/ns/cam" opens as
  // "Participant[/ns/cam]".
  m_entityNotebook->AddPage(page, "Participant[" + displayName + "]", true, wxNullBitmap);
}

void MonitorFrame::ClosePage(wxWindow* page) {
  // Null or unknown pages are ignored, so closing a page that was already closed, or was never in
  // the notebook, does nothing.
  const int index = page ? m_entityNotebook->GetPageIndex(page) : wxNOT_FOUND;
  if (index == wxNOT_FOUND) return;
  // RemovePage detaches the page without destroying it, unlike DeletePage; hiding it keeps the
  // still-living child from drawing on the notebook.
  m_entityNotebook->RemovePage(static_cast<size_t>(index));
  page->Hide();
  // Not destroyed here, nor from the idle time of whatever loop runs next
  // (nested ones included): the drain destroys it from the frame's own loop
  // level, once every handler that was running has returned.
  m_closedPages.emplace_back(page);
}

bool MonitorFrame::IsPageClosed(const wxWindow* page) const {
  // A destroyed window clears its weak reference, so entries of pages already destroyed never
  // match a live pointer.
  return page != nullptr && std::any_of(m_closedPages.begin(), m_closedPages.end(),
                                        [page](const wxWeakRef<wxWindow>& closed) { return closed.get() == page; });
}

void MonitorFrame::CloseTopicPagesWhoseTopicHasGone() {
  for (size_t i = m_entityNotebook->GetPageCount(); i-- > 0;) {
    wxWindow* page = m_entityNotebook->GetPage(i);
    // Only topic pages are tested, so the empty entity list does not close participant pages here;
    // m_domainIds is the watched list from the last indexing.
    if (dynamic_cast<const TopicStatusPanel*>(page) && IsPageSubjectGone(page, m_domainIds, {})) ClosePage(page);
  }
}

void MonitorFrame::ClosePagesOfTabGroup(wxWindow* page) {
  wxAuiTabCtrl* tabs = nullptr;
  int index = 0;
  // FindTab yields the tab control holding the page, the group of tabs shown together in one pane
  // of the split notebook; a page in no group closes nothing.
  if (!page || !m_entityNotebook->FindTab(page, &tabs, &index) || !tabs) return;
  std::vector<wxWindow*> pages;
  // The group's pages are copied first because each ClosePage changes the tab control's page
  // array.
  const wxAuiNotebookPageArray& tabPages = tabs->GetPages();
  for (size_t i = 0; i < tabPages.GetCount(); ++i) pages.push_back(tabPages.Item(i).window);
  // Freeze and Thaw make the notebook repaint once for the whole group instead of once per page.
  m_entityNotebook->Freeze();
  for (auto it = pages.rbegin(); it != pages.rend(); ++it) ClosePage(*it);
  m_entityNotebook->Thaw();
}

// ---------------------------------------------------------------------------
// Pages and commands

void MonitorFrame::ShowDomainPage(int domainId) {
  // Domain 7 gets the label "Domain[7]", which also names the page window.
  for (size_t i = 0; i < m_entityNotebook->GetPageCount(); ++i) {
    const auto* page = dynamic_cast<const DomainStatusPanel*>(m_entityNotebook->GetPage(i));
    if (page && page->GetDomainId() == domainId) {
      m_entityNotebook->SetSelection(i);
      return;
    }
  }
  const wxString label = wxString::Format("Domain[%d]", domainId);
  auto* page = new DomainStatusPanel(m_entityNotebook, wxID_ANY, domainId);
  page->SetName(label);
  m_entityNotebook->AddPage(page, label, true);
}

namespace {

// The Guid item data of the event's item, or null.
const GuidTreeItemData* GuidDataOf(wxTreeEvent& event) {
  // Only events from a tree control qualify; items holding any other kind of data, or none, give
  // null.
  auto* tree = dynamic_cast<wxTreeCtrl*>(event.GetEventObject());
  const wxTreeItemId item = event.GetItem();
  if (!tree || !item.IsOk()) return nullptr;
  return dynamic_cast<const GuidTreeItemData*>(tree->GetItemData(item));
}

}  // namespace

void MonitorFrame::OnEntityTreeSelectionChanged(wxTreeEvent& event) {
  const GuidTreeItemData* data = GuidDataOf(event);
  if (!data) return;  // an address node
  // Domain nodes carry a Guid built from the domain id, so one data type serves domain and
  // participant nodes.
  if (IsDomainNodeGuid(data->m_guid)) {
    ShowDomainPage(DomainIdOfNodeGuid(data->m_guid));
    return;
  }
  // A participant node: its page, while the record is in the registry.
  if (auto participant = std::dynamic_pointer_cast<ParticipantInfo>(
          Monitor::GetInstance().FindEntityByGuid(data->m_guid))) {
    ShowParticipantPage(participant);
  }
}

void MonitorFrame::OnEntityTreeRequestedMenu(wxTreeEvent& event) {
  const GuidTreeItemData* data = GuidDataOf(event);
  // Only domain nodes get a context menu; participant and address nodes get none.
  if (!data || !IsDomainNodeGuid(data->m_guid)) return;
  const int domainId = DomainIdOfNodeGuid(data->m_guid);
  wxMenu menu(wxString::Format("Domain %d", domainId));
  menu.Append(wxID_REMOVE, "Remove");
  // The menu lives on the stack: PopupMenu returns only after the menu has closed and its handler
  // has run. The handler captures domainId by value.
  menu.Bind(
      wxEVT_MENU, [domainId](wxCommandEvent&) { wxGetApp().RemoveWatchedDomain(domainId); }, wxID_REMOVE);
  m_entityTreeByDomain->PopupMenu(&menu, event.GetPoint());
}

void MonitorFrame::OnTopicTreeItemActivated(wxTreeEvent& event) {
  const GuidTreeItemData* data = GuidDataOf(event);
  // Activating a domain node in the topic tree opens the domain page; topic items carry topic data
  // instead of a Guid.
  if (data && IsDomainNodeGuid(data->m_guid)) {
    ShowDomainPage(DomainIdOfNodeGuid(data->m_guid));
    return;
  }
  auto* tree = dynamic_cast<wxTreeCtrl*>(event.GetEventObject());
  const wxTreeItemId item = event.GetItem();
  if (!tree || !item.IsOk()) return;
  const auto* topic = dynamic_cast<const TreeNodeData<TopicEntry>*>(tree->GetItemData(item));
  if (!topic) return;
  // The entry is (domain id, topic name, type name).
  ShowTopicPage(std::get<0>(topic->m_value), std::get<1>(topic->m_value), std::get<2>(topic->m_value));
}

void MonitorFrame::ShowTopicPage(int domainId, const std::string& topicName, const std::string& typeName) {
  // Names that are not valid UTF-8 read as empty texts.
  const wxString topic = Utf8Text(topicName);
  const wxString type = Utf8Text(typeName);
  for (size_t i = 0; i < m_entityNotebook->GetPageCount(); ++i) {
    const auto* page = dynamic_cast<const TopicStatusPanel*>(m_entityNotebook->GetPage(i));
    // Domain and both names must match: the same topic with another type is a different page.
    if (page && page->GetDomainId() == domainId && page->GetTopicName() == topic && page->GetTypeName() == type) {
      m_entityNotebook->SetSelection(i);
      return;
    }
  }
  // Domain 7, topic "Square" and type "Shape" give the label "7/Square [ Shape ]".
  const wxString label = wxString::Format("%d/%s [ %s ]", domainId, topic, type);
  auto* page = new TopicStatusPanel(m_entityNotebook, wxID_ANY, domainId, topic, type);
  page->SetName(label);
  m_entityNotebook->AddPage(page, label, true);
}

void MonitorFrame::OnToolAddDomainClicked(wxCommandEvent&) {
  wxTextEntryDialog dialog(this, "Enter the domain id", "VaduzEDI Monitor", wxEmptyString,
                           wxOK | wxCANCEL | wxCENTRE);
  // The digits filter admits no sign, so negative ids cannot be typed. ToInt still fails on a
  // number too large for int, and that failure shows the same error as a refused domain.
  dialog.SetTextValidator(wxFILTER_DIGITS);
  if (dialog.ShowModal() != wxID_OK) return;
  const wxString value = dialog.GetValue();
  if (value.empty()) return;
  int domainId = 0;
  if (!value.ToInt(&domainId) || !wxGetApp().AddWatchDomain(domainId)) {
    wxMessageBox("Failed to watch the domain", "VaduzEDI Monitor", wxOK | wxCENTRE | wxICON_ERROR);
    return;
  }
  // The page opens before the trees are refreshed, so the domain is shown even before discovery
  // finds anything in it.
  ShowDomainPage(domainId);
  RefreshFromMonitor();
}

void MonitorFrame::OnToolSaveAsFile(wxCommandEvent&) {
  wxFileDialog dialog(this, "Export entities as file", wxEmptyString, wxEmptyString, "csv files|*.csv",
                      wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize, "filedlg");
  dialog.SetName("filedlg");  // the toolkit's GTK dialog names itself
  if (dialog.ShowModal() != wxID_OK) return;
  wxFileName path(dialog.GetPath());
  if (path.GetName().empty()) return;  // no file chosen
  // A name typed as "entities" is saved as "entities.csv".
  if (!path.HasExt()) {
    path.SetExt("csv");
    // The dialog asked about the name without the extension, if at all.
    if (path.Exists() &&
        wxMessageBox(wxString::Format("A file named \"%s\" already exists. Do you want to replace it?",
                                      path.GetFullName()),
                     "VaduzEDI Monitor", wxYES_NO | wxNO_DEFAULT | wxICON_WARNING | wxCENTRE, this) != wxYES) {
      return;
    }
  }
  wxGetApp().SaveEntitiesAsFile(path.GetFullPath());
}

void MonitorFrame::OnEntityNotebookPageChanged(wxAuiNotebookEvent& event) {
  const int selection = event.GetSelection();
  // The notebook reports -1 when no page is selected; an index past the end is also rejected.
  if (selection < 0 || static_cast<size_t>(selection) >= m_entityNotebook->GetPageCount()) return;
  wxWindow* page = m_entityNotebook->GetPage(static_cast<size_t>(selection));
  if (!page) return;
  // Only a participant page makes its participant the selected entity;
  // every other page changes nothing.
  const auto* participantPage = dynamic_cast<const ParticipantStatusPanel*>(page);
  if (!participantPage || !participantPage->GetParticipantInfo()) return;
  const Guid guid = participantPage->GetParticipantInfo()->m_guid;
  m_selectedEntity = participantPage->GetParticipantInfo();
  // The status view is filled for this Guid before the trees move their selection.
  UpdateEntityStatus(guid);
  // Both trees select the participant's item. SetFocused blocks the trees' events, so this does
  // not come back as a tree selection change.
  SetFocused(m_entityTreeByDomain, guid);
  SetFocused(m_entityTreeByIp, guid);
}

void MonitorFrame::OnEntityNoteBookContextMenu(wxAuiNotebookEvent& event) {
  // The notebook names the page whose tab was clicked.
  const int selection = event.GetSelection();
  if (selection < 0 || static_cast<size_t>(selection) >= m_entityNotebook->GetPageCount()) return;
  // The page is remembered, not its index: queued work that runs while the
  // menu is open may close pages.
  const wxWeakRef<wxWindow> page(m_entityNotebook->GetPage(static_cast<size_t>(selection)));
  // The page may already have been destroyed by the time the event is handled.
  if (!page) return;

  wxMenu menu;
  menu.Append(wxID_CLOSE, "Close Tab");
  menu.Append(wxID_CLOSE_ALL, "Close All Tab");
  menu.Bind(
      wxEVT_MENU, [this, page](wxCommandEvent&) { ClosePage(page.get()); }, wxID_CLOSE);
  menu.Bind(
      wxEVT_MENU, [this, page](wxCommandEvent&) { ClosePagesOfTabGroup(page.get()); }, wxID_CLOSE_ALL);
  m_entityNotebook->PopupMenu(&menu, m_entityNotebook->ScreenToClient(wxGetMousePosition()));
}

void MonitorFrame::OnConfigToolClicked(wxCommandEvent&) {
  VaduzEdiMonitorApp& app = wxGetApp();
  ConfigDialog dialog(this, wxID_ANY);
  // The previous values are kept to tell afterwards whether the trees need rebuilding.
  const bool builtinShown = app.IsBuiltinEntitiesShown();
  const bool disposedShown = app.IsDisposedEntitiesShown();
  dialog.SetTimeBasedFilter(app.GetTimeBasedFilter());
  dialog.SetBuiltinEntitiesShown(builtinShown);
  dialog.SetDisposedEntitiesShown(disposedShown);
  if (dialog.ShowModal() != wxID_OK) return;

  app.SetTimeBasedFilter(dialog.GetTimeBasedFilter());
  app.SetBuiltinEntitiesShown(dialog.IsBuiltinEntitiesShown());
  app.SetDisposedEntitiesShown(dialog.IsDisposedEntitiesShown());
  // Only the two visibility flags change what the trees show, so changing the time-based filter
  // alone rebuilds nothing.
  if (dialog.IsBuiltinEntitiesShown() != builtinShown || dialog.IsDisposedEntitiesShown() != disposedShown) {
    RefreshFromMonitor();
  }
}

void MonitorFrame::OnEntityTreeToolClicked(wxCommandEvent&) {
  VaduzEdiMonitorApp& app = wxGetApp();
  const bool builtinShown = app.IsBuiltinEntitiesShown();
  const bool disposedShown = app.IsDisposedEntitiesShown();
  wxMenu menu;
  menu.AppendCheckItem(ID_SHOW_BUILTIN_ENTITIES, "Show Builtin Entities");
  menu.AppendCheckItem(ID_SHOW_DISPOSED_ENTITIES, "Show Disposed Entities");
  menu.Check(ID_SHOW_BUILTIN_ENTITIES, builtinShown);
  menu.Check(ID_SHOW_DISPOSED_ENTITIES, disposedShown);
  // Choosing an item toggles its check mark and closes the menu.
  PopupMenu(&menu, ScreenToClient(wxGetMousePosition()));

  // PopupMenu blocks until the menu closes. Dismissing it without a choice leaves both checks as
  // they were, so nothing is rebuilt.
  const bool newBuiltinShown = menu.IsChecked(ID_SHOW_BUILTIN_ENTITIES);
  const bool newDisposedShown = menu.IsChecked(ID_SHOW_DISPOSED_ENTITIES);
  app.SetBuiltinEntitiesShown(newBuiltinShown);
  app.SetDisposedEntitiesShown(newDisposedShown);
  if (newBuiltinShown != builtinShown || newDisposedShown != disposedShown) RefreshFromMonitor();
}

// ---------------------------------------------------------------------------
// Captured samples

namespace {

int AppendText(void* context, const char* text, int length) {
  // This is the callback for the dumper, and context is the std::string to fill. Null text or a
  // length of zero or less adds nothing, and every call returns 1.
  if (text && length > 0) static_cast<std::string*>(context)->append(text, static_cast<size_t>(length));
  return 1;
}

}  // namespace

wxString MonitorFrame::UpdateCapturedData(const CapturedData& data) {
  DataCaptureManager* store = wxGetApp().GetDataCaptureManager();
  CaptureStorageDesc desc;
  // With no capture manager, or an unknown storage id, the result is empty text.
  if (!store || !store->GetCaptureStorageDesc(data.GetStorageId(), &desc)) return wxString();
  std::string text;
  // Without type support or raw bytes the text stays empty, but the QoS filled by the lookup is
  // still released below.
  if (desc.typeSupport && data.GetRawData()) {
    void* sample = dds_TypeSupport_deserialize(desc.typeSupport, data.GetRawData(), data.GetRawDataSize());
    // Bytes that do not decode give no sample, and no text.
    if (sample) {
      cdr_dump_data_v2(dds_TypeSupport_get_cdr_meta(desc.typeSupport), sample, AppendText, &text, 3);
      dds_TypeSupport_free(desc.typeSupport, sample);
    }
  }
  // Releases what GetCaptureStorageDesc filled into the reader QoS; every path past the lookup
  // reaches it.
  dds_DataReaderQos_finalize(&desc.readerQos);
  return Utf8Text(text);
}

void MonitorFrame::UpdateCaptureStorage(const std::vector<CaptureStorageId>&) {}

bool MonitorFrame::CheckCaptureStorage(
    const std::tuple<std::string, std::string, int, bool, CaptureStorageId>& capture, const WriterInfo& writer) {
  // A capture matches a writer when topic and type names are equal and its flag equals whether the
  // writer uses exclusive ownership.
  const bool exclusive = writer.GetSedp().ownership.kind == dds_EXCLUSIVE_OWNERSHIP_QOS;
  return writer.GetTopicName() == std::get<0>(capture) && writer.GetTypeName() == std::get<1>(capture) &&
         std::get<3>(capture) == exclusive;
}

void MonitorFrame::OnCapturedDataToolClicked(wxCommandEvent&) {
  VaduzEdiMonitorApp& app = wxGetApp();
  CapturedDataListDialog dialog(this, wxID_ANY, "Data capture");
  const wxSize size = app.GetSizeCapturedDataDialog();
  // Stored sizes are in device-independent pixels. A zero or negative stored size means none was
  // saved, and the dialog keeps its own size.
  if (size.x > 0 && size.y > 0) dialog.SetSize(FromDIP(size));
  auto* sampleList = dynamic_cast<wxDataViewListCtrl*>(dialog.FindWindow(CapturedDataListDialogBase::ID_DATA_LIST));
  const int widths[] = {app.GetWidthCapturedDataDialogTopicCol(), app.GetWidthCapturedDataDialogGuidCol(),
                        app.GetWidthCapturedDataDialogSeqCol()};
  // Widths are applied only when the list has at least three columns, taken as topic, Guid and
  // sequence in that order.
  if (sampleList != nullptr && sampleList->GetColumnCount() >= 3) {
    for (unsigned int i = 0; i < 3; ++i) {
      if (widths[i] > 0) sampleList->GetColumn(i)->SetWidth(FromDIP(widths[i]));
    }
  }

  dialog.ShowModal();

  // Saved back in device-independent pixels, so a width of 120 stays 120 on a display of another
  // scale; at 150% it shows as 180 pixels.
  app.SetSizeCapturedDataDialog(ToDIP(dialog.GetSize()));
  if (sampleList != nullptr && sampleList->GetColumnCount() >= 3) {
    app.SetWidthCapturedDataDialogTopicCol(ToDIP(sampleList->GetColumn(0)->GetWidth()));
    app.SetWidthCapturedDataDialogGuidCol(ToDIP(sampleList->GetColumn(1)->GetWidth()));
    app.SetWidthCapturedDataDialogSeqCol(ToDIP(sampleList->GetColumn(2)->GetWidth()));
  }
}

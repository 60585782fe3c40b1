#include "MonitorFrame.h"

#include "CapturedData.h"
#include "CapturedDataListDialog.h"
#include "ConfigDialog.h"
#include "DataCaptureManager.h"
#include "DomainStatusPanel.h"
#include "EndpointInfo.h"
#include "GuidClientData.h"
#include "GuidText.h"
#include "GuidTreeItemData.h"
#include "Monitor.h"
#include "NewStartPage.h"
#include "ParticipantInfo.h"
#include "ParticipantNamesAndStatisticsTexts.h"
#include "ParticipantStatusPanel.h"
#include "QosGridBuilders.h"
#include "ReaderInfo.h"
#include "TopicStatusPanel.h"
#include "TreeNodeData.h"
#include "Utf8Text.h"
#include "VaduzEdiMonitorApp.h"
#include "WriterInfo.h"

#include <gio/gio.h>
#include <wx/app.h>
#include <wx/event.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/textdlg.h>
#include <wx/valtext.h>
#include <wx/icon.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/mstream.h>
#include <wx/propgrid/advprops.h>
#include <wx/propgrid/props.h>
#include <wx/settings.h>

#include <algorithm>
#include <cinttypes>
#include <iterator>
#include <map>
#include <set>
#include <unordered_map>

extern "C" {
#include "gresource.h"
}

namespace {

const char* const FULL_QOS_HELP =
    "If the monitor application does not receive monitoring data,it displays the entity's QoS using SEDP "
    "messages.In this case, not all QoS are known,so we mark it as False.";


}  // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(MonitorFrame, MonitorFrameBase)
  EVT_AUINOTEBOOK_PAGE_CHANGED(ID_ENTITY_NOTEBOOK, MonitorFrame::OnEntityNotebookPageChanged)
  EVT_AUINOTEBOOK_TAB_RIGHT_UP(ID_ENTITY_NOTEBOOK, MonitorFrame::OnEntityNoteBookContextMenu)
  EVT_TREE_ITEM_ACTIVATED(ID_ENTITY_TREE, MonitorFrame::OnEntityTreeSelectionChanged)
  EVT_TREE_ITEM_MENU(ID_ENTITY_TREE, MonitorFrame::OnEntityTreeRequestedMenu)
  EVT_TREE_ITEM_ACTIVATED(ID_TOPIC_TREE, MonitorFrame::OnTopicTreeItemActivated)
  EVT_MENU(ID_NEW_DOMAIN_TOOL, MonitorFrame::OnToolAddDomainClicked)
  EVT_MENU(wxID_SAVE, MonitorFrame::OnToolSaveAsFile)
  EVT_MENU(wxID_PREFERENCES, MonitorFrame::OnConfigToolClicked)
  EVT_MENU(ID_CAPTURED_DATA_TOOL, MonitorFrame::OnCapturedDataToolClicked)
  EVT_MENU(ID_ENTITY_TREE_TOOL, MonitorFrame::OnEntityTreeToolClicked)
wxEND_EVENT_TABLE()
// clang-format on

MonitorFrame::MonitorFrame(wxWindow* parent, wxWindowID id, const wxString& title) {
  Create(parent, id, title, wxDefaultPosition, wxSize(720, 480), wxDEFAULT_FRAME_STYLE | wxTAB_TRAVERSAL, "frame");

  // Window icon from the compiled-in bundle; the frame keeps the toolkit's
  // default icon when it does not decode.
  if (GBytes* bytes = g_resource_lookup_data(gresource_get_resource(), MONITOR_RESOURCE_ICO,
                                             G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr)) {
    gsize size = 0;
    const void* data = g_bytes_get_data(bytes, &size);
    wxMemoryInputStream stream(data, size);
    wxImage image(stream, wxBITMAP_TYPE_ICO, -1);
    if (image.IsOk()) {
      wxIcon icon;
      icon.CopyFromBitmap(wxBitmap(image, wxBITMAP_SCREEN_DEPTH, 1.0));
      SetIcon(icon);
    }
    g_bytes_unref(bytes);
  }

  // Fixed rows of the writer and reader pages, one row on each in turn.
  wxPropertyGridPage* const endpointPages[] = {m_writerQosPage, m_readerQosPage};
  const char* const classNames[] = {"DataWriter", "DataReader"};
  for (auto* page : endpointPages) page->Append(new wxPropertyCategory("Entity Information", "Entity Information"));
  for (int i = 0; i < 2; ++i) endpointPages[i]->Append(new wxStringProperty("class", "class", classNames[i]));
  for (auto* page : endpointPages) page->Append(new wxStringProperty("guid", "guid", wxEmptyString));
  for (auto* page : endpointPages) page->Append(new wxBoolProperty("full qos", "full qos", false));
  for (auto* page : endpointPages) page->Append(new wxBoolProperty("disposed", "disposed", false));
  for (auto* page : endpointPages) page->SetPropertyHelpString("full qos", FULL_QOS_HELP);
  for (auto* page : endpointPages) page->Append(new wxPropertyCategory("Topic", "Topic"));
  for (auto* page : endpointPages) page->Append(new wxStringProperty("topic name", "topic name", wxEmptyString));
  for (auto* page : endpointPages) {
    page->Append(new wxStringProperty("actual topic name", "actual topic name", wxEmptyString));
  }
  for (auto* page : endpointPages) page->Append(new wxStringProperty("type name", "type name", wxEmptyString));

  m_participantQosPage->Append(new wxPropertyCategory("Entity Information", "Entity Information"));
  m_participantQosPage->Append(new wxStringProperty("class", "class", "DomainParticipant"));
  m_participantQosPage->Append(new wxStringProperty("guid", "guid", wxEmptyString));
  m_participantQosPage->Append(new wxPropertyCategory("Process", "Process"));
  m_participantQosPage->Append(new wxUIntProperty("process id", "process id", 0));
  m_participantQosPage->Append(new wxPropertyCategory("Domain", "Domain"));
  m_participantQosPage->Append(new wxStringProperty("domain id", "domain id", wxEmptyString));

  // Policy rows under a "QoS" category after the fixed rows.
  CreateQosProperty<dds_DataWriterQos>(m_writerQosPage);
  CreateQosProperty<dds_DataReaderQos>(m_readerQosPage);
  CreateQosProperty<dds_DomainParticipantQos>(m_participantQosPage);

  // Everything on the QoS pages is read-only but the payload and partition
  // rows, whose editors only change what the grid shows.
  for (unsigned int i = 0; i < 3; ++i) {
    wxPropertyGridPage* page = m_qosGridManager->GetPage(i);
    page->SetPropertyReadOnly(page->GetRoot(), true, wxPG_RECURSE);
  }
  m_writerQosPage->SetPropertyReadOnly("user_data", false, wxPG_RECURSE);
  m_writerQosPage->SetPropertyReadOnly("partition", false, wxPG_RECURSE);
  m_readerQosPage->SetPropertyReadOnly("user_data", false, wxPG_RECURSE);
  m_readerQosPage->SetPropertyReadOnly("partition", false, wxPG_RECURSE);
  m_participantQosPage->SetPropertyReadOnly("user_data", false, wxPG_RECURSE);
  m_readerQosPage->SetPropertyReadOnly("group_data", false, wxPG_RECURSE);
  m_writerQosPage->SetPropertyReadOnly("group_data", false, wxPG_RECURSE);

  // Every visible item of the trees hangs under a hidden root.
  m_entityTreeByDomain->AddRoot("<ROOT>");
  m_entityTreeByIp->AddRoot("<ROOT>");
  m_topicTree->AddRoot("<ROOT>");

  m_entityNotebook->AddPage(new NewStartPage(m_entityNotebook, wxID_ANY), "New Start", true, wxNullBitmap);
}

MonitorFrame::~MonitorFrame() = default;

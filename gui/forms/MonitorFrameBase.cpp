/*
 * Builds the monitor's main window in its two-step Create: a toolbar, then a splitter whose left
 * column stacks a topic tree over tabbed entity trees (by domain and by IP), and whose right side
 * puts a tabbed entity notebook beside QoS and status property grids, plus a one-field status bar.
 * Two tool icons come from compressed SVG data inflated by InflateSvg. Every control, grid page
 * and status property is kept in a protected member so a derived frame can fill and update them,
 * and none of them may be used before Create returns true.
 */
#include "MonitorFrameBase.h"

#include "MonitorTabArt.h"

#include "preferences_icon.h"
#include "settings_icon.h"

#include <wx/artprov.h>
#include <wx/mstream.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/zstream.h>

#include <vector>

namespace {

// Inflates an SVG image kept compressed in the program and makes a bitmap
// bundle of the given size from it.
wxBitmapBundle InflateSvg(const unsigned char* data, size_t size, size_t inflatedSize, const wxSize& bitmapSize) {
  std::vector<char> svg(inflatedSize, 0);
  wxMemoryInputStream compressed(data, size);
  // wxZLIB_AUTO accepts either a zlib or a gzip header on the compressed bytes.
  wxZlibInputStream inflater(compressed, wxZLIB_AUTO);
  // The buffer ends with the text's own terminating zero byte; it was
  // zero-filled first, so a short read still leaves a terminated text.
  inflater.Read(svg.data(), inflatedSize > 0 ? inflatedSize - 1 : 0);
  // bitmapSize is the bundle's default size, for example 24 by 24 for the Config tool; the SVG is
  // rendered at other sizes on demand.
  return wxBitmapBundle::FromSVG(svg.data(), bitmapSize);
}

}  // namespace

// Empty because the frame's controls are its children and are destroyed by wx, not through these
// pointers.
MonitorFrameBase::~MonitorFrameBase() = default;

bool MonitorFrameBase::Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                              const wxSize& size, long style, const wxString& name) {
  if (!wxFrame::Create(parent, id, title, pos, size, style, name)) return false;

  // The frame may not shrink below 240 by 240 dialog units in this frame's font, and it has no
  // maximum size.
  SetSizeHints(wxDLG_UNIT(this, wxSize(240, 240)), wxDefaultSize);
  wxBoxSizer* frameSizer = new wxBoxSizer(wxVERTICAL);

  // wxTB_HORZ_TEXT shows each tool's label beside its icon; the toolbar is placed in the frame's
  // sizer rather than attached with SetToolBar.
  m_toolBar = new wxToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTB_HORIZONTAL | wxTB_HORZ_TEXT);
  // The first three tools take stock art-provider bitmaps, and the Config tool takes an inflated
  // SVG.
  m_toolBar->AddTool(ID_NEW_DOMAIN_TOOL, "New Domain",
                     wxArtProvider::GetBitmapBundle(wxART_PLUS, wxART_TOOLBAR), wxNullBitmap, wxITEM_NORMAL,
                     "Monitor new doamin", "Monitor new doamin", nullptr);
  // The stock IDs wxID_SAVE and wxID_PREFERENCES mark the export and settings tools, while the
  // other two tools use the frame's own IDs.
  m_toolBar->AddTool(wxID_SAVE, "Export entity list",
                     wxArtProvider::GetBitmapBundle(wxART_FILE_SAVE, wxART_TOOLBAR), wxNullBitmap, wxITEM_NORMAL,
                     wxEmptyString, wxEmptyString, nullptr);
  m_toolBar->AddTool(ID_CAPTURED_DATA_TOOL, "Data Capture",
                     wxArtProvider::GetBitmapBundle(wxART_REPORT_VIEW, wxART_TOOLBAR), wxNullBitmap, wxITEM_NORMAL,
                     "Open Dialog for listing captured data", "Open Dialog for listing captured data", nullptr);
  m_toolBar->AddTool(wxID_PREFERENCES, "Config",
                     InflateSvg(preferences_icon_data, preferences_icon_size, preferences_icon_inflated_size,
                                wxSize(24, 24)),
                     wxNullBitmap, wxITEM_NORMAL, wxEmptyString, wxEmptyString, nullptr);
  // Realize must follow the last AddTool for the tools to be shown and sized.
  m_toolBar->Realize();
  frameSizer->Add(m_toolBar, 0, wxEXPAND, 0);

  m_mainSplitter = new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                        wxSP_3D | wxSP_LIVE_UPDATE);
  // Neither side of the main split can be narrower than 200 pixels.
  m_mainSplitter->SetMinimumPaneSize(200);
  frameSizer->Add(m_mainSplitter, 1, wxEXPAND, 0);

  // The initial width of 200 dialog units is converted with this frame's font, and the -1 height
  // is left to the splitter.
  m_leftSplitter = new wxSplitterWindow(m_mainSplitter, wxID_ANY, wxDefaultPosition,
                                        wxDLG_UNIT(this, wxSize(200, -1)), wxSP_3D | wxSP_LIVE_UPDATE);
  // The initial width is not a minimum: the main splitter's minimum pane
  // size bounds the column.
  m_leftSplitter->SetMinSize(wxDefaultSize);
  // Gravity 0 gives all extra height to the entity panel below, so the topic tree keeps its height
  // on resize.
  m_leftSplitter->SetSashGravity(0.0);
  // Each pane of this split keeps at least 30 pixels.
  m_leftSplitter->SetMinimumPaneSize(30);

  wxPanel* topicPanel = new wxPanel(m_leftSplitter, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
  wxBoxSizer* topicSizer = new wxBoxSizer(wxVERTICAL);
  // With the root hidden, the tree's first-level items show as its top rows.
  m_topicTree = new MonitorTreeCtrl(topicPanel, ID_TOPIC_TREE, wxDefaultPosition, wxDefaultSize, wxTR_HIDE_ROOT);
  topicSizer->Add(m_topicTree, 1, wxEXPAND | wxLEFT | wxRIGHT, 6);
  topicPanel->SetSizer(topicSizer);
  topicPanel->Layout();
  topicSizer->Fit(topicPanel);

  wxPanel* entityPanel = new wxPanel(m_leftSplitter, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
  wxBoxSizer* entitySizer = new wxBoxSizer(wxVERTICAL);
  // A separate small toolbar above the entity tabs that holds only the 12-by-12 settings tool.
  m_entityTreeToolBar = new wxToolBar(entityPanel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTB_HORIZONTAL);
  m_entityTreeToolBar->AddTool(ID_ENTITY_TREE_TOOL, wxEmptyString,
                               InflateSvg(settings_icon_data, settings_icon_size, settings_icon_inflated_size,
                                          wxSize(12, 12)),
                               wxNullBitmap, wxITEM_NORMAL, "Settings of Entity tree", "Settings of Entity tree",
                               nullptr);
  m_entityTreeToolBar->Realize();
  // It gets only a left border and no wxEXPAND, so the toolbar keeps its natural width at the left
  // edge.
  entitySizer->Add(m_entityTreeToolBar, 0, wxLEFT, 6);
  // The tabs sit at the bottom, under the trees.
  m_entityTreeNotebook = new wxNotebook(entityPanel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNB_BOTTOM);
  entitySizer->Add(m_entityTreeNotebook, 1, wxEXPAND, 0);

  wxPanel* byDomainPanel = new wxPanel(m_entityTreeNotebook, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                       wxTAB_TRAVERSAL);
  m_entityTreeNotebook->AddPage(byDomainPanel, "By Domain", false);
  byDomainPanel->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  wxBoxSizer* byDomainSizer = new wxBoxSizer(wxVERTICAL);
  // Both entity trees share ID_ENTITY_TREE, so a handler bound to that ID gets events from either
  // one and must tell them apart by the event's source object.
  m_entityTreeByDomain = new MonitorTreeCtrl(byDomainPanel, ID_ENTITY_TREE, wxDefaultPosition, wxDefaultSize,
                                             wxTR_HIDE_ROOT | wxTR_HAS_BUTTONS);
  byDomainSizer->Add(m_entityTreeByDomain, 1, wxEXPAND, 0);
  byDomainPanel->SetSizer(byDomainSizer);
  byDomainPanel->Layout();
  byDomainSizer->Fit(byDomainPanel);

  wxPanel* byIpPanel = new wxPanel(m_entityTreeNotebook, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                   wxTAB_TRAVERSAL);
  m_entityTreeNotebook->AddPage(byIpPanel, "By Ip", false);
  byIpPanel->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  wxBoxSizer* byIpSizer = new wxBoxSizer(wxVERTICAL);
  m_entityTreeByIp = new MonitorTreeCtrl(byIpPanel, ID_ENTITY_TREE, wxDefaultPosition, wxDefaultSize,
                                         wxTR_HIDE_ROOT | wxTR_HAS_BUTTONS);
  byIpSizer->Add(m_entityTreeByIp, 1, wxEXPAND, 0);
  byIpPanel->SetSizer(byIpSizer);
  byIpPanel->Layout();
  byIpSizer->Fit(byIpPanel);

  entityPanel->SetSizer(entitySizer);
  entityPanel->Layout();
  entitySizer->Fit(entityPanel);
  // The topic panel goes on top and the entity panel below; sash position 0 asks for the default,
  // halfway down.
  m_leftSplitter->SplitHorizontally(topicPanel, entityPanel, 0);

  m_rightSplitter = new wxSplitterWindow(m_mainSplitter, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                         wxSP_3D | wxSP_LIVE_UPDATE);
  // Gravity 1 sends every resize to the entity notebook on the left, so the grids keep their
  // width.
  m_rightSplitter->SetSashGravity(1.0);
  // Neither the entity notebook nor the grids may shrink below 150 pixels.
  m_rightSplitter->SetMinimumPaneSize(150);

  // Tabs can be dragged to split or reorder them and scroll when they overflow; a button lists
  // them all, and only the active tab shows a close button.
  m_entityNotebook = new wxAuiNotebook(m_rightSplitter, ID_ENTITY_NOTEBOOK, wxDefaultPosition, wxDefaultSize,
                                       wxAUI_NB_TOP | wxAUI_NB_TAB_SPLIT | wxAUI_NB_TAB_MOVE |
                                           wxAUI_NB_SCROLL_BUTTONS | wxAUI_NB_WINDOWLIST_BUTTON |
                                           wxAUI_NB_CLOSE_ON_ACTIVE_TAB);
  // The notebook takes ownership of the art object, so it is not deleted here.
  m_entityNotebook->SetArtProvider(new MonitorTabArt());

  m_gridNotebook = new wxNotebook(m_rightSplitter, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0);

  // The grid notebook's first page shows QoS and its second page shows status.
  wxPanel* qosPanel = new wxPanel(m_gridNotebook, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
  m_gridNotebook->AddPage(qosPanel, "QoS", false);
  qosPanel->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  wxBoxSizer* qosSizer = new wxBoxSizer(wxVERTICAL);
  // The description box is added once the grid has been sized: made with
  // it, the grid lays the box out at its "not sized yet" width (-12345),
  // which GTK reports as a negative size request.
  m_qosGridManager = new wxPropertyGridManager(qosPanel, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                               wxPG_LIMITED_EDITING | wxPG_SPLITTER_AUTO_CENTER);
  m_qosGridManager->SetWindowStyleFlag(m_qosGridManager->GetWindowStyleFlag() | wxPG_DESCRIPTION);
  // Mode buttons add the grid's toolbar for switching between categorized and alphabetic views,
  // and native double buffering is requested where the platform offers it.
  m_qosGridManager->SetExtraStyle(wxPG_EX_MODE_BUTTONS | wxPG_EX_NATIVE_DOUBLE_BUFFERING);
  qosSizer->Add(m_qosGridManager, 1, wxEXPAND, 0);
  // Three unnamed pages hold participant, writer and reader QoS, in that order: indices 0, 1 and 2
  // of the manager.
  m_participantQosPage = m_qosGridManager->AddPage(wxEmptyString, wxNullBitmap);
  m_writerQosPage = m_qosGridManager->AddPage(wxEmptyString, wxNullBitmap);
  m_readerQosPage = m_qosGridManager->AddPage(wxEmptyString, wxNullBitmap);
  qosPanel->SetSizer(qosSizer);
  qosPanel->Layout();
  qosSizer->Fit(qosPanel);

  wxPanel* statusPanel = new wxPanel(m_gridNotebook, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
  m_gridNotebook->AddPage(statusPanel, "Status", false);
  statusPanel->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  wxBoxSizer* statusSizer = new wxBoxSizer(wxVERTICAL);
  // Unlike the QoS grid, this one has no wxPG_LIMITED_EDITING and no description box.
  m_statusGridManager = new wxPropertyGridManager(statusPanel, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                                  wxPG_SPLITTER_AUTO_CENTER);
  m_statusGridManager->SetExtraStyle(wxPG_EX_MODE_BUTTONS | wxPG_EX_NATIVE_DOUBLE_BUFFERING);
  // The grid is the sizer's only item, so proportion 2 fills the panel just as 1 would.
  statusSizer->Add(m_statusGridManager, 2, wxEXPAND, 0);
  m_statusPage = m_statusGridManager->AddPage(wxEmptyString, wxNullBitmap);
  // A property appended after a category goes under that category, so each block of Appends below
  // fills the category created just before it.
  m_sampleSendingCategory = m_statusPage->Append(new wxPropertyCategory("Sample sending", "Sample sending"));
  // Sample counts and byte totals are integer properties that start at 0; the remaining values are
  // string properties that start empty, so they can show any text.
  m_sentSampleCountProperty = m_statusPage->Append(new wxIntProperty("sent sample count", wxEmptyString, 0));
  m_sentSampleCountChangeProperty = m_statusPage->Append(new wxIntProperty("sent sample count change", wxEmptyString, 0));
  m_sentSampleBytesProperty = m_statusPage->Append(new wxIntProperty("sent sample bytes", wxEmptyString, 0));
  m_sentSampleBytesChangeProperty = m_statusPage->Append(new wxIntProperty("sent sample bytes change", wxEmptyString, 0));
  m_sampleReceptionCategory = m_statusPage->Append(new wxPropertyCategory("Sample Reception", "Sample Reception"));
  m_recvSampleCountProperty = m_statusPage->Append(new wxIntProperty("recv sample count", wxEmptyString, 0));
  m_recvSampleCountChangeProperty = m_statusPage->Append(new wxIntProperty("recv sample count change", wxEmptyString, 0));
  m_recvSampleBytesProperty = m_statusPage->Append(new wxIntProperty("recv sample bytes", wxEmptyString, 0));
  m_recvSampleBytesChangeProperty = m_statusPage->Append(new wxIntProperty("recv sample bytes change", wxEmptyString, 0));
  m_processCategory = m_statusPage->Append(new wxPropertyCategory("Process", "Process"));
  m_userCpuTimeProperty = m_statusPage->Append(new wxStringProperty("user cpu time", wxEmptyString, wxEmptyString));
  m_kernelCpuTimeProperty = m_statusPage->Append(new wxStringProperty("kernel cpu time", wxEmptyString, wxEmptyString));
  m_physicalMemoryBytesProperty = m_statusPage->Append(new wxStringProperty("physical memory bytes", wxEmptyString, wxEmptyString));
  m_totalMemoryBytesProperty = m_statusPage->Append(new wxStringProperty("total memory bytes", wxEmptyString, wxEmptyString));
  m_multicastPacketCategory = m_statusPage->Append(new wxPropertyCategory("Mulicast Packet", "Mulicast Packet"));
  // Several properties share a label, such as sent packet count under the multicast, unicast and
  // shared-memory categories; the kept pointers reach each one without going through its label.
  m_multicastSentPacketCountProperty = m_statusPage->Append(new wxStringProperty("sent packet count", wxEmptyString, wxEmptyString));
  m_multicastSentPacketBytesProperty = m_statusPage->Append(new wxStringProperty("sent packet bytes", wxEmptyString, wxEmptyString));
  m_multicastRecvPacketCountProperty = m_statusPage->Append(new wxStringProperty("recv packet count", wxEmptyString, wxEmptyString));
  m_multicastRecvPacketBytesProperty = m_statusPage->Append(new wxStringProperty("recv packet bytes", wxEmptyString, wxEmptyString));
  m_unicastPacketCategory = m_statusPage->Append(new wxPropertyCategory("Unicast Packet", "Unicast Packet"));
  m_unicastSentPacketCountProperty = m_statusPage->Append(new wxStringProperty("sent packet count", wxEmptyString, wxEmptyString));
  m_unicastSentPacketBytesProperty = m_statusPage->Append(new wxStringProperty("sent packet bytes", wxEmptyString, wxEmptyString));
  m_unicastRecvPacketCountProperty = m_statusPage->Append(new wxStringProperty("recv packet count", wxEmptyString, wxEmptyString));
  m_unicastRecvPacketBytesProperty = m_statusPage->Append(new wxStringProperty("recv packet bytes", wxEmptyString, wxEmptyString));
  m_sharedMemoryPacketCategory = m_statusPage->Append(new wxPropertyCategory("Shared Memory Packet", "Shared Memory Packet"));
  m_sharedMemorySentPacketCountProperty = m_statusPage->Append(new wxStringProperty("sent packet count", wxEmptyString, wxEmptyString));
  m_sharedMemorySentPacketBytesProperty = m_statusPage->Append(new wxStringProperty("sent packet bytes", wxEmptyString, wxEmptyString));
  m_sharedMemoryRecvPacketCountProperty = m_statusPage->Append(new wxStringProperty("recv packet count", wxEmptyString, wxEmptyString));
  m_sharedMemoryRecvPacketBytesProperty = m_statusPage->Append(new wxStringProperty("recv packet bytes", wxEmptyString, wxEmptyString));
  // The categories from here down are named after the DDS entity statuses; the incompatible-QoS
  // blocks add the last policy id, and the rejected and lost sample blocks add the last reason.
  m_livelinessLostCategory = m_statusPage->Append(new wxPropertyCategory("LivelinessLostStatus", "LivelinessLostStatus"));
  m_livelinessLostCountProperty = m_statusPage->Append(new wxStringProperty("count", wxEmptyString, wxEmptyString));
  m_livelinessChangedCategory = m_statusPage->Append(new wxPropertyCategory("LivelinessChangedStatus", "LivelinessChangedStatus"));
  m_livelinessChangedAliveCountProperty = m_statusPage->Append(new wxStringProperty("alive count", wxEmptyString, wxEmptyString));
  m_livelinessChangedNotAliveCountProperty = m_statusPage->Append(new wxStringProperty("not alive count", wxEmptyString, wxEmptyString));
  m_offeredDeadlineMissedCategory = m_statusPage->Append(new wxPropertyCategory("OfferedDeadlineMissedStatus", "OfferedDeadlineMissedStatus"));
  m_offeredDeadlineMissedCountProperty = m_statusPage->Append(new wxStringProperty("count", wxEmptyString, wxEmptyString));
  m_requestedDeadlineMissedCategory = m_statusPage->Append(new wxPropertyCategory("RequestedDeadlineMissedStatus", "RequestedDeadlineMissedStatus"));
  m_requestedDeadlineMissedCountProperty = m_statusPage->Append(new wxStringProperty("count", wxEmptyString, wxEmptyString));
  m_offeredIncompatibleQosCategory = m_statusPage->Append(new wxPropertyCategory("OfferedIncompatibleQosStatus", "OfferedIncompatibleQosStatus"));
  m_offeredIncompatibleQosCountProperty = m_statusPage->Append(new wxStringProperty("count", wxEmptyString, wxEmptyString));
  m_offeredIncompatibleQosLastPolicyIdProperty = m_statusPage->Append(new wxStringProperty("last policy id", wxEmptyString, wxEmptyString));
  m_requestedIncompatibleQosCategory = m_statusPage->Append(new wxPropertyCategory("RequestedIncompatibleQosStatus", "RequestedIncompatibleQosStatus"));
  m_requestedIncompatibleQosCountProperty = m_statusPage->Append(new wxStringProperty("count", wxEmptyString, wxEmptyString));
  m_requestedIncompatibleQosLastPolicyIdProperty = m_statusPage->Append(new wxStringProperty("last policy id", wxEmptyString, wxEmptyString));
  m_publicationMatchedCategory = m_statusPage->Append(new wxPropertyCategory("PublicationMatchedStatus", "PublicationMatchedStatus"));
  m_publicationMatchedTotalCountProperty = m_statusPage->Append(new wxStringProperty("total count", wxEmptyString, wxEmptyString));
  m_publicationMatchedCurrentCountProperty = m_statusPage->Append(new wxStringProperty("current count", wxEmptyString, wxEmptyString));
  m_subscriptionMatchedCategory = m_statusPage->Append(new wxPropertyCategory("SubscriptionMatchedStatus", "SubscriptionMatchedStatus"));
  m_subscriptionMatchedTotalCountProperty = m_statusPage->Append(new wxStringProperty("total count", wxEmptyString, wxEmptyString));
  m_subscriptionMatchedCurrentCountProperty = m_statusPage->Append(new wxStringProperty("current count", wxEmptyString, wxEmptyString));
  m_sampleRejectedCategory = m_statusPage->Append(new wxPropertyCategory("SampleRejectedStatus", "SampleRejectedStatus"));
  m_sampleRejectedCountProperty = m_statusPage->Append(new wxStringProperty("count", wxEmptyString, wxEmptyString));
  m_sampleRejectedLastReasonProperty = m_statusPage->Append(new wxStringProperty("last reason", wxEmptyString, wxEmptyString));
  m_sampleLostCategory = m_statusPage->Append(new wxPropertyCategory("SampleLostStatus", "SampleLostStatus"));
  m_sampleLostCountProperty = m_statusPage->Append(new wxStringProperty("count", wxEmptyString, wxEmptyString));
  m_sampleLostLastReasonProperty = m_statusPage->Append(new wxStringProperty("last reason", wxEmptyString, wxEmptyString));
  statusPanel->SetSizer(statusSizer);
  statusPanel->Layout();
  statusSizer->Fit(statusPanel);

  // The entity notebook goes on the left and the grids on the right, with the sash halfway by
  // default.
  m_rightSplitter->SplitVertically(m_entityNotebook, m_gridNotebook, 0);
  m_mainSplitter->SplitVertically(m_leftSplitter, m_rightSplitter, 0);
  // Asks for a 1-pixel left column; the 200-pixel minimum pane size set above raises it to at
  // least 200, and true repaints at once.
  m_mainSplitter->SetSashPosition(1, true);

  // The sizer is set after every child exists, and Layout then places the toolbar and main
  // splitter.
  SetSizer(frameSizer);
  Layout();

  // A single status field in the default style, which the frame keeps outside its sizer's area.
  m_statusBar = CreateStatusBar(1, wxSTB_DEFAULT_STYLE, wxID_ANY);

  Centre(wxBOTH);
  return true;
}

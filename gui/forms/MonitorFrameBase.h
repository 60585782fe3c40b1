// Layout of the main window. Written in the shape of generated layout code:
// created in two steps, a pointer to every control that other code fills,
// no logic of its own.
#pragma once

#include <wx/aui/auibook.h>
#include <wx/frame.h>
#include <wx/notebook.h>
#include <wx/propgrid/manager.h>
#include <wx/propgrid/propgrid.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/treectrl.h>

#include "MonitorTreeCtrl.h"

// The IDs start one above wxID_HIGHEST, so they stay clear of the IDs the library reserves. Each
// one after it counts up in declared order, so ID_CAPTURED_DATA_TOOL is wxID_HIGHEST + 1 and
// ID_TOPIC_TREE is wxID_HIGHEST + 6. The enum sits at namespace scope, so every file that includes
// this header sees these names.
enum {
  ID_CAPTURED_DATA_TOOL = wxID_HIGHEST + 1,
  ID_ENTITY_NOTEBOOK,
  ID_ENTITY_TREE,
  ID_ENTITY_TREE_TOOL,
  ID_NEW_DOMAIN_TOOL,
  ID_TOPIC_TREE,
};

// Creation takes two steps. The default constructor leaves every pointer below at its nullptr
// initializer, and the window exists only after Create returns true. Code that reads these members
// before then, or after a failed Create, gets null.
class MonitorFrameBase : public wxFrame {
public:
  MonitorFrameBase() = default;
  // The destructor is declared here but defined elsewhere. Child windows are destroyed by
  // wxWidgets together with their parent, so the window pointers below become dangling once the
  // frame is gone.
  ~MonitorFrameBase() override;

  // With the defaults, the window opens at 720 by 480 pixels, uses the standard frame style plus
  // wxTAB_TRAVERSAL, and has the window name "frame". Following the wxWidgets two-step convention,
  // a false result means the native window was not created.
  bool Create(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = wxEmptyString,
              const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(720, 480),
              long style = wxDEFAULT_FRAME_STYLE | wxTAB_TRAVERSAL, const wxString& name = "frame");

protected:
  // The entity notebook is an AUI notebook, while the two notebooks below are plain wxNotebook.
  // Code that works on one kind of notebook cannot be moved to the other unchanged.
  wxAuiNotebook* m_entityNotebook = nullptr;
  wxNotebook* m_gridNotebook = nullptr;
  wxNotebook* m_entityTreeNotebook = nullptr;
  // The property pointers come in runs. Each run starts with a member named Category, followed by
  // the members whose names share that prefix. The "Change" members sit next to their running
  // totals for sent and received sample counts and bytes.
  wxPGProperty* m_sampleSendingCategory = nullptr;
  wxPGProperty* m_sentSampleCountProperty = nullptr;
  wxPGProperty* m_sentSampleCountChangeProperty = nullptr;
  wxPGProperty* m_sentSampleBytesProperty = nullptr;
  wxPGProperty* m_sentSampleBytesChangeProperty = nullptr;
  wxPGProperty* m_sampleReceptionCategory = nullptr;
  wxPGProperty* m_recvSampleCountProperty = nullptr;
  wxPGProperty* m_recvSampleCountChangeProperty = nullptr;
  wxPGProperty* m_recvSampleBytesProperty = nullptr;
  wxPGProperty* m_recvSampleBytesChangeProperty = nullptr;
  wxPGProperty* m_processCategory = nullptr;
  wxPGProperty* m_userCpuTimeProperty = nullptr;
  wxPGProperty* m_kernelCpuTimeProperty = nullptr;
  wxPGProperty* m_physicalMemoryBytesProperty = nullptr;
  wxPGProperty* m_totalMemoryBytesProperty = nullptr;
  wxPGProperty* m_multicastPacketCategory = nullptr;
  wxPGProperty* m_multicastSentPacketCountProperty = nullptr;
  wxPGProperty* m_multicastSentPacketBytesProperty = nullptr;
  wxPGProperty* m_multicastRecvPacketCountProperty = nullptr;
  wxPGProperty* m_multicastRecvPacketBytesProperty = nullptr;
  wxPGProperty* m_unicastPacketCategory = nullptr;
  wxPGProperty* m_unicastSentPacketCountProperty = nullptr;
  wxPGProperty* m_unicastSentPacketBytesProperty = nullptr;
  wxPGProperty* m_unicastRecvPacketCountProperty = nullptr;
  wxPGProperty* m_unicastRecvPacketBytesProperty = nullptr;
  wxPGProperty* m_sharedMemoryPacketCategory = nullptr;
  wxPGProperty* m_sharedMemorySentPacketCountProperty = nullptr;
  wxPGProperty* m_sharedMemorySentPacketBytesProperty = nullptr;
  wxPGProperty* m_sharedMemoryRecvPacketCountProperty = nullptr;
  wxPGProperty* m_sharedMemoryRecvPacketBytesProperty = nullptr;
  wxPGProperty* m_livelinessLostCategory = nullptr;
  wxPGProperty* m_livelinessLostCountProperty = nullptr;
  wxPGProperty* m_livelinessChangedCategory = nullptr;
  wxPGProperty* m_livelinessChangedAliveCountProperty = nullptr;
  wxPGProperty* m_livelinessChangedNotAliveCountProperty = nullptr;
  wxPGProperty* m_offeredDeadlineMissedCategory = nullptr;
  wxPGProperty* m_offeredDeadlineMissedCountProperty = nullptr;
  wxPGProperty* m_requestedDeadlineMissedCategory = nullptr;
  wxPGProperty* m_requestedDeadlineMissedCountProperty = nullptr;
  wxPGProperty* m_offeredIncompatibleQosCategory = nullptr;
  wxPGProperty* m_offeredIncompatibleQosCountProperty = nullptr;
  // The LastPolicyId and LastReason members stand beside a count in their run, so each of those
  // runs holds two values rather than one.
  wxPGProperty* m_offeredIncompatibleQosLastPolicyIdProperty = nullptr;
  wxPGProperty* m_requestedIncompatibleQosCategory = nullptr;
  wxPGProperty* m_requestedIncompatibleQosCountProperty = nullptr;
  wxPGProperty* m_requestedIncompatibleQosLastPolicyIdProperty = nullptr;
  wxPGProperty* m_publicationMatchedCategory = nullptr;
  wxPGProperty* m_publicationMatchedTotalCountProperty = nullptr;
  wxPGProperty* m_publicationMatchedCurrentCountProperty = nullptr;
  wxPGProperty* m_subscriptionMatchedCategory = nullptr;
  wxPGProperty* m_subscriptionMatchedTotalCountProperty = nullptr;
  wxPGProperty* m_subscriptionMatchedCurrentCountProperty = nullptr;
  wxPGProperty* m_sampleRejectedCategory = nullptr;
  wxPGProperty* m_sampleRejectedCountProperty = nullptr;
  wxPGProperty* m_sampleRejectedLastReasonProperty = nullptr;
  wxPGProperty* m_sampleLostCategory = nullptr;
  wxPGProperty* m_sampleLostCountProperty = nullptr;
  wxPGProperty* m_sampleLostLastReasonProperty = nullptr;
  // There are two grid managers: one for QoS, holding the reader, writer and participant pages,
  // and one for status, holding m_statusPage. Each page pointer belongs with the manager whose
  // name it matches.
  wxPropertyGridManager* m_qosGridManager = nullptr;
  wxPropertyGridManager* m_statusGridManager = nullptr;
  wxPropertyGridPage* m_readerQosPage = nullptr;
  wxPropertyGridPage* m_writerQosPage = nullptr;
  wxPropertyGridPage* m_participantQosPage = nullptr;
  wxPropertyGridPage* m_statusPage = nullptr;
  // Three splitters divide the window. Their nesting is not fixed by this declaration.
  wxSplitterWindow* m_leftSplitter = nullptr;
  wxSplitterWindow* m_mainSplitter = nullptr;
  wxSplitterWindow* m_rightSplitter = nullptr;
  wxStatusBar* m_statusBar = nullptr;
  wxToolBar* m_entityTreeToolBar = nullptr;
  wxToolBar* m_toolBar = nullptr;
  // Two of the three MonitorTreeCtrl members list entities, one by domain and one by IP. The third
  // lists topics. The enum above gives ID_ENTITY_TREE and ID_TOPIC_TREE for trees like these.
  MonitorTreeCtrl* m_entityTreeByDomain = nullptr;
  MonitorTreeCtrl* m_entityTreeByIp = nullptr;
  MonitorTreeCtrl* m_topicTree = nullptr;
};

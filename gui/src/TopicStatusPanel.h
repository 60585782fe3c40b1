// The notebook page of one topic (domain id, topic name, type name): its
// writers and readers as a graph and a list, kept live from the engine, and
// one capture of the topic with its newest sample decoded as text.
#pragma once

#include "TopicStatusPanelUi.h"

#include "AnyMonitorWatcher.h"
#include "CaptureStorageId.h"
#include "DrainTarget.h"
#include "PendingChanges.h"

#include <wx/timer.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class EndpointInfo;
class GraphicalViewEvent;
class Monitor;
class wxThreadEvent;

class TopicStatusPanel : public TopicStatusPanelUi, public AnyMonitorWatcher, public DrainTarget {
public:
  // Subscribes the page to the Monitor, then fills it from the registry.
  TopicStatusPanel(wxWindow* parent, int id, int domainId, const wxString& topicName, const wxString& typeName);
  // Unsubscribes first. A capture the page started keeps running.
  ~TopicStatusPanel() override;

  int GetDomainId() const { return m_domainId; }
  const wxString& GetTopicName() const { return m_topicName; }
  const wxString& GetTypeName() const { return m_typeName; }

  // Capturing (true) or idle (false): the buttons follow; idle forgets the
  // capture's id.
  void SetSubscribeMode(bool subscribed);

  // Watcher operations (middleware threads): they only mark the Guid as
  // changed (no look-up, no lock of the Monitor's); DrainPending looks the
  // record up, keeps what belongs on the page and applies the change.
  void OnParticipantDiscovered(const Guid& guid) override;
  void OnDataWriterDiscovered(const Guid& guid) override;
  void OnDataReaderDiscovered(const Guid& guid) override;
  void OnDataReaderDisposed(const Guid& guid) override;
  void OnDataWriterDisposed(const Guid& guid) override;
  void OnDataReaderQosChanged(const Guid& guid) override;
  void OnDataWriterQosChanged(const Guid& guid) override;

  // Applies the marked changes, looking each entity up again in the
  // registry, until `deadline` (GUI thread, the main frame's drain).
  bool DrainPending(std::chrono::steady_clock::time_point deadline) override;
  size_t GetPendingCount() const { return m_pending.Size(); }

protected:
  void OnBtnSubscribeClicked(wxCommandEvent& event);
  void OnBtnUnsubscribeClicked(wxCommandEvent& event);
  void OnEntityListSelectionChanged(wxDataViewEvent& event);
  void OnLogicalViewSelectionChanged(GraphicalViewEvent& event);
  void OnSubscribeUpdated(wxThreadEvent& event);
  void OnSubscribeStopped(wxThreadEvent& event);

  // Decodes and shows the newest sample of the page's capture; at most one
  // is waiting at a time (OnSubscribeUpdated). It first tells the
  // application that the capture's notice is taken, so that a sample stored
  // from then on brings a new one.
  virtual void ShowLatestSample();
  // Runs a display that waits for the display interval to pass.
  wxTimer m_sampleDisplayTimer;

private:
  struct EndpointHash {
    size_t operator()(const std::shared_ptr<EndpointInfo>& p) const noexcept {
      return std::hash<const EndpointInfo*>()(p.get());
    }
  };

  // The endpoint matches the page: user-defined, of the page's topic and
  // type name, with its participant in the registry and in the page's
  // domain. Called with the entity lock held.
  bool IsPageEndpoint(const std::shared_ptr<EndpointInfo>& endpoint) const;
  // Adds an endpoint the page does not know yet (by Guid); nothing for one
  // it knows.
  void AddKnownEndpoint(const std::shared_ptr<EndpointInfo>& endpoint, bool isWriter);
  void RemoveKnownEndpoint(const Guid& guid, const std::shared_ptr<EndpointInfo>& endpoint);
  // The meta string a new capture uses: that of the most recently added
  // live writer that has one, else of the most recently added endpoint
  // that has one; empty when none has.
  std::string ChooseMetaString() const;
  // Brings the page to the registry's state of one entity.
  void Apply(const PendingChanges::Change& change);
  // The sample text now shown, and its replacement by `text`: only the part
  // between their common beginning and end is replaced.
  void ReplaceSampleText(const wxString& text);

  int m_domainId;
  wxString m_topicName;
  wxString m_typeName;
  bool m_subscribed = false;
  CaptureStorageId m_captureStorageId;
  std::unordered_set<std::shared_ptr<EndpointInfo>, EndpointHash> m_knownEndpoints;
  std::unordered_set<Guid> m_knownGuids;
  PendingChanges m_pending;
  std::vector<PendingChanges::Change> m_slice;
  wxString m_sampleText;  // what m_textSample shows

  // The application's Monitor, which the page is subscribed to.
  Monitor* m_monitor;
  // When each known endpoint was added (a running count), for the choice of
  // the meta string.
  std::unordered_map<const EndpointInfo*, uint64_t> m_addOrder;
  uint64_t m_addCount = 0;
  // A display of the newest sample is queued (or waits for its timer) and
  // has not run yet; while it waits, the application sends no notice.
  bool m_sampleDisplayQueued = false;
  // Displays are at least this far apart; a notice that comes sooner waits
  // for the timer.
  static constexpr std::chrono::milliseconds kSampleDisplayInterval{100};
  std::chrono::steady_clock::time_point m_lastSampleDisplay;

  wxDECLARE_EVENT_TABLE();
};

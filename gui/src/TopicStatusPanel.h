// The notebook page of one topic (domain id, topic name, type name): its
// writers and readers as a graph and a list, kept live from the engine, and
// one capture of the topic with its newest sample decoded as text.
#pragma once

#include "TopicStatusPanelUi.h"

#include "AnyMonitorWatcher.h"
#include "CaptureStorageId.h"

#include <wx/timer.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>

class EndpointInfo;
class GraphicalViewEvent;
class Monitor;
class wxThreadEvent;

class TopicStatusPanel : public TopicStatusPanelUi, public AnyMonitorWatcher {
public:
  // Fills the page from the registry and subscribes it to the Monitor.
  TopicStatusPanel(wxWindow* parent, int id, int domainId, const wxString& topicName, const wxString& typeName);
  // Unsubscribes first. A capture the page started keeps running.
  ~TopicStatusPanel() override;

  int GetDomainId() const { return m_domainId; }
  const wxString& GetTopicName() const { return m_topicName; }
  const wxString& GetTypeName() const { return m_typeName; }

  // Capturing (true) or idle (false): the buttons follow; idle forgets the
  // capture's id.
  void SetSubscribeMode(bool subscribed);

  // Watcher operations (middleware threads): they filter, look the record up
  // and queue the page's work for the GUI thread.
  void OnParticipantDiscovered(const Guid& guid) override;
  void OnDataWriterDiscovered(const Guid& guid) override;
  void OnDataReaderDiscovered(const Guid& guid) override;
  void OnDataReaderDisposed(const Guid& guid) override;
  void OnDataWriterDisposed(const Guid& guid) override;
  void OnDataReaderQosChanged(const Guid& guid) override;
  void OnDataWriterQosChanged(const Guid& guid) override;

protected:
  void OnBtnSubscribeClicked(wxCommandEvent& event);
  void OnBtnUnsubscribeClicked(wxCommandEvent& event);
  void OnEntityListSelectionChanged(wxDataViewEvent& event);
  void OnLogicalViewSelectionChanged(GraphicalViewEvent& event);
  void OnSubscribeUpdated(wxThreadEvent& event);
  void OnSubscribeStopped(wxThreadEvent& event);

  // Decodes and shows the newest sample of the page's capture; queued at
  // most once at a time by OnSubscribeUpdated.
  virtual void ShowLatestSample();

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
  // The endpoint's record when it is still in the registry, disposed and
  // user-defined (the condition under which a queued removal goes on).
  bool IsStillDisposed(const Guid& guid) const;
  void AddKnownEndpoint(const std::shared_ptr<EndpointInfo>& endpoint, bool isWriter);
  void RemoveKnownEndpoint(const Guid& guid, const std::shared_ptr<EndpointInfo>& endpoint);
  // The meta string a new capture uses: that of the most recently added
  // live writer that has one, else of the most recently added endpoint
  // that has one; empty when none has.
  std::string ChooseMetaString() const;

  int m_domainId;
  wxString m_topicName;
  wxString m_typeName;
  bool m_subscribed = false;
  CaptureStorageId m_captureStorageId;
  std::unordered_set<std::shared_ptr<EndpointInfo>, EndpointHash> m_knownEndpoints;

  // The application's Monitor, which the page is subscribed to.
  Monitor* m_monitor;
  // When each known endpoint was added (a running count), for the choice of
  // the meta string.
  std::unordered_map<const EndpointInfo*, uint64_t> m_addOrder;
  uint64_t m_addCount = 0;
  // A display of the newest sample is queued (or waits for its timer) and
  // has not run yet.
  bool m_sampleDisplayQueued = false;
  // Displays are at least this far apart; a notice that comes sooner waits
  // for the timer.
  static constexpr std::chrono::milliseconds kSampleDisplayInterval{100};
  std::chrono::steady_clock::time_point m_lastSampleDisplay;
  wxTimer m_sampleDisplayTimer;

  wxDECLARE_EVENT_TABLE();
};

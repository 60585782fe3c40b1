/*
 * Gives IMonitorWatcher an empty body for discovery, QoS change, statistics update and disposal
 * events, each of which takes the Guid of the participant, writer or reader concerned, so that a
 * subclass overrides only the events it handles.
 */
#pragma once

#include "IMonitorWatcher.h"

// A watcher whose operations do nothing; derive from it and override what
// is needed.
class AnyMonitorWatcher : public IMonitorWatcher {
 public:
  void OnParticipantDiscovered(Guid const&) override {}
  void OnDataWriterDiscovered(Guid const&) override {}
  void OnDataReaderDiscovered(Guid const&) override {}
  void OnDataWriterQosChanged(Guid const&) override {}
  void OnDataReaderQosChanged(Guid const&) override {}
  void OnParticipantStatUpdated(Guid const&) override {}
  void OnDataWriterStatUpdated(Guid const&) override {}
  void OnDataReaderStatUpdated(Guid const&) override {}
  void OnParticipantDisposed(Guid const&) override {}
  void OnDataReaderDisposed(Guid const&) override {}
  void OnDataWriterDisposed(Guid const&) override {}
};

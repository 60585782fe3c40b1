#pragma once

#include "Guid.h"

// Observer of the Monitor's registry. Operations run on middleware threads;
// they must not wait for the GUI thread: they queue their work for it
// instead. When a disposal operation runs the record's m_disposed is already
// true; when a discovery or QoS-change operation runs the record already
// holds the data that caused it.
//
// Every operation runs under the Monitor's dispatch lock. The discovery,
// disposal and QoS-change operations run while the Monitor's entity lock is
// held too (records may be looked up again on the same thread); the
// statistics operations (which participant descriptions raise as well) run
// without it and must not take it: the entity lock comes before the dispatch
// lock, never after it. The cheapest watcher only marks what changed and
// looks the record up later, on its own thread.
class IMonitorWatcher {
 public:
  virtual void OnParticipantDiscovered(Guid const& guid) = 0;
  virtual void OnDataWriterDiscovered(Guid const& guid) = 0;
  virtual void OnDataReaderDiscovered(Guid const& guid) = 0;
  virtual void OnDataWriterQosChanged(Guid const& guid) = 0;
  virtual void OnDataReaderQosChanged(Guid const& guid) = 0;
  virtual void OnParticipantStatUpdated(Guid const& guid) = 0;
  virtual void OnDataWriterStatUpdated(Guid const& guid) = 0;
  virtual void OnDataReaderStatUpdated(Guid const& guid) = 0;
  virtual void OnParticipantDisposed(Guid const& guid) = 0;
  virtual void OnDataReaderDisposed(Guid const& guid) = 0;
  virtual void OnDataWriterDisposed(Guid const& guid) = 0;

 protected:
  // Watchers are never deleted through this interface.
  ~IMonitorWatcher() = default;
};

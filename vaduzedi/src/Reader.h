// Reader: base of the layer's data readers. It owns the reader's listener
// record and listener context. Swapping the listener never waits for a
// running listener call (the record is copied under a short lock and called
// outside it); only WaitForListenerCalls, used when the reader or its
// participant is deleted, waits.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "Entity.h"
#include "Handles.h"
#include "Sequences.h"

namespace vaduzedi {

class Subscriber;

class Reader : public _dds_DataReader, public Entity {
 public:
  Reader(std::string name, Subscriber* subscriber);
  ~Reader() override;

  _dds_DataReader* Handle() { return this; }
  const std::string& Name() const { return m_name; }
  // The subscriber outlives its readers.
  Subscriber* GetSubscriber() const { return m_subscriber; }

  // Installs a copy of the listener (NULL or a mask without the
  // data-available bit removes it). Never waits.
  void SetListener(const dds_DataReaderListener* listener, dds_StatusMask mask);
  void SetListenerContext(void* context);
  void* GetListenerContext() const;
  bool HasListener() const;

  // Calls the data-available listener, if one is installed, on the calling
  // thread. Returns false when none was installed.
  bool NotifyDataAvailable();
  // Blocks until no listener call of this reader runs, except one running
  // on the calling thread itself.
  void WaitForListenerCalls();

  // Loaned take: at most max_samples samples (all when max_samples <= 0).
  // The state masks use the API's values (0xffff = any).
  virtual int Take(dds_DataSeq* data, dds_SampleInfoSeq* infos, int32_t max_samples,
                   uint32_t sample_states, uint32_t view_states, uint32_t instance_states) = 0;
  // Returns the loan of the preceding take; the sequences become empty.
  int ReturnLoan(dds_DataSeq* data, dds_SampleInfoSeq* infos);

 protected:
  // Called after the listener or its context changed (outside the lock).
  virtual void ListenerChanged() {}

 private:
  const std::string m_name;
  Subscriber* const m_subscriber;

  mutable std::mutex m_mutex;
  std::condition_variable m_idle;
  dds_DataReaderListener_data_available_fn m_onDataAvailable = nullptr;
  void* m_context = nullptr;
  int m_callsInFlight = 0;
  std::thread::id m_callingThread;
};

}  // namespace vaduzedi

/*
 * Implements the reader's listener bookkeeping and loan return. The data-available callback and
 * its context sit under one mutex. NotifyDataAvailable copies the callback out and calls it
 * unlocked while counting calls in flight. WaitForListenerCalls blocks on the condition variable
 * until that count drops, so a deleting thread can wait for running calls. ReturnLoan accepts only
 * a loan this reader lent.
 */
#include "Reader.h"

namespace vaduzedi {

Reader::Reader(std::string name, Subscriber* subscriber)
    : Entity(EntityKind::Reader), m_name(std::move(name)), m_subscriber(subscriber) {}

Reader::~Reader() = default;

void Reader::SetListener(const dds_DataReaderListener* listener, dds_StatusMask mask) {
  dds_DataReaderListener_data_available_fn fn = nullptr;
  // A listener is kept only when its mask includes the data-available bit; otherwise fn stays null
  // and any installed callback is removed.
  if (listener && (mask & dds_DATA_AVAILABLE_STATUS)) fn = listener->on_data_available;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_onDataAvailable = fn;
  }
  ListenerChanged();
}

void Reader::SetListenerContext(void* context) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_context = context;
  }
  ListenerChanged();
}

void* Reader::GetListenerContext() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_context;
}

bool Reader::HasListener() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_onDataAvailable != nullptr;
}

bool Reader::NotifyDataAvailable() {
  dds_DataReaderListener_data_available_fn fn;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    fn = m_onDataAvailable;
    if (!fn) return false;
    ++m_callsInFlight;
    // Recording the thread lets WaitForListenerCalls, called from inside the listener, skip
    // waiting for the call it is itself part of.
    m_callingThread = std::this_thread::get_id();
  }
  fn(Handle());
  // Notify under the lock: once a waiter sees no call in flight it may
  // destroy the reader, so this thread must not touch it after unlocking.
  std::lock_guard<std::mutex> lock(m_mutex);
  if (--m_callsInFlight == 0) m_callingThread = std::thread::id();
  m_idle.notify_all();
  return true;
}

void Reader::WaitForListenerCalls() {
  std::unique_lock<std::mutex> lock(m_mutex);
  m_idle.wait(lock, [this] {
    // A count of 1 on the calling thread is the listener waiting on its own reader; waiting for
    // that call would never end.
    return m_callsInFlight == 0 || (m_callsInFlight == 1 && m_callingThread == std::this_thread::get_id());
  });
}

int Reader::ReturnLoan(dds_DataSeq* data, dds_SampleInfoSeq* infos) {
  if (!data || !infos) return dds_RETCODE_BAD_PARAMETER;
  // A sequence with no loan, or with a loan whose owner is another reader's handle, is refused and
  // left unchanged.
  if (!data->loan || data->loan->Owner() != static_cast<const void*>(Handle()))
    return dds_RETCODE_PRECONDITION_NOT_MET;
  data->items.clear();
  data->loan.reset();
  infos->items.clear();
  return dds_RETCODE_OK;
}

}  // namespace vaduzedi

/*
 * One worker thread consumes a FIFO of calls. Post appends under the mutex and returns a ticket
 * equal to the running count of posts. Run pops each call, executes it with the mutex released,
 * and then raises m_done. Because calls end strictly in post order, m_done >= ticket means that
 * call and all before it have ended, which is all that Wait, WaitAll and Idle compare. The
 * destructor sets m_stop, but Run returns only once the queue is empty, so calls already queued
 * still run before the join.
 */
#include "MiddlewareWorker.h"

#include <wx/app.h>
#include <wx/thread.h>
#include <wx/utils.h>

#include <chrono>
#include <utility>

namespace guitest {

// A function-local static: built on the first call and destroyed at program exit, which stops and
// joins the thread.
MiddlewareWorker& MiddlewareWorker::Instance() {
  static MiddlewareWorker worker;
  return worker;
}

// m_thread is declared last, so every other member is initialised before Run starts using them.
MiddlewareWorker::MiddlewareWorker() : m_thread([this] { Run(); }) {}

MiddlewareWorker::~MiddlewareWorker() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = true;
  }
  m_wake.notify_all();
  m_thread.join();
}

uint64_t MiddlewareWorker::Post(std::function<void()> call) {
  uint64_t ticket;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.push_back(std::move(call));
    // The first post gets ticket 1, the third gets 3, matching the value m_done reaches when that
    // call ends.
    ticket = ++m_posted;
  }
  m_wake.notify_one();
  return ticket;
}

void MiddlewareWorker::Wait(uint64_t ticket, bool processEvents) {
  // Off the GUI thread, or when asked not to, it blocks on m_ended without touching the toolkit.
  if (!processEvents || !wxThread::IsMain()) {
    // Another thread of the test (a feeder of its own) only waits.
    std::unique_lock<std::mutex> lock(m_mutex);
    m_ended.wait(lock, [&] { return m_done >= ticket; });
    return;
  }
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      if (m_done >= ticket) return;
      // A short wait, then a round of the GUI thread's own work.
      if (m_ended.wait_for(lock, std::chrono::milliseconds(1), [&] { return m_done >= ticket; })) return;
    }
    if (wxTheApp != nullptr) {
      wxTheApp->ProcessPendingEvents();
      wxYieldIfNeeded();
    }
  }
}

void MiddlewareWorker::WaitAll(bool processEvents) {
  uint64_t posted;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Only calls posted up to this point are waited for; calls posted by GUI work processed during
    // the wait are not.
    posted = m_posted;
  }
  Wait(posted, processEvents);
}

bool MiddlewareWorker::Idle() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_done == m_posted;
}

void MiddlewareWorker::Run() {
  std::unique_lock<std::mutex> lock(m_mutex);
  for (;;) {
    m_wake.wait(lock, [&] { return m_stop || !m_calls.empty(); });
    if (m_calls.empty()) return;  // stopping, nothing left
    std::function<void()> call = std::move(m_calls.front());
    m_calls.pop_front();
    lock.unlock();
    // Runs without the lock so that Post and Wait are not blocked during a long call.
    call();
    // Destroys the call's captures before m_done is raised, so a waiter returns only after they
    // are gone.
    call = nullptr;
    lock.lock();
    ++m_done;
    m_ended.notify_all();
  }
}

}  // namespace guitest

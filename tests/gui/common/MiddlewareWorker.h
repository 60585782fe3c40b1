// The harness's stand-in for the middleware's threads: one persistent thread
// that runs the calls it is given one after the other, in the order given,
// while the GUI thread goes on with its own work.
//
// Post queues a call and returns at once; Wait returns when every call
// posted so far has ended, and meanwhile keeps the GUI thread's event
// processing going (pending events, timers, idle), so page and frame code
// runs while a dispatch does. A call must own what it reads (capture by
// value) unless the poster waits for it before its data goes.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace guitest {

class MiddlewareWorker {
 public:
  // The worker of the test process, started on first use.
  static MiddlewareWorker& Instance();

  MiddlewareWorker();
  ~MiddlewareWorker();
  MiddlewareWorker(MiddlewareWorker const&) = delete;
  MiddlewareWorker& operator=(MiddlewareWorker const&) = delete;

  // Queues `call`; its number, counted from 1.
  uint64_t Post(std::function<void()> call);
  // Returns once the call numbered `ticket` and every call before it have
  // ended; on the GUI thread it processes GUI events meanwhile, unless
  // `processEvents` is false.
  void Wait(uint64_t ticket, bool processEvents = true);
  // Waits for everything posted so far.
  void WaitAll(bool processEvents = true);
  // True once every call posted so far has ended.
  bool Idle() const;

 private:
  void Run();

  mutable std::mutex m_mutex;
  std::condition_variable m_wake;
  std::condition_variable m_ended;
  std::deque<std::function<void()>> m_calls;
  uint64_t m_posted = 0;
  uint64_t m_done = 0;
  bool m_stop = false;
  std::thread m_thread;
};

}  // namespace guitest

/*
 * Runs every monitoring publisher on one process-wide thread, created by the first call to
 * Instance. Each round gathers jobs under the mutex: a first round for new entries, a scan for
 * poked ones, and scan plus statistics for entries whose time has come. Each job then runs with
 * the mutex released. m_busy names the publisher being run, so Remove can wait until the thread
 * has left it. Entry ids keep a stale job from running a publisher removed meanwhile, even if a
 * new one takes its address. Every statistics job of a round shares one CPU and memory sample.
 */
#include "MonitoringPublisherThread.h"

#include <pthread.h>

#include <algorithm>

#include "MonitoringPublisher.h"

namespace vaduzedi {

MonitoringPublisherThread& MonitoringPublisherThread::Instance() {
  // Never destroyed: participants may still be deleted while the process
  // exits, after static destructors have run.
  static MonitoringPublisherThread* instance = new MonitoringPublisherThread();
  return *instance;
}

// m_thread is the last member, so every other member is built before Run starts using them.
MonitoringPublisherThread::MonitoringPublisherThread() { m_thread = std::thread([this] { Run(); }); }

MonitoringPublisherThread::~MonitoringPublisherThread() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = true;
  }
  m_cv.notify_all();
  if (m_thread.joinable()) m_thread.join();
}

void MonitoringPublisherThread::Add(MonitoringPublisher* publisher,
                                    std::chrono::steady_clock::time_point firstStatistics) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    Entry e;
    e.publisher = publisher;
    // Ids only grow, so each Add gets an id no earlier entry had.
    e.id = ++m_lastId;
    e.nextStatistics = firstStatistics;
    m_entries.push_back(e);
    // Set under the lock so a thread busy in a round loops again instead of sleeping past the new
    // work.
    m_wake = true;
  }
  m_cv.notify_one();
}

void MonitoringPublisherThread::Poke(MonitoringPublisher* publisher) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = std::find_if(m_entries.begin(), m_entries.end(),
                           [publisher](const Entry& e) { return e.publisher == publisher; });
    if (it == m_entries.end()) return;
    it->poked = true;
    m_wake = true;
  }
  m_cv.notify_one();
}

void MonitoringPublisherThread::Remove(MonitoringPublisher* publisher) {
  std::unique_lock<std::mutex> lock(m_mutex);
  m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                 [publisher](const Entry& e) { return e.publisher == publisher; }),
                  m_entries.end());
  // The entry is already gone, so no later job starts for it; this waits only for a job already
  // running. Called from the thread itself, m_busy would stay this publisher and the wait would
  // never end.
  m_idleCv.wait(lock, [this, publisher] { return m_busy != publisher; });
}

const ProcessStatistics::Sample& MonitoringPublisherThread::RoundCpu() {
  // m_cpuRead is cleared at the start of each round, so the first statistics job reads the sample
  // and the rest reuse it.
  if (!m_cpuRead) {
    ProcessStatistics::Read(m_cpu);
    m_cpuRead = true;
  }
  return m_cpu;
}

void MonitoringPublisherThread::Run() {
  pthread_setname_np(pthread_self(), "vdz-monitor");
  using Clock = std::chrono::steady_clock;
  std::unique_lock<std::mutex> lock(m_mutex);
  while (!m_stop) {
    // Collect the round: publishers to start, poked, or due for statistics.
    const auto now = Clock::now();
    auto next = Clock::time_point::max();
    m_jobs.clear();
    for (Entry& e : m_entries) {
      const bool statistics = e.started && now >= e.nextStatistics;
      if (!e.started || e.poked || statistics) {
        m_jobs.push_back(Job{e.publisher, e.id, !e.started, statistics});
        e.started = true;
        e.poked = false;
        if (statistics) {
          // Normally the next time is one period on. If the thread fell more than a period behind,
          // the schedule restarts from now rather than running rounds to catch up. For example,
          // with nextStatistics at 10.0 s and now at 12.5 s, 11.0 is still past, so the next is
          // 13.5 s.
          e.nextStatistics += MonitoringPublisher::kStatisticsPeriod;
          if (e.nextStatistics < now) e.nextStatistics = now + MonitoringPublisher::kStatisticsPeriod;
        }
      }
      // The wait ends at the earliest statistics time of any entry, unstarted ones included.
      next = std::min(next, e.nextStatistics);
    }
    // Cleared before the jobs run, so an Add or Poke made while they run sets it again and the
    // loop restarts at once.
    m_wake = false;
    m_cpuRead = false;
    for (const Job& job : m_jobs) {
      // Removed meanwhile: its participant may be gone.
      if (std::none_of(m_entries.begin(), m_entries.end(),
                       [&job](const Entry& e) { return e.id == job.id; }))
        continue;
      m_busy = job.publisher;
      lock.unlock();
      if (job.start) job.publisher->Begin();
      job.publisher->ScanEndpoints();
      if (job.statistics) job.publisher->PublishStatistics(RoundCpu());
      lock.lock();
      m_busy = nullptr;
      m_idleCv.notify_all();
      // Stop may be set while a job runs; the remaining jobs are then abandoned.
      if (m_stop) return;
    }
    if (m_wake) continue;
    if (next == Clock::time_point::max())
      m_cv.wait(lock, [this] { return m_stop || m_wake; });
    else
      m_cv.wait_until(lock, next, [this] { return m_stop || m_wake; });
  }
}

}  // namespace vaduzedi

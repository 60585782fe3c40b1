// MonitoringPublisherThread: the one thread of the process that runs every
// MonitoringPublisher: a publisher's first round (its participant's
// description and a scan of its endpoints) as soon as it is added, a scan
// when it is poked, and a scan followed by its statistics every period,
// counted from its own start. Remove returns once the thread no longer
// works for that publisher, so its participant may go right after.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "ProcessStatistics.h"

namespace vaduzedi {

class MonitoringPublisher;

class MonitoringPublisherThread {
 public:
  static MonitoringPublisherThread& Instance();

  void Add(MonitoringPublisher* publisher, std::chrono::steady_clock::time_point firstStatistics);
  void Poke(MonitoringPublisher* publisher);
  // Idempotent; must not be called on this thread.
  void Remove(MonitoringPublisher* publisher);

 private:
  struct Entry {
    MonitoringPublisher* publisher = nullptr;
    uint64_t id = 0;  // tells a publisher from a later one at its address
    bool started = false;
    bool poked = false;
    std::chrono::steady_clock::time_point nextStatistics;
  };
  struct Job {
    MonitoringPublisher* publisher;
    uint64_t id;
    bool start;
    bool statistics;
  };

  MonitoringPublisherThread();
  ~MonitoringPublisherThread();
  void Run();
  // The process's CPU and memory, read at most once per round.
  const ProcessStatistics::Sample& RoundCpu();

  std::mutex m_mutex;
  std::condition_variable m_cv;      // work for the thread
  std::condition_variable m_idleCv;  // a job ended (Remove waits)
  std::vector<Entry> m_entries;
  MonitoringPublisher* m_busy = nullptr;
  uint64_t m_lastId = 0;
  bool m_stop = false;
  bool m_wake = false;
  std::vector<Job> m_jobs;  // the round being run (thread only)
  ProcessStatistics::Sample m_cpu;
  bool m_cpuRead = false;
  std::thread m_thread;
};

}  // namespace vaduzedi

// MonitoringReader: one of the six readers of a participant's builtin
// subscriber. The participant's event thread converts the samples of the
// monitoring topic into records and queues them here in batches (in order,
// after discovery of their entity); Take lends them out, and returning the
// loan gives the records to the participant's pool for reuse.
#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "MonitoringSample.h"
#include "MonitoringSamplePool.h"
#include "Reader.h"

namespace vaduzedi {

class MonitoringReader : public Reader {
 public:
  MonitoringReader(MonitoringTopic topic, Subscriber* subscriber, std::shared_ptr<MonitoringSamplePool> pool);
  ~MonitoringReader() override;

  MonitoringTopic Topic() const { return m_topic; }
  void Enqueue(std::unique_ptr<MonitoringSample> sample);
  // Queues every record of `samples` under one lock, then drops the oldest
  // while more than `bound` wait (to the pool); empties `samples`.
  void EnqueueBatch(std::vector<std::unique_ptr<MonitoringSample>>& samples, size_t bound);
  size_t Pending() const;

  int Take(dds_DataSeq* data, dds_SampleInfoSeq* infos, int32_t max_samples, uint32_t sample_states,
           uint32_t view_states, uint32_t instance_states) override;

 protected:
  // Wakes the participant's event thread, which delivers waiting samples.
  void ListenerChanged() override;

 private:
  const MonitoringTopic m_topic;
  const std::shared_ptr<MonitoringSamplePool> m_pool;
  mutable std::mutex m_mutex;
  std::deque<std::unique_ptr<MonitoringSample>> m_queue;
};

}  // namespace vaduzedi

/*
 * Serves a monitoring topic from samples that arrive already decoded. Enqueue and EnqueueBatch add
 * them to a mutex-guarded queue, and the batch path keeps the queue within a bound by dropping the
 * oldest. Take moves matching samples out of the queue into a MonitoringLoan passed to the caller
 * through data->loan. When that loan is destroyed, its samples return to the shared pool.
 */
#include "MonitoringReader.h"

#include <vector>

#include "MonitoringTopics.h"
#include "Participant.h"
#include "Subscriber.h"

namespace vaduzedi {

namespace {

// Owns the samples handed out by one Take; the records the caller sees stay valid until the loan
// is destroyed.
class MonitoringLoan : public SampleLoan {
 public:
  MonitoringLoan(const void* owner, std::shared_ptr<MonitoringSamplePool> pool)
      : SampleLoan(owner), m_pool(std::move(pool)) {}
  ~MonitoringLoan() override {
    if (m_pool) m_pool->Give(samples);
  }
  std::vector<std::unique_ptr<MonitoringSample>> samples;

 private:
  const std::shared_ptr<MonitoringSamplePool> m_pool;
};

// Each state is a bit mask; a sample passes only if all three masks include its state.
bool StateMatches(const dds_SampleInfo& info, uint32_t sample_states, uint32_t view_states,
                  uint32_t instance_states) {
  return (info.sample_state & sample_states) && (info.view_state & view_states) &&
         (info.instance_state & instance_states);
}

}  // namespace

MonitoringReader::MonitoringReader(MonitoringTopic topic, Subscriber* subscriber,
                                   std::shared_ptr<MonitoringSamplePool> pool)
    : Reader(MonitoringTopicName(topic), subscriber), m_topic(topic), m_pool(std::move(pool)) {}

MonitoringReader::~MonitoringReader() = default;

void MonitoringReader::ListenerChanged() { GetSubscriber()->GetParticipant()->Wake(); }

void MonitoringReader::Enqueue(std::unique_ptr<MonitoringSample> sample) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_queue.push_back(std::move(sample));
}

// The oldest samples go first. For example, a queue of 8, a batch of 5 and a bound of 10 drop the
// 3 oldest. Dropped samples go back to the pool after the lock is released, or are freed on return
// when there is no pool.
void MonitoringReader::EnqueueBatch(std::vector<std::unique_ptr<MonitoringSample>>& samples, size_t bound) {
  std::vector<std::unique_ptr<MonitoringSample>> dropped;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& s : samples) m_queue.push_back(std::move(s));
    while (m_queue.size() > bound) {
      dropped.push_back(std::move(m_queue.front()));
      m_queue.pop_front();
    }
  }
  samples.clear();
  if (!dropped.empty() && m_pool) m_pool->Give(dropped);
}

size_t MonitoringReader::Pending() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_queue.size();
}

int MonitoringReader::Take(dds_DataSeq* data, dds_SampleInfoSeq* infos, int32_t max_samples,
                           uint32_t sample_states, uint32_t view_states, uint32_t instance_states) {
  if (!data || !infos) return dds_RETCODE_BAD_PARAMETER;
  if (data->loan) return dds_RETCODE_PRECONDITION_NOT_MET;  // previous loan not returned
  data->items.clear();
  infos->items.clear();
  auto loan = std::make_unique<MonitoringLoan>(static_cast<const void*>(Handle()), m_pool);
  // Zero or a negative max_samples means no limit.
  const size_t limit = max_samples <= 0 ? SIZE_MAX : static_cast<size_t>(max_samples);
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_queue.begin(); it != m_queue.end() && loan->samples.size() < limit;) {
      // Samples that do not match stay queued, in their order, for a later Take.
      if (!StateMatches((*it)->info, sample_states, view_states, instance_states)) {
        ++it;
        continue;
      }
      loan->samples.push_back(std::move(*it));
      it = m_queue.erase(it);
    }
  }
  // With nothing taken, the empty loan is destroyed here and the caller's sequences stay empty.
  if (loan->samples.empty()) return dds_RETCODE_NO_DATA;
  data->items.reserve(loan->samples.size());
  infos->items.reserve(loan->samples.size());
  for (auto& s : loan->samples) {
    // The data items point at records inside the loan's samples; the infos are copied.
    data->items.push_back(&s->record);
    infos->items.push_back(s->info);
  }
  data->loan = std::move(loan);
  return dds_RETCODE_OK;
}

}  // namespace vaduzedi

// DescriptionHold: descriptions that arrived before discovery announced
// their entity. A description is handed on as soon as its entity is
// announced; after `entityWait` it is handed on once its participant is
// announced (the description then makes the record, as when it overtakes
// the discovery of an endpoint); one whose participant is still unknown
// after `participantWait` is dropped. At most `bound` are kept: when full,
// those whose participant is known are handed on early, then the oldest
// goes. Refusals are counted (RefusedRecords.h).
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "MonitoringSample.h"

namespace vaduzedi {

class DescriptionHold {
 public:
  using Clock = std::chrono::steady_clock;
  using Announced = std::function<bool(const dds_Guid_t&)>;
  using Released = std::vector<std::unique_ptr<MonitoringSample>>;

  DescriptionHold(Clock::duration entityWait, Clock::duration participantWait, size_t bound);

  void Hold(std::unique_ptr<MonitoringSample> sample, Clock::time_point now, const Announced& announced,
            Released& out);
  void Release(Clock::time_point now, const Announced& announced, Released& out);
  // Hands on at once every description of an entity that `selected` picks
  // (those of an entity or participant that goes: the record then made
  // precedes its departure).
  void ReleaseWhere(const Announced& selected, Released& out);
  size_t Size() const { return m_held.size(); }
  bool Empty() const { return m_held.empty(); }
  // When the oldest description's wait for its entity ends.
  Clock::time_point FrontDeadline() const { return m_held.front().deadline; }

 private:
  struct Held {
    Clock::time_point deadline;  // end of the wait for the entity
    Clock::time_point expiry;    // end of the wait for its participant
    std::unique_ptr<MonitoringSample> sample;
  };

  const Clock::duration m_entityWait;
  const Clock::duration m_participantWait;
  const size_t m_bound;
  std::deque<Held> m_held;
};

}  // namespace vaduzedi

/*
 * Keeps held descriptions in a deque in arrival order. Hold appends to it, Release is called every
 * round to check the waits, and ReleaseWhere hands on selected entries at once. Released samples
 * are appended to the caller's out vector in queue order, and dropped ones are counted as
 * refusals.
 */
#include "DescriptionHold.h"

#include "GuidUtil.h"
#include "RefusedRecords.h"

namespace vaduzedi {

DescriptionHold::DescriptionHold(Clock::duration entityWait, Clock::duration participantWait, size_t bound)
    : m_entityWait(entityWait), m_participantWait(participantWait), m_bound(bound) {}

void DescriptionHold::Hold(std::unique_ptr<MonitoringSample> sample, Clock::time_point now,
                           const Announced& announced, Released& out) {
  // With a bound of zero, nothing is kept and every sample counts as an overflow.
  if (m_bound == 0) {
    CountRefused(Refusal::Overflow);
    return;
  }
  if (m_held.size() >= m_bound) {
    // Those whose participant is known would go after their short wait
    // anyway: they go now.
    for (auto it = m_held.begin(); it != m_held.end();) {
      if (announced(ParticipantKey(it->sample->entity_key))) {
        out.push_back(std::move(it->sample));
        it = m_held.erase(it);
      } else {
        ++it;
      }
    }
    // Oldest entries go until exactly one slot is free for the new sample.
    while (m_held.size() >= m_bound) {
      m_held.pop_front();
      CountRefused(Refusal::Overflow);
    }
  }
  m_held.push_back(Held{now + m_entityWait, now + m_participantWait, std::move(sample)});
}

void DescriptionHold::Release(Clock::time_point now, const Announced& announced, Released& out) {
  for (auto it = m_held.begin(); it != m_held.end();) {
    const dds_Guid_t& entity = it->sample->entity_key;
    // An announced entity is released at any time, but a known participant alone only after the
    // entity wait; an entry released here is never checked for expiry.
    if (announced(entity) || (it->deadline <= now && announced(ParticipantKey(entity)))) {
      out.push_back(std::move(it->sample));
      it = m_held.erase(it);
    } else if (it->expiry <= now) {
      CountRefused(Refusal::Expired);
      it = m_held.erase(it);
    } else {
      ++it;
    }
  }
}

void DescriptionHold::ReleaseWhere(const Announced& selected, Released& out) {
  for (auto it = m_held.begin(); it != m_held.end();) {
    if (selected(it->sample->entity_key)) {
      out.push_back(std::move(it->sample));
      it = m_held.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace vaduzedi

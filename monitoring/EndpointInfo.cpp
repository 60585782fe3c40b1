/*
 * Backs the endpoint records' shared texts and their discovery comparisons. A process-wide pool
 * keeps one immutable string per distinct text through weak pointers, so a text lives only while
 * some record points at it. The SameSedp overloads compare two discovery records member by member
 * through Same, whose overloads never look past a name's zero or a payload's size and compare byte
 * for byte only types without padding.
 */
#include "EndpointInfo.h"

#include <algorithm>
#include <mutex>
#include <type_traits>
#include <unordered_map>

namespace {

// The pool of shared texts: each distinct text once, while some record
// holds it. Entries whose text is no longer held are swept when the pool
// has doubled since the last sweep.
class TextPool {
 public:
  std::shared_ptr<const std::string> Get(std::string const& text) {
    // Empty texts never enter the pool; they all share one static empty string.
    if (text.empty()) return Empty();
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_texts.find(text);
    if (it != m_texts.end()) {
      if (auto shared = it->second.lock()) return shared;
      m_texts.erase(it);
    }
    // The sweep threshold follows what survived the last sweep. From empty, the first sweep comes
    // at 1024 entries; if 500 survive it, the next comes at 2024. Without it, expired entries of
    // texts never asked for again would stay in the map.
    if (m_texts.size() >= 2 * m_sweptSize + 1024) Sweep();
    auto shared = std::make_shared<const std::string>(text);
    m_texts.emplace(*shared, shared);
    return shared;
  }

  static std::shared_ptr<const std::string> const& Empty() {
    static const std::shared_ptr<const std::string> empty = std::make_shared<const std::string>();
    return empty;
  }

 private:
  void Sweep() {
    for (auto it = m_texts.begin(); it != m_texts.end();) it = it->second.expired() ? m_texts.erase(it) : std::next(it);
    m_sweptSize = m_texts.size();
  }

  std::mutex m_mutex;
  std::unordered_map<std::string, std::weak_ptr<const std::string>> m_texts;
  size_t m_sweptSize = 0;
};

// Policies whose every byte is a value: compared byte for byte.
template <class Policy>
bool Same(Policy const& a, Policy const& b) {
  // Rejects at compile time a policy type with padding, whose meaningless bytes memcmp would
  // otherwise compare.
  static_assert(std::has_unique_object_representations_v<Policy>, "a policy with padding needs its own comparison");
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Compared by its three members, not byte for byte.
bool Same(dds_PresentationQosPolicy const& a, dds_PresentationQosPolicy const& b) {
  return a.access_scope == b.access_scope && a.coherent_access == b.coherent_access &&
         a.ordered_access == b.ordered_access;
}

// A payload up to its size, a size over 256 counting as 256.
bool Same(dds_UserDataQosPolicy const& a, dds_UserDataQosPolicy const& b) {
  // Sizes 300 and 256 both count as 256, so the payloads match when their first 256 bytes do.
  const uint32_t size = std::min<uint32_t>(a.size, sizeof a.value);
  return size == std::min<uint32_t>(b.size, sizeof b.value) && std::memcmp(a.value, b.value, size) == 0;
}

// A name up to its terminating zero (or the end of its array).
template <size_t N>
bool Same(char const (&a)[N], char const (&b)[N]) {
  // A name filling its array without a zero counts as N long; bytes after the zero are ignored.
  const size_t length = strnlen(a, N);
  return length == strnlen(b, N) && std::memcmp(a, b, length) == 0;
}

TextPool& Pool() {
  // Never destroyed: records may outlive static destruction order.
  static TextPool* pool = new TextPool;
  return *pool;
}

}  // namespace

// Every text starts at the shared empty string, so the getters dereference without a null check.
EndpointInfo::EndpointInfo()
    : m_topicName(TextPool::Empty()),
      m_actualTopicName(TextPool::Empty()),
      m_typeName(TextPool::Empty()),
      m_metaString(TextPool::Empty()) {}

EndpointInfo::~EndpointInfo() = default;

std::shared_ptr<const std::string> EndpointInfo::SharedText(std::string const& text) { return Pool().Get(text); }

void EndpointInfo::SetText(std::shared_ptr<const std::string>& text, std::string const& value) {
  // Comparing first means an unchanged value takes no pool lock and counts no change.
  if (*text == value) return;
  text = SharedText(value);
  CountQosChange();
}

void EndpointInfo::SetPartitions(dds_StringSeq const& names) {
  std::vector<std::string> list;
  const uint32_t n = dds_StringSeq_length(&names);
  list.reserve(n);
  for (uint32_t i = 0; i < n; ++i) {
    const char* name = dds_StringSeq_get(&names, i);
    list.emplace_back(name ? name : "");
  }
  // Null names count as empty; the ordered list is compared whole, so the same names reordered
  // count as a change.
  if (list == m_partitions) return;
  m_partitions = std::move(list);
  CountQosChange();
}

// Partitions are left out: KeepSedp zeroes them in the kept copy and tracks them as names.
bool EndpointInfo::SameSedp(dds_PublicationBuiltinTopicData const& a, dds_PublicationBuiltinTopicData const& b) {
  return Same(a.key, b.key) && Same(a.participant_key, b.participant_key) && Same(a.topic_name, b.topic_name) &&
         Same(a.type_name, b.type_name) && Same(a.durability, b.durability) &&
         Same(a.durability_service, b.durability_service) && Same(a.deadline, b.deadline) &&
         Same(a.latency_budget, b.latency_budget) && Same(a.liveliness, b.liveliness) &&
         Same(a.reliability, b.reliability) && Same(a.lifespan, b.lifespan) && Same(a.user_data, b.user_data) &&
         Same(a.ownership, b.ownership) && Same(a.ownership_strength, b.ownership_strength) &&
         Same(a.destination_order, b.destination_order) && Same(a.presentation, b.presentation) &&
         Same(a.topic_data, b.topic_data) && Same(a.group_data, b.group_data);
}

bool EndpointInfo::SameSedp(dds_SubscriptionBuiltinTopicData const& a, dds_SubscriptionBuiltinTopicData const& b) {
  return Same(a.key, b.key) && Same(a.participant_key, b.participant_key) && Same(a.topic_name, b.topic_name) &&
         Same(a.type_name, b.type_name) && Same(a.durability, b.durability) && Same(a.deadline, b.deadline) &&
         Same(a.latency_budget, b.latency_budget) && Same(a.liveliness, b.liveliness) &&
         Same(a.reliability, b.reliability) && Same(a.ownership, b.ownership) &&
         Same(a.destination_order, b.destination_order) && Same(a.user_data, b.user_data) &&
         Same(a.time_based_filter, b.time_based_filter) && Same(a.presentation, b.presentation) &&
         Same(a.topic_data, b.topic_data) && Same(a.group_data, b.group_data);
}

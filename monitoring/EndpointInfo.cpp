#include "EndpointInfo.h"

#include <mutex>
#include <unordered_map>

namespace {

// The pool of shared texts: each distinct text once, while some record
// holds it. Entries whose text is no longer held are swept when the pool
// has doubled since the last sweep.
class TextPool {
 public:
  std::shared_ptr<const std::string> Get(std::string const& text) {
    if (text.empty()) return Empty();
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_texts.find(text);
    if (it != m_texts.end()) {
      if (auto shared = it->second.lock()) return shared;
      m_texts.erase(it);
    }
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

TextPool& Pool() {
  // Never destroyed: records may outlive static destruction order.
  static TextPool* pool = new TextPool;
  return *pool;
}

}  // namespace

EndpointInfo::EndpointInfo()
    : m_topicName(TextPool::Empty()),
      m_actualTopicName(TextPool::Empty()),
      m_typeName(TextPool::Empty()),
      m_metaString(TextPool::Empty()) {}

EndpointInfo::~EndpointInfo() = default;

std::shared_ptr<const std::string> EndpointInfo::SharedText(std::string const& text) { return Pool().Get(text); }

void EndpointInfo::SetText(std::shared_ptr<const std::string>& text, std::string const& value) {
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
  if (list == m_partitions) return;
  m_partitions = std::move(list);
  CountQosChange();
}

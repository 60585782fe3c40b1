#include "EndpointInfo.h"

EndpointInfo::~EndpointInfo() = default;

void EndpointInfo::SetPartitions(dds_StringSeq const& names) {
  std::vector<std::string> list;
  const uint32_t n = dds_StringSeq_length(&names);
  list.reserve(n);
  for (uint32_t i = 0; i < n; ++i) {
    const char* name = dds_StringSeq_get(&names, i);
    list.emplace_back(name ? name : "");
  }
  m_partitions = std::move(list);
}

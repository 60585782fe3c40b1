/*
 * Builds an endpoint's meta string from the type information and type mapping that
 * vaduzedi_endpoint_type_description returns, together with the type name of the endpoint's topic.
 */
#include "EndpointMetaString.h"

#include <vector>

#include "MetaString.h"
#include "TypeDescriptionSource.h"

namespace vaduzedi {

bool EndpointMetaString(dds_entity_t endpoint, std::string& meta) {
  meta.clear();
  unsigned char* ti = nullptr;
  unsigned char* tm = nullptr;
  uint32_t tiSize = 0;
  uint32_t tmSize = 0;
  bool keyed = false;
  if (vaduzedi_endpoint_type_description(endpoint, &ti, &tiSize, &tm, &tmSize, &keyed) != 0) return false;
  // Copying both buffers lets them be freed right away, so the early returns below have nothing
  // left to free.
  std::vector<uint8_t> information(ti, ti + tiSize);
  std::vector<uint8_t> mapping(tm, tm + tmSize);
  dds_free(ti);
  dds_free(tm);
  char name[256];
  const dds_entity_t topic = dds_get_topic(endpoint);
  if (topic <= 0) return false;
  const dds_return_t length = dds_get_type_name(topic, name, sizeof name);  // the name's length
  // A length that does not fit in name with its terminator means the name was cut short, so it is
  // refused rather than used.
  if (length < 0 || static_cast<size_t>(length) >= sizeof name) return false;
  meta = MetaString(name, keyed, std::move(information), std::move(mapping)).Format();
  return true;
}

}  // namespace vaduzedi

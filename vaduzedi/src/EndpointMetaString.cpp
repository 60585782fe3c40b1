#include "EndpointMetaString.h"

namespace vaduzedi {

bool EndpointMetaString(dds_entity_t /*endpoint*/, std::string& meta) {
  // No meta string format is defined yet: descriptions carry null.
  meta.clear();
  return false;
}

}  // namespace vaduzedi

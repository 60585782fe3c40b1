// The type description ("meta string") that the monitoring descriptions of
// an endpoint carry. This is the one place where it is produced.
#pragma once

#include <dds/dds.h>

#include <string>

namespace vaduzedi {

// Sets meta to the meta string of the type of a local Cyclone reader or
// writer and returns true; returns false when none is available (the
// description then carries a null meta string).
bool EndpointMetaString(dds_entity_t endpoint, std::string& meta);

}  // namespace vaduzedi

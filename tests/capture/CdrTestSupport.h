// Helpers for the capture tests: serialise idlc-typed samples the way a
// writer puts them on the wire, and render bytes through a type support.
#ifndef CAPTURE_CDRTESTSUPPORT_H
#define CAPTURE_CDRTESTSUPPORT_H

#include <cstdint>
#include <string>
#include <vector>

#include <dds/dds.h>

#include "vaduzedi.h"

namespace captest_support {

enum class Encoding { Xcdr1Le, Xcdr1Be, Xcdr2Le, Xcdr2Be };
const char* EncodingName(Encoding e);

// The 4-byte encapsulation header, the sample, and padding to a multiple of
// 4 counted in the header's options, as Cyclone's writers send it.
std::vector<uint8_t> Serialize(const dds_topic_descriptor_t& descriptor, const void* sample, Encoding encoding);

// The meta string of an idlc-generated type.
std::string MetaOf(const dds_topic_descriptor_t& descriptor);

// Decodes and renders; "<null>" when the bytes are refused.
std::string Render(_dds_TypeSupport* ts, const std::vector<uint8_t>& bytes);

}  // namespace captest_support

#endif

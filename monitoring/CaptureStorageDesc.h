#pragma once

#include <cstdint>
#include <string_view>

#include <vaduzedi.h>

// What the capture store tells about one running capture. The names view
// text held by the middleware's topic description (valid while the capture
// runs); readerQos is a copy the caller releases with
// dds_DataReaderQos_finalize.
struct CaptureStorageDesc {
  uint32_t domainId = 0;
  std::string_view topicName;
  std::string_view typeName;
  _dds_TypeSupport* typeSupport = nullptr;
  dds_DataReaderQos readerQos{};
};

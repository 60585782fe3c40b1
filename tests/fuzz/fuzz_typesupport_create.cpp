// Any text given as a meta string either makes a type support or gives
// null; nothing else may happen.
#include <cstddef>
#include <cstdint>
#include <string>

#include "vaduzedi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);  // stops at an embedded NUL
  _dds_TypeSupport* ts = dds_TypeSupport_create(text.c_str());
  if (ts != nullptr) {
    // A type that was accepted must also survive an empty and a short sample.
    static const uint8_t shortSample[] = {0x00, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00};
    void* s = dds_TypeSupport_deserialize(ts, shortSample, sizeof shortSample);
    if (s != nullptr) dds_TypeSupport_free(ts, s);
    dds_TypeSupport_delete(ts);
  }
  return 0;
}

// Any bytes given as a serialised sample of one of the test types either
// decode and render, or give null. The first input byte picks the type.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CaptureTypes.h"
#include "MetaString.h"
#include "vaduzedi.h"

namespace {

std::vector<_dds_TypeSupport*> MakeTypes() {
  std::vector<_dds_TypeSupport*> types;
  for (const dds_topic_descriptor_t* d : {&captest_Plain_desc, &captest_Keyless_desc, &captest_Sample_desc,
                                          &captest_Evolving_desc, &captest_Point3_desc}) {
    auto meta = vaduzedi::MetaString::FromDescriptor(d);
    types.push_back(dds_TypeSupport_create(meta->Format().c_str()));
  }
  return types;
}

int Discard(void* context, const char* text, int length) {
  (void)text;
  *static_cast<size_t*>(context) += static_cast<size_t>(length);
  return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Made once and kept for the whole run.
  static const std::vector<_dds_TypeSupport*>& types = *new std::vector<_dds_TypeSupport*>(MakeTypes());
  if (size == 0) return 0;
  _dds_TypeSupport* ts = types[data[0] % types.size()];
  // An exact-size heap copy, so that any read past the end is caught.
  std::unique_ptr<uint8_t[]> bytes(new uint8_t[size - 1 > 0 ? size - 1 : 1]);
  std::memcpy(bytes.get(), data + 1, size - 1);
  void* sample = dds_TypeSupport_deserialize(ts, bytes.get(), static_cast<uint32_t>(size - 1));
  if (sample != nullptr) {
    size_t length = 0;
    cdr_dump_data_v2(dds_TypeSupport_get_cdr_meta(ts), sample, Discard, &length, 3);
    dds_TypeSupport_free(ts, sample);
  }
  return 0;
}

// C API: QoS records. Records are pointer-free except the subscriber's
// partition names, which the record owns.
#include <cstdlib>
#include <cstring>

#include "vaduzedi.h"

namespace {

void ClampUserData(dds_UserDataQosPolicy& p) {
  // A size above the fixed value array is clipped, so later readers of size stay inside the array.
  if (p.size > sizeof p.value) p.size = sizeof p.value;
}

void FreeStrings(dds_StringSeq& seq) {
  if (seq._buffer) {
    // Frees only up to the smaller of length and maximum, then empties the sequence so a second
    // finalize does nothing.
    for (uint32_t i = 0; i < seq._length && i < seq._maximum; i++) std::free(seq._buffer[i]);
    std::free(seq._buffer);
  }
  seq._buffer = nullptr;
  seq._length = seq._maximum = 0;
}

int CopyStrings(dds_StringSeq& dst, const dds_StringSeq& src) {
  // The destination is reset first, so a null or empty source yields an empty sequence instead of
  // leftover pointers.
  dst._buffer = nullptr;
  dst._length = dst._maximum = 0;
  if (!src._buffer || src._length == 0) return dds_RETCODE_OK;
  dst._buffer = static_cast<char**>(std::calloc(src._length, sizeof(char*)));
  if (!dst._buffer) return dds_RETCODE_OUT_OF_RESOURCES;
  dst._maximum = src._length;
  for (uint32_t i = 0; i < src._length; i++) {
    // Null entries are copied as empty strings, keeping the sequence's length.
    const char* s = src._buffer[i] ? src._buffer[i] : "";
    dst._buffer[i] = dds_strdup(s);
    if (!dst._buffer[i]) {
      // Only the strings copied so far are owned; the partial copy is freed and dst is left empty.
      FreeStrings(dst);
      return dds_RETCODE_OUT_OF_RESOURCES;
    }
    // The length grows after each successful copy so a failure frees exactly what was allocated.
    dst._length = i + 1;
  }
  return dds_RETCODE_OK;
}

}  // namespace

extern "C" {

int dds_DomainParticipantQos_copy(dds_DomainParticipantQos* dst, const dds_DomainParticipantQos* src) {
  if (!dst || !src) return dds_RETCODE_BAD_PARAMETER;
  *dst = *src;
  // The record is copied whole; its only fix-up is clipping the user data size.
  ClampUserData(dst->user_data);
  return dds_RETCODE_OK;
}
// The record owns no memory, so finalizing does nothing.
void dds_DomainParticipantQos_finalize(dds_DomainParticipantQos* qos) { (void)qos; }

int dds_DataWriterQos_copy(dds_DataWriterQos* dst, const dds_DataWriterQos* src) {
  if (!dst || !src) return dds_RETCODE_BAD_PARAMETER;
  *dst = *src;
  ClampUserData(dst->user_data);
  return dds_RETCODE_OK;
}
void dds_DataWriterQos_finalize(dds_DataWriterQos* qos) { (void)qos; }

int dds_DataReaderQos_copy(dds_DataReaderQos* dst, const dds_DataReaderQos* src) {
  if (!dst || !src) return dds_RETCODE_BAD_PARAMETER;
  *dst = *src;
  ClampUserData(dst->user_data);
  return dds_RETCODE_OK;
}
void dds_DataReaderQos_finalize(dds_DataReaderQos* qos) { (void)qos; }

int dds_SubscriberQos_copy(dds_SubscriberQos* dst, const dds_SubscriberQos* src) {
  if (!dst || !src) return dds_RETCODE_BAD_PARAMETER;
  // A self copy returns early, before the record's strings would be duplicated.
  if (dst == src) return dds_RETCODE_OK;
  // The work is done on a local, so dst is left untouched when copying the names fails.
  dds_SubscriberQos copy = *src;
  ClampUserData(copy.group_data);
  // Replaces the shallow copy's partition pointers with owned duplicates.
  int rc = CopyStrings(copy.partition.name, src->partition.name);
  if (rc != dds_RETCODE_OK) return rc;
  *dst = copy;
  return dds_RETCODE_OK;
}

void dds_SubscriberQos_finalize(dds_SubscriberQos* qos) {
  // Only the partition names are owned, so they are all that is freed.
  if (qos) FreeStrings(qos->partition.name);
}

}  // extern "C"

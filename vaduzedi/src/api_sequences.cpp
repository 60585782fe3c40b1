// C API: sequences and strings.
#include <cstdlib>
#include <cstring>
#include <new>

#include "Sequences.h"

extern "C" {

// The maximum argument is ignored, so every sequence starts empty. Allocation failure returns
// nullptr instead of throwing.
dds_DataSeq* dds_DataSeq_create(uint32_t /*maximum*/) { return new (std::nothrow) dds_DataSeq(); }
void dds_DataSeq_delete(dds_DataSeq* seq) { delete seq; }  // frees an unreturned loan too
uint32_t dds_DataSeq_length(const dds_DataSeq* seq) { return seq ? static_cast<uint32_t>(seq->items.size()) : 0; }
void* dds_DataSeq_get(const dds_DataSeq* seq, uint32_t index) {
  return seq && index < seq->items.size() ? seq->items[index] : nullptr;
}
// An empty sequence gives nullptr rather than a pointer into empty storage, so callers must check
// the length first. The same rule holds for the two get_array functions below.
void** dds_DataSeq_get_array(dds_DataSeq* seq) {
  return seq && !seq->items.empty() ? seq->items.data() : nullptr;
}

dds_SampleInfoSeq* dds_SampleInfoSeq_create(uint32_t /*maximum*/) { return new (std::nothrow) dds_SampleInfoSeq(); }
void dds_SampleInfoSeq_delete(dds_SampleInfoSeq* seq) { delete seq; }
dds_SampleInfo* dds_SampleInfoSeq_get(const dds_SampleInfoSeq* seq, uint32_t index) {
  // The const_cast lets a const sequence hand out a writable element pointer. An index past the
  // end gives nullptr.
  return seq && index < seq->items.size() ? const_cast<dds_SampleInfo*>(&seq->items[index]) : nullptr;
}
dds_SampleInfoEx* dds_SampleInfoSeq_get_array(dds_SampleInfoSeq* seq) {
  return seq && !seq->items.empty() ? seq->items.data() : nullptr;
}

dds_UnsignedLongSeq* dds_UnsignedLongSeq_create(uint32_t /*maximum*/) {
  return new (std::nothrow) dds_UnsignedLongSeq();
}
void dds_UnsignedLongSeq_delete(dds_UnsignedLongSeq* seq) { delete seq; }
unsigned long* dds_UnsignedLongSeq_get_array(dds_UnsignedLongSeq* seq) {
  return seq && !seq->items.empty() ? seq->items.data() : nullptr;
}

// A null _buffer counts as empty whatever _length holds.
uint32_t dds_StringSeq_length(const dds_StringSeq* seq) {
  if (!seq || !seq->_buffer) return 0;
  return seq->_length;
}

const char* dds_StringSeq_get(const dds_StringSeq* seq, uint32_t index) {
  if (!seq || !seq->_buffer || index >= seq->_length) return nullptr;
  return seq->_buffer[index];
}

int dds_StringSeq_add(dds_StringSeq* seq, char* s) {
  if (!seq || !s) return dds_RETCODE_BAD_PARAMETER;
  // Without a buffer, both counters are reset so stale values are not trusted before the first
  // allocation.
  if (!seq->_buffer) seq->_maximum = seq->_length = 0;
  if (seq->_length == seq->_maximum) {
    // Capacity starts at 4 and then doubles. For example, the fifth add with _maximum 4
    // reallocates to 8 slots, and the ninth to 16.
    uint32_t grown = seq->_maximum ? seq->_maximum * 2 : 4;
    char** buffer = static_cast<char**>(std::realloc(seq->_buffer, grown * sizeof(char*)));
    // On failure realloc leaves the old buffer and its strings untouched, and the sequence is
    // unchanged.
    if (!buffer) return dds_RETCODE_OUT_OF_RESOURCES;
    seq->_buffer = buffer;
    seq->_maximum = grown;
  }
  // The caller's pointer itself is stored, not a copy of the string.
  seq->_buffer[seq->_length++] = s;
  return dds_RETCODE_OK;
}

// The copy comes from malloc, so it is released with free. A null input or failed allocation
// yields nullptr.
char* dds_strdup(const char* s) {
  if (!s) return nullptr;
  size_t n = std::strlen(s) + 1;
  char* copy = static_cast<char*>(std::malloc(n));
  if (copy) std::memcpy(copy, s, n);
  return copy;
}

}  // extern "C"

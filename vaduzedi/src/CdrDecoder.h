// Decodes serialised samples (XCDR1 or XCDR2, either byte order, with their
// 4-byte encapsulation header) into a value tree. Never reads past the
// bytes it is given; anything malformed makes the decoding fail.
#ifndef VADUZEDI_CDRDECODER_H
#define VADUZEDI_CDRDECODER_H

#include <cstddef>
#include <cstdint>
#include <memory>

#include "CdrType.h"
#include "CdrValue.h"

namespace vaduzedi {

class CdrDecoder {
 public:
  // Elements kept per sequence or array; the rest are checked and counted.
  static constexpr uint64_t kKeptElements = 1000;

  // Null when the bytes cannot be decoded as a sample of meta's type.
  static std::unique_ptr<CdrSample> Decode(const cdr_meta& meta, const void* data, size_t size);

 private:
  CdrDecoder(const uint8_t* data, size_t end, bool swap, int version);

  bool Align(size_t alignment);
  bool ReadBytes(void* out, size_t n);
  bool ReadU8(uint8_t& v);
  bool ReadU16(uint16_t& v);
  bool ReadU32(uint32_t& v);
  bool ReadU64(uint64_t& v);
  bool ReadUnsigned(size_t size, uint64_t& v);

  bool Value(const CdrType& type, CdrValue& out, bool keep);
  bool Primitive(const CdrType& type, CdrValue& out);
  bool String(const CdrType& type, CdrValue& out);
  bool Struct(const CdrType& type, CdrValue& out, bool keep);
  bool StructMutable(const CdrType& type, CdrValue& out, bool keep);
  bool StructParameterList(const CdrType& type, CdrValue& out, bool keep);
  bool Member(const CdrMember& member, CdrValue& out, bool keep);
  bool Union(const CdrType& type, CdrValue& out, bool keep);
  bool Collection(const CdrType& type, uint64_t count, CdrValue& out, bool keep);
  bool Sequence(const CdrType& type, CdrValue& out, bool keep);
  bool Array(const CdrType& type, CdrValue& out, bool keep);
  // Runs f on the byte range [pos, pos + size) as a bounded sub-stream.
  template <class F>
  bool Within(size_t size, F f);
  bool CountValue();

  const uint8_t* m_data;
  size_t m_pos = 4;     // after the encapsulation header
  size_t m_end;
  bool m_swap;
  int m_version;        // 1 or 2
  int m_depth = 0;
  uint64_t m_values = 0;
};

}  // namespace vaduzedi

#endif

/*
 * Test helpers that serialise idlc-typed samples with Cyclone's stream writers into encapsulated
 * CDR, take an idlc type's meta string, and decode bytes back to text through a type support.
 * Serialize and Render are the two ends of the round trip that the capture tests check.
 */
#include "CdrTestSupport.h"

#include <dds/ddsi/ddsi_sertype.h>
#include <dds/ddsi/ddsi_cdrstream.h>

#include "MetaString.h"

namespace captest_support {

const char* EncodingName(Encoding e) {
  switch (e) {
    case Encoding::Xcdr1Le: return "XCDR1 little-endian";
    case Encoding::Xcdr1Be: return "XCDR1 big-endian";
    case Encoding::Xcdr2Le: return "XCDR2 little-endian";
    case Encoding::Xcdr2Be: return "XCDR2 big-endian";
  }
  return "?";
}

std::vector<uint8_t> Serialize(const dds_topic_descriptor_t& descriptor, const void* sample, Encoding encoding) {
  const bool big = encoding == Encoding::Xcdr1Be || encoding == Encoding::Xcdr2Be;
  const uint32_t version = (encoding == Encoding::Xcdr1Le || encoding == Encoding::Xcdr1Be) ? 1 : 2;
  dds_ostream_t os;
  if (big) {
    // Both byte orders write into the same dds_ostream_t, reached through a cast, so the size and
    // buffer are read the same way afterwards.
    dds_ostreamBE_init(reinterpret_cast<dds_ostreamBE_t*>(&os), 0, version);
    dds_stream_writeBE(reinterpret_cast<dds_ostreamBE_t*>(&os), static_cast<const char*>(sample), descriptor.m_ops);
  } else {
    dds_ostreamLE_init(reinterpret_cast<dds_ostreamLE_t*>(&os), 0, version);
    dds_stream_writeLE(reinterpret_cast<dds_ostreamLE_t*>(&os), static_cast<const char*>(sample), descriptor.m_ops);
  }
  uint16_t id;
  if (version == 1) {
    id = big ? 0x0000 : 0x0001;
  } else {
    enum ddsi_sertype_extensibility ext = DDSI_SERTYPE_EXT_FINAL;
    dds_stream_extensibility(descriptor.m_ops, &ext);
    // XCDR2 chooses its identifier by the type's extensibility, and little-endian is the
    // big-endian identifier plus one. An appendable type in little-endian, for example, gets
    // 0x0008 + 1 = 0x0009.
    const uint16_t base = ext == DDSI_SERTYPE_EXT_MUTABLE      ? 0x000a
                          : ext == DDSI_SERTYPE_EXT_APPENDABLE ? 0x0008
                                                                           : 0x0006;
    id = static_cast<uint16_t>(base + (big ? 0 : 1));
  }
  const uint32_t size = os.m_index;
  // Pads the body to a multiple of 4: 13 bytes need (4 - 1) % 4 = 3 more, and 12 need 0. The count
  // goes into the low byte of the header's options.
  const uint32_t padding = (4 - size % 4) % 4;
  std::vector<uint8_t> out;
  // The identifier is written high byte first, followed by the two option bytes.
  out.push_back(static_cast<uint8_t>(id >> 8));
  out.push_back(static_cast<uint8_t>(id & 0xff));
  out.push_back(0);
  out.push_back(static_cast<uint8_t>(padding));
  out.insert(out.end(), os.m_buffer, os.m_buffer + size);
  out.insert(out.end(), padding, 0);
  dds_ostream_fini(&os);
  return out;
}

std::string MetaOf(const dds_topic_descriptor_t& descriptor) {
  auto meta = vaduzedi::MetaString::FromDescriptor(&descriptor);
  // Returns an empty string when no meta string can be built from the descriptor.
  return meta ? meta->Format() : std::string();
}

namespace {
int Append(void* context, const char* text, int) {
  *static_cast<std::string*>(context) += text;
  return 1;
}
}  // namespace

std::string Render(_dds_TypeSupport* ts, const std::vector<uint8_t>& bytes) {
  void* sample = dds_TypeSupport_deserialize(ts, bytes.data(), static_cast<uint32_t>(bytes.size()));
  // Bytes the type support refuses render as "<null>" instead of failing the caller.
  if (sample == nullptr) return "<null>";
  std::string text;
  cdr_dump_data_v2(dds_TypeSupport_get_cdr_meta(ts), sample, Append, &text, 3);
  dds_TypeSupport_free(ts, sample);
  return text;
}

}  // namespace captest_support

// Any bytes received as a sample of one of the six monitoring topics are
// checked by Cyclone's CDR normaliser, as on receipt, and then either turned
// into the record the builtin readers lend, within the size bounds, or
// refused; nothing else may happen. The first input byte picks the topic,
// the second the byte order. The layer's writers send XCDR1; XCDR2 input
// is not fuzzed here, because Cyclone's own CDR reader (libddsc 0.10.2)
// crashes on some XCDR2 statistics samples that its normaliser accepted,
// which no code of ours can mend.
#include <dds/dds.h>
#include <dds/ddsi/ddsi_cdrstream.h>
#include <dds/ddsi/ddsi_serdata_default.h>
#include <dds/ddsi/q_protocol.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "MonitoringTopics.h"

namespace {

// The part of a Cyclone sertype that the CDR stream functions read, made
// from the topic descriptor as Cyclone makes it.
struct StreamType {
  ddsi_sertype_default type;
  explicit StreamType(const dds_topic_descriptor_t* d) {
    std::memset(&type, 0, sizeof type);
    type.encoding_format = CDR_ENC_FORMAT_PLAIN;
    type.type.size = d->m_size;
    type.type.align = d->m_align;
    type.type.flagset = d->m_flagset;
    type.type.keys.nkeys = 0;
    type.type.ops.nops = dds_stream_countops(d->m_ops, d->m_nkeys, d->m_keys);
    type.type.ops.ops = const_cast<uint32_t*>(d->m_ops);
  }
};

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const auto topic = static_cast<vaduzedi::MonitoringTopic>(data[0] % vaduzedi::kMonitoringTopicCount);
  const uint32_t xcdr = 1;
  const bool bswap = (data[1] & 2) != 0;
  const dds_topic_descriptor_t* desc = vaduzedi::MonitoringTopicDescriptor(topic);
  static StreamType* types[vaduzedi::kMonitoringTopicCount] = {};
  StreamType*& type = types[static_cast<int>(topic)];
  if (type == nullptr) type = new StreamType(desc);

  // An exact-size heap copy: the normaliser rewrites it in place, and any
  // read past the end is caught.
  const uint32_t n = static_cast<uint32_t>(size - 2);
  std::unique_ptr<char[]> bytes(new char[n > 0 ? n : 1]);
  std::memcpy(bytes.get(), data + 2, n);
  uint32_t actual = 0;
  if (!dds_stream_normalize(bytes.get(), n, bswap, xcdr, &type->type, false, &actual)) return 0;

  void* sample = dds_alloc(desc->m_size);
  dds_istream_t is;
  dds_istream_init(&is, actual, bytes.get(), xcdr);
  dds_stream_read_sample(&is, sample, &type->type);
  dds_istream_fini(&is);

  dds_sample_info_t info;
  std::memset(&info, 0, sizeof info);
  info.valid_data = true;
  info.instance_state = DDS_IST_ALIVE;
  const bool within = vaduzedi::MonitoringWireWithinBounds(topic, sample, true);
  auto record = vaduzedi::MonitoringSampleFromWire(topic, sample, info);
  Check(within == (record != nullptr));
  if (record) {
    Check(record->topic == topic);
    Check(record->type_name.size() <= dds_MONITORING_MAX_NAME_LENGTH);
    Check(record->topic_name.size() <= dds_MONITORING_MAX_NAME_LENGTH);
    Check(record->meta_string.size() <= dds_MONITORING_MAX_META_STRING_LENGTH);
    if (topic == vaduzedi::MonitoringTopic::WriterDescription) {
      Check(record->record.writer.type_name == record->type_name.c_str());
      Check(record->record.writer.qos.user_data.size <= 256);
      Check((record->record.writer.meta_string != nullptr) == record->has_meta_string);
    } else if (topic == vaduzedi::MonitoringTopic::ReaderDescription) {
      Check(record->record.reader.topic_name == record->topic_name.c_str());
      Check(record->record.reader.qos.user_data.size <= 256);
    } else if (topic == vaduzedi::MonitoringTopic::ParticipantDescription) {
      Check(record->record.participant.user_data.size <= 256);
    }
  }
  dds_sample_free(sample, desc, DDS_FREE_ALL);
  return 0;
}

// Any bytes received as a sample of one of the six monitoring topics go the
// way the layer receives them: into the layer's sertype (which checks them
// with MonitoringDecoder and refuses what is not one whole sample), then,
// when accepted, decoded again at the take and turned into the record the
// builtin readers lend, within the size bounds, or refused. Nothing else may
// happen. The first input byte picks the topic; the rest is the sample with
// its encapsulation header (XCDR1 or XCDR2, either byte order). The input
// is copied into a block of exactly its size, so any read past it is caught.
#include <dds/dds.h>
#include <dds/ddsi/ddsi_serdata.h>
#include <dds/ddsi/ddsi_sertype.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "MonitoringDecoder.h"
#include "MonitoringTopics.h"
#include "MonitoringWireReader.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

bool Inside(const void* p, size_t n, const uint8_t* lo, size_t size) {
  const auto* c = static_cast<const uint8_t*>(p);
  return p == nullptr || n == 0 || (c >= lo && n <= size && c - lo <= static_cast<ptrdiff_t>(size - n));
}

bool TextInside(const char* s, const uint8_t* lo, size_t size) {
  if (s == nullptr || *s == 0) return true;  // absent, or the static empty text
  const auto* c = reinterpret_cast<const uint8_t*>(s);
  if (c < lo || c >= lo + size) return false;
  const void* end = std::memchr(c, 0, static_cast<size_t>(lo + size - c));
  return end != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const auto topic = static_cast<vaduzedi::MonitoringTopic>(data[0] % vaduzedi::kMonitoringTopicCount);
  static ddsi_sertype* types[vaduzedi::kMonitoringTopicCount] = {};
  ddsi_sertype*& type = types[static_cast<int>(topic)];
  if (type == nullptr) type = vaduzedi::MonitoringWireReader::NewSertype(topic);

  const size_t n = size - 1;
  std::unique_ptr<uint8_t[]> bytes(new uint8_t[n > 0 ? n : 1]);
  std::memcpy(bytes.get(), data + 1, n);

  // The receive path: refused, or a sample whose bytes decode whole.
  ddsrt_iovec_t iov;
  iov.iov_base = bytes.get();
  iov.iov_len = static_cast<ddsrt_iov_len_t>(n);
  ddsi_serdata* sd = ddsi_serdata_from_ser_iov(type, SDK_DATA, 1, &iov, n);
  vaduzedi::MonitoringWire direct;
  const bool decodes = vaduzedi::MonitoringDecoder::Decode(topic, bytes.get(), n, direct);
  Check(decodes == (sd != nullptr));
  // Keys: the header and a GUID, or a whole sample.
  ddsi_serdata* key = ddsi_serdata_from_ser_iov(type, SDK_KEY, 1, &iov, n);
  if (decodes) Check(key != nullptr);
  if (key) ddsi_serdata_unref(key);
  if (sd == nullptr) return 0;

  const void* held = nullptr;
  uint32_t heldSize = 0;
  Check(vaduzedi::MonitoringWireReader::SampleBytes(sd, &held, &heldSize) && heldSize == n);
  vaduzedi::MonitoringWire wire;
  Check(vaduzedi::MonitoringDecoder::Decode(topic, held, heldSize, wire));
  const auto* lo = static_cast<const uint8_t*>(held);
  switch (topic) {
    case vaduzedi::MonitoringTopic::ParticipantDescription:
      Check(TextInside(wire.participant.host_name, lo, n) && TextInside(wire.participant.process_name, lo, n));
      Check(wire.participant.user_data._length <= 256 &&
            Inside(wire.participant.user_data._buffer, wire.participant.user_data._length, lo, n));
      break;
    case vaduzedi::MonitoringTopic::WriterDescription:
      Check(TextInside(wire.writer.type_name, lo, n) && TextInside(wire.writer.topic_name, lo, n) &&
            TextInside(wire.writer.meta_string, lo, n));
      Check(wire.writer.qos.user_data._length <= 256 &&
            Inside(wire.writer.qos.user_data._buffer, wire.writer.qos.user_data._length, lo, n));
      break;
    case vaduzedi::MonitoringTopic::ReaderDescription:
      Check(TextInside(wire.reader.type_name, lo, n) && TextInside(wire.reader.topic_name, lo, n) &&
            TextInside(wire.reader.meta_string, lo, n));
      Check(wire.reader.qos.user_data._length <= 256 &&
            Inside(wire.reader.qos.user_data._buffer, wire.reader.qos.user_data._length, lo, n));
      break;
    default:
      break;
  }

  dds_sample_info_t info;
  std::memset(&info, 0, sizeof info);
  info.valid_data = true;
  info.instance_state = DDS_IST_ALIVE;
  const bool within = vaduzedi::MonitoringWireWithinBounds(topic, &wire, true);
  auto record = vaduzedi::MonitoringSampleFromWire(topic, &wire, info);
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
  ddsi_serdata_unref(sd);
  return 0;
}

// A plain Cyclone DDS program (no layer) that writes raw bytes as samples of
// the writer statistics monitoring topic: in each round, a payload that
// claims an encapsulation the type never uses (PL_CDR_BE) and then a
// big-endian XCDR2 writer statistics sample of the same size, cut 4 bytes
// into a 64-bit member (the first one, or the one at body offset CUT, the
// offset of its first byte in XCDR2). Usage:
//   vaduzedi-hostile-writer DOMAIN ROUNDS [CUT]
// Exits 0 once every sample is acknowledged by the matched readers.
#include <dds/dds.h>
#include <dds/ddsi/ddsi_serdata.h>
#include <dds/ddsi/ddsi_sertype.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "RawSertype.h"
#include "WaitForReaders.h"

namespace {

// Body offset in XCDR2 of the first 64-bit member: guid 16, duration 8,
// then sent_samples.count.
constexpr size_t kFirst64 = 16 + 8;

bool Write(dds_entity_t writer, ddsi_sertype* st, const std::vector<unsigned char>& bytes) {
  ddsrt_iovec_t iov;
  iov.iov_base = const_cast<unsigned char*>(bytes.data());
  iov.iov_len = static_cast<ddsrt_iov_len_t>(bytes.size());
  ddsi_serdata* sd = ddsi_serdata_from_ser_iov(st, SDK_DATA, 1, &iov, bytes.size());
  return sd != nullptr && dds_writecdr(writer, sd) == DDS_RETCODE_OK;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: %s DOMAIN ROUNDS [CUT]\n", argv[0]);
    return 2;
  }
  const int domain = std::atoi(argv[1]);
  const int rounds = std::atoi(argv[2]);
  const long cutAt = argc == 4 ? std::atol(argv[3]) : static_cast<long>(kFirst64);
  if (cutAt < static_cast<long>(kFirst64) || cutAt > 4096) return 2;
  // The sample ends 4 bytes into the 64-bit member.
  const size_t size = 4 + static_cast<size_t>(cutAt) + 4;
  const dds_entity_t pp = dds_create_participant(domain, nullptr, nullptr);
  if (pp <= 0) return 1;
  dds_guid_t guid;
  dds_get_guid(pp, &guid);
  ddsi_sertype* st = vaduzedi_raw_sertype_new("VaduzediMonitoring::DataWriterStatistics", true);
  const dds_entity_t topic = dds_create_topic_sertype(pp, "dds_DataWriterEntityStatistics", &st, nullptr, nullptr, nullptr);
  if (topic <= 0) return 1;
  dds_qos_t* q = dds_create_qos();
  // Keep-all: a write waits while the readers' acknowledgements are behind,
  // which on a loaded machine (a sanitizer build of the monitor) can take
  // seconds.
  dds_qset_reliability(q, DDS_RELIABILITY_RELIABLE, DDS_SECS(20));
  dds_qset_history(q, DDS_HISTORY_KEEP_ALL, 0);
  const dds_data_representation_id_t xcdr2 = DDS_DATA_REPRESENTATION_XCDR2;
  dds_qset_data_representation(q, 1, &xcdr2);
  const dds_entity_t writer = dds_create_writer(pp, topic, q, nullptr);
  dds_delete_qos(q);
  if (writer <= 0) return 1;

  if (!WaitForReaders(writer)) return 3;

  std::vector<unsigned char> refused(size, 0);
  refused[1] = 0x02;  // PL_CDR_BE
  std::vector<unsigned char> cut(size, 0);
  cut[1] = 0x06;  // CDR2_BE
  std::memcpy(cut.data() + 4, guid.v, 12);
  cut[4 + 15] = 0x02;  // entity id 0x...02, big-endian
  for (size_t i = 4 + 16; i < size; i++) cut[i] = 0xa5;
  for (int r = 0; r < rounds; r++) {
    if (!Write(writer, st, refused) || !Write(writer, st, cut)) return 4;
  }
  return dds_wait_for_acks(writer, DDS_SECS(20)) == DDS_RETCODE_OK ? 0 : 5;
}

// The writer sequence numbers that capture readers report, pinned against
// ddsperf (another process, over loopback): for its KeyedSeq topic the
// RTPS sequence number is the sample's own seq member plus one, for plain
// DATA submessages and for fragmented samples (DATA_FRAG) alike.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "CaptureTypes.h"
#include "CdrTestSupport.h"

using namespace std::chrono_literals;

namespace {

const char* const kLoopbackXml =
    "<General><Interfaces><NetworkInterface name=\"lo\"/></Interfaces><AllowMulticast>false</AllowMulticast>"
    "</General><Discovery><ParticipantIndex>auto</ParticipantIndex><MaxAutoParticipantIndex>50"
    "</MaxAutoParticipantIndex><Peers><Peer address=\"127.0.0.1\"/></Peers></Discovery>";

// ddsperf publishing in the background, stopped when the test ends.
class Ddsperf {
 public:
  // The child sets CYCLONEDDS_URI, builds a null-terminated argv with "ddsperf" first, and execvp
  // searches PATH for it. If exec fails, the child leaves through _exit(127), skipping the
  // parent's exit handlers. In the parent, m_pid is the child's pid, or -1 if fork failed. A
  // failed exec still counts as Started and shows up only as missing samples.
  explicit Ddsperf(std::vector<std::string> args) {
    m_pid = fork();
    if (m_pid == 0) {
      setenv("CYCLONEDDS_URI", kLoopbackXml, 1);
      std::vector<char*> argv;
      argv.push_back(const_cast<char*>("ddsperf"));
      // args is this constructor's own copy, so data() gives writable strings that stay valid
      // until execvp.
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execvp("ddsperf", argv.data());
      _exit(127);
    }
  }
  // Only a successfully forked child is sent SIGTERM, and waitpid reaps it so no zombie is left
  // behind.
  ~Ddsperf() {
    if (m_pid > 0) {
      kill(m_pid, SIGTERM);
      int status;
      waitpid(m_pid, &status, 0);
    }
  }
  bool Started() const { return m_pid > 0; }

 private:
  pid_t m_pid = -1;
};

// name becomes the test-name suffix. domain keeps each case apart. rate and the optional size go
// to ddsperf pub.
struct SeqCase {
  const char* name;
  int domain;
  const char* rate;
  const char* size;  // ddsperf's payload size; large ones go as DATA_FRAG
};

class DdsperfSequenceNumbers : public ::testing::TestWithParam<SeqCase> {};

TEST_P(DdsperfSequenceNumbers, AreTheSampleSeqPlusOne) {
  const SeqCase& c = GetParam();
  static const dds_Property none[] = {{nullptr, nullptr}};
  // The reader is on ddsperf's DDSPerfRDataKS topic of type KeyedSeq, reliable and keep-all.
  // Partition "*" lets it match whatever partition the publisher uses.
  _dds_DomainParticipant* participant = dds_DomainParticipantFactory_create_participant_w_props(
      dds_DomainParticipantFactory_get_instance(), c.domain, dds_PARTICIPANT_QOS_DEFAULT, nullptr, 0, none);
  ASSERT_NE(participant, nullptr);
  _dds_TypeSupport* ts = dds_TypeSupport_create(captest_support::MetaOf(KeyedSeq_desc).c_str());
  ASSERT_NE(ts, nullptr);
  ASSERT_EQ(dds_TypeSupport_register_type(ts, participant, "KeyedSeq"), 0);
  dds_Topic* topic =
      dds_DomainParticipant_create_topic(participant, "DDSPerfRDataKS", "KeyedSeq", dds_TOPIC_QOS_DEFAULT, nullptr, 0);
  ASSERT_NE(topic, nullptr);
  dds_SubscriberQos sq{};
  dds_SubscriberQos_copy(&sq, dds_SUBSCRIBER_QOS_DEFAULT);
  dds_StringSeq_add(&sq.partition.name, dds_strdup("*"));
  _dds_Subscriber* sub = dds_DomainParticipant_create_subscriber(participant, &sq, nullptr, 0);
  dds_SubscriberQos_finalize(&sq);
  ASSERT_NE(sub, nullptr);
  dds_DataReaderQos rq{};
  dds_DataReaderQos_copy(&rq, dds_DATAREADER_QOS_DEFAULT);
  rq.reliability.kind = dds_RELIABLE_RELIABILITY_QOS;
  rq.history.kind = dds_KEEP_ALL_HISTORY_QOS;
  _dds_DataReader* reader = dds_Subscriber_create_datareader(sub, topic, &rq, nullptr, 0);
  dds_DataReaderQos_finalize(&rq);
  ASSERT_NE(reader, nullptr);

  // ddsperf joins the case's domain with -i. The arguments -D 60 and pub with the rate follow as
  // given, and "size" is added only when the case sets one.
  std::vector<std::string> args = {"-i", std::to_string(c.domain), "-D", "60", "pub", c.rate};
  if (c.size) {
    args.push_back("size");
    args.push_back(c.size);
  }
  Ddsperf ddsperf(args);
  ASSERT_TRUE(ddsperf.Started());

  dds_DataSeq* data = dds_DataSeq_create(8);
  dds_SampleInfoSeq* infos = dds_SampleInfoSeq_create(8);
  dds_UnsignedLongSeq* lengths = dds_UnsignedLongSeq_create(8);
  size_t checked = 0, mismatches = 0;
  uint64_t last = 0;
  bool increasing = true;
  const auto end = std::chrono::steady_clock::now() + 45s;
  // Loops until 40 valid samples are checked or 45 s pass, sleeping 20 ms after any non-zero take.
  // The rendered text starts with "seq: ", so the number parses from offset 5. A sample whose seq
  // is 41 must carry sequence number 42. Because last starts at 0, the first number must be at
  // least 1, and each one after must be larger than the one before.
  while (checked < 40 && std::chrono::steady_clock::now() < end) {
    if (dds_DataReader_raw_take_w_sampleinfoex(reader, nullptr, data, infos, lengths, 16, 0xffff, 0xffff, 0xffff) != 0) {
      std::this_thread::sleep_for(20ms);
      continue;
    }
    for (uint32_t i = 0; i < dds_DataSeq_length(data); ++i) {
      const dds_SampleInfo& si = dds_SampleInfoSeq_get_array(infos)[i];
      if (!si.valid_data) continue;
      const auto* b = static_cast<const uint8_t*>(dds_DataSeq_get_array(data)[i]);
      const std::vector<uint8_t> bytes(b, b + dds_UnsignedLongSeq_get_array(lengths)[i]);
      const std::string text = captest_support::Render(ts, bytes);
      ASSERT_EQ(text.rfind("seq: ", 0), 0u) << text.substr(0, 100);
      const uint64_t seq = std::strtoull(text.c_str() + 5, nullptr, 10);
      if (si.sequence_number != seq + 1) ++mismatches;
      if (si.sequence_number <= last) increasing = false;
      last = si.sequence_number;
      EXPECT_NE(si.writer_guid.entity_id, 0u);
      ++checked;
    }
    // Each successful take's loan is returned before the next take into the same sequences.
    ASSERT_EQ(dds_DataReader_raw_return_loan(reader, data, infos, lengths), 0);
  }
  EXPECT_GE(checked, 40u);
  EXPECT_EQ(mismatches, 0u);
  EXPECT_TRUE(increasing);
  dds_DataSeq_delete(data);
  dds_SampleInfoSeq_delete(infos);
  dds_UnsignedLongSeq_delete(lengths);
  dds_Subscriber_delete_datareader(sub, reader);
  dds_DomainParticipantFactory_delete_participant(dds_DomainParticipantFactory_get_instance(), participant);
  dds_TypeSupport_delete(ts);
}

// Domains 71 and 72 lie outside RawReaderTest's 60 to 69, so the suites can run in parallel.
INSTANTIATE_TEST_SUITE_P(Ddsperf, DdsperfSequenceNumbers,
                         ::testing::Values(SeqCase{"Data", 71, "100Hz", nullptr},
                                           SeqCase{"DataFrag", 72, "50Hz", "100k"}),
                         [](const ::testing::TestParamInfo<SeqCase>& info) { return std::string(info.param.name); });

}  // namespace

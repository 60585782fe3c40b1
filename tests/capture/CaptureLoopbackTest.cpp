// The capture store over loopback against the sample publisher (another
// process): the type description comes from the publisher's writer
// description, the capture stores the publisher's samples, and they decode
// to the text of what was written.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "DataCaptureManager.h"
#include "ParticipantManager.h"
#include "ParticipantRef.h"

using namespace std::chrono_literals;

namespace {

// The test and its child publisher must share this domain, so the child receives it through
// --domain.
constexpr int kDomain = 81;

// Runs the sample publisher as a child process for the lifetime of the object; destruction sends
// SIGTERM and reaps the child.
class Publisher {
 public:
  Publisher() {
    m_pid = fork();
    // In the child, execl replaces the process. _exit(127) runs only if exec failed, and it skips
    // the atexit handlers inherited from the test process.
    if (m_pid == 0) {
      const std::string domain = std::to_string(kDomain);
      // argv[0] is the executable path itself, and the rate argument is 20.
      execl(VADUZEDI_SAMPLE_PUBLISHER, VADUZEDI_SAMPLE_PUBLISHER, "--domain", domain.c_str(), "--rate", "20",
            static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~Publisher() {
    // fork returns -1 on failure, and then there is no child to signal or wait for.
    if (m_pid > 0) {
      kill(m_pid, SIGTERM);
      int status;
      waitpid(m_pid, &status, 0);
    }
  }

 private:
  pid_t m_pid = -1;
};

// The type description of the publisher's SensorTemperature writer, as its
// writer description carries it.
bool FindMeta(ParticipantRef& participant, std::string& typeName, std::string& meta) {
  _dds_DataReader* reader = participant.GetBuiltinReader("dds_DataWriterDescription");
  if (reader == nullptr) return false;
  // Sequences for up to 8 samples, reused on every take and deleted once the search ends.
  dds_DataSeq* data = dds_DataSeq_create(8);
  dds_SampleInfoSeq* infos = dds_SampleInfoSeq_create(8);
  bool found = false;
  // The child starts asynchronously, so the search polls for up to 20 seconds instead of taking
  // once.
  const auto end = std::chrono::steady_clock::now() + 20s;
  while (!found && std::chrono::steady_clock::now() < end) {
    // Only a result of 0 means samples were lent; any other result sleeps 50 ms before retrying.
    if (dds_DataReader_take(reader, data, infos, 8, 0xffff, 0xffff, 0xffff) == 0) {
      for (uint32_t i = 0; i < dds_DataSeq_length(data); ++i) {
        if (!dds_SampleInfoSeq_get(infos, i)->valid_data) continue;
        const auto* d = static_cast<const DDSMonitoring_DataWriterDescription*>(dds_DataSeq_get(data, i));
        // A description counts only when it is for SensorTemperature and carries a meta string.
        if (d->topic_name && std::strcmp(d->topic_name, "SensorTemperature") == 0 && d->meta_string) {
          typeName = d->type_name;
          meta = d->meta_string;
          found = true;
        }
      }
      // The loan is returned before the next take, and also after a match, because the names were
      // already copied into std::string.
      dds_DataReader_return_loan(reader, data, infos);
    } else {
      std::this_thread::sleep_for(50ms);
    }
  }
  dds_DataSeq_delete(data);
  dds_SampleInfoSeq_delete(infos);
  return found;
}

// Shortest decimal text that reads back as v, for example 20.7 gives "20.7". The expected dump
// text below is built with this form.
std::string Shortest(double v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// Output sink for cdr_dump_data_v2: appends each piece to the std::string given as context,
// ignores the int argument and returns 1.
int Append(void* context, const char* text, int) {
  *static_cast<std::string*>(context) += text;
  return 1;
}

TEST(CaptureLoopback, CapturesAndDecodesTheSamplePublishersTemperatures) {
  Publisher publisher;
  auto store = std::make_unique<DataCaptureManager>();
  std::atomic<int> notifications{0};
  store->SetDataReceivedHandler([&](CaptureStorageId) { ++notifications; });

  ParticipantRef participant = ParticipantManager::GetInstance()->GetParticipant(kDomain);
  ASSERT_TRUE(participant.HasParticipant());
  participant.EnableDiscoveryCallbacks();  // the middleware delivers nothing before
  std::string typeName, meta;
  ASSERT_TRUE(FindMeta(participant, typeName, meta)) << "no writer description with a meta string";
  EXPECT_EQ(typeName, "SamplePublisher::Temperature");

  // Starts from the default reader QoS and then asks for reliable keep-last with depth 16; the
  // local QoS is finalized as soon as StartCapture returns.
  dds_DataReaderQos qos{};
  dds_DataReaderQos_copy(&qos, dds_DATAREADER_QOS_DEFAULT);
  qos.reliability.kind = dds_RELIABLE_RELIABILITY_QOS;
  qos.history.kind = dds_KEEP_LAST_HISTORY_QOS;
  qos.history.depth = 16;
  const CaptureStorageId id = store->StartCapture(kDomain, "SensorTemperature", typeName, meta, qos);
  dds_DataReaderQos_finalize(&qos);
  // A fresh store numbers its first capture 1.
  ASSERT_EQ(id.Value(), 1u);

  const auto end = std::chrono::steady_clock::now() + 20s;
  // Waits up to 20 seconds for at least five captured samples.
  while (store->GetCapturedDataCount(id) < 5 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(20ms);
  std::vector<CapturedData> samples = store->GetCapturedDataList(id);
  ASSERT_GE(samples.size(), 5u);
  EXPECT_GE(notifications.load(), 1);

  _dds_TypeSupport* ts = store->GetTypeSupport(id);
  ASSERT_NE(ts, nullptr);
  for (const CapturedData& s : samples) {
    void* obj = dds_TypeSupport_deserialize(ts, s.GetRawData(), s.GetRawDataSize());
    ASSERT_NE(obj, nullptr);
    std::string text;
    cdr_dump_data_v2(dds_TypeSupport_get_cdr_meta(ts), obj, Append, &text, 3);
    dds_TypeSupport_free(ts, obj);
    const size_t at = text.find("serial: ");
    ASSERT_NE(at, std::string::npos) << text;
    // The number after "serial: " (8 characters) is parsed, and every other member is predicted
    // from it. For serial 7 the expected members are sensor_id 7 % 3 = 1 and celsius 20 + 7 / 10 =
    // 20.7, with location "lab".
    const uint64_t serial = std::strtoull(text.c_str() + at + 8, nullptr, 10);
    const std::string expected = "sensor_id: " + std::to_string(serial % 3) + "\ncelsius: " +
                                 Shortest(20.0 + static_cast<double>(serial % 50) / 10.0) +
                                 "\nlocation: \"lab\"\nserial: " + std::to_string(serial) + "\n";
    EXPECT_EQ(text, expected);
    // The publisher's only temperature writer numbers its samples like the
    // serial member.
    EXPECT_EQ(s.GetSeq(), serial);
    EXPECT_NE(s.GetSenderGuid().entityId, 0u);
    EXPECT_TRUE(s.GetSenderGuid().IsUserDefined());
  }

  CaptureStorageDesc desc{};
  ASSERT_TRUE(store->GetCaptureStorageDesc(id, &desc));
  EXPECT_EQ(desc.topicName, "SensorTemperature");
  EXPECT_EQ(desc.typeName, typeName);
  EXPECT_EQ(desc.readerQos.history.depth, 16);
  // The descriptor's QoS belongs to the caller, who must finalize it.
  dds_DataReaderQos_finalize(&desc.readerQos);

  store->StopCapture(id);
  // Stopping a capture drops its samples.
  EXPECT_EQ(store->GetCapturedDataCount(id), 0u);
  // Without this reset, the participant handle, declared after the store, would be destroyed
  // first. Resetting here tears the captures down while the handle still holds the participant.
  store.reset();
}

}  // namespace

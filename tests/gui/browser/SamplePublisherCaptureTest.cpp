// The dialog over live captures of the sample publisher (another process):
// its temperatures and robot states arrive through the real one-second
// timer, with the publisher's sequence numbers, and decode to what it
// wrote. With BROWSER_SCREENSHOT=<file.png> the screen is saved once the
// dialog shows them.
#include "BrowserFixture.h"

#include "GuiTestSupport.h"
#include "ParticipantManager.h"
#include "VaduzEdiMonitorApp.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <thread>

namespace browsertest {
namespace {

using namespace std::chrono_literals;

// Runs the sample publisher as a child process for as long as the object lives. The destructor
// sends SIGTERM and reaps the child, so an assertion that ends the test early still stops it.
class Publisher {
public:
  explicit Publisher(int domain) {
    m_pid = fork();
    // In the child, exec replaces the process. If exec fails, _exit(127) leaves without running
    // the parent's destructors. If fork fails, m_pid is -1 and the destructor does nothing.
    if (m_pid == 0) {
      const std::string d = std::to_string(domain);
      execl(VADUZEDI_SAMPLE_PUBLISHER, VADUZEDI_SAMPLE_PUBLISHER, "--domain", d.c_str(), "--rate", "20",
            static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~Publisher() {
    if (m_pid > 0) {
      kill(m_pid, SIGTERM);
      int status;
      waitpid(m_pid, &status, 0);
    }
  }

private:
  pid_t m_pid = -1;
};

// Type name and meta string of each topic, from the publisher's writer
// descriptions.
std::map<std::string, std::pair<std::string, std::string>> WriterTypes(ParticipantRef& participant, size_t topics) {
  std::map<std::string, std::pair<std::string, std::string>> found;
  // Without the builtin reader the map comes back empty, and the ASSERTs in the test fail.
  _dds_DataReader* reader = participant.GetBuiltinReader("dds_DataWriterDescription");
  if (reader == nullptr) return found;
  dds_DataSeq* data = dds_DataSeq_create(8);
  dds_SampleInfoSeq* infos = dds_SampleInfoSeq_create(8);
  const auto end = std::chrono::steady_clock::now() + 20s;
  // Polls for up to 20 seconds until `topics` distinct topic names are known. A later description
  // of the same topic overwrites the earlier one.
  while (found.size() < topics && std::chrono::steady_clock::now() < end) {
    // Any result other than 0 is treated as no data: the GUI is pumped and the loop sleeps 20 ms.
    // Loaned buffers are returned after every successful take.
    if (dds_DataReader_take(reader, data, infos, 8, 0xffff, 0xffff, 0xffff) == 0) {
      for (uint32_t i = 0; i < dds_DataSeq_length(data); ++i) {
        // Entries without valid data carry no description.
        if (!dds_SampleInfoSeq_get(infos, i)->valid_data) continue;
        const auto* d = static_cast<const DDSMonitoring_DataWriterDescription*>(dds_DataSeq_get(data, i));
        if (d->topic_name && d->type_name && d->meta_string) found[d->topic_name] = {d->type_name, d->meta_string};
      }
      dds_DataReader_return_loan(reader, data, infos);
    } else {
      guitest::Pump(1);
      std::this_thread::sleep_for(20ms);
    }
  }
  dds_DataSeq_delete(data);
  dds_SampleInfoSeq_delete(infos);
  return found;
}

TEST_F(BrowserTest, LiveCapturesOfTheSamplePublisher) {
  Publisher publisher(domain);
  ParticipantRef participant = ParticipantManager::GetInstance()->GetParticipant(domain);
  participant.EnableDiscoveryCallbacks();
  // Waits for three topics, but only the two captured here are required.
  auto types = WriterTypes(participant, 3);
  ASSERT_EQ(types.count("SensorTemperature"), 1u);
  ASSERT_EQ(types.count("RobotStatus"), 1u);
  // The type name and meta string come from the publisher's own descriptions, so the capture
  // decodes what it wrote. Temperature is captured with shared ownership and status with
  // exclusive, which the rows show as "Shared" and "Exclusive".
  const CaptureStorageId temperature = wxGetApp().StartCapture(
      domain, "SensorTemperature", types["SensorTemperature"].first, types["SensorTemperature"].second,
      dds_RELIABLE_RELIABILITY_QOS, dds_VOLATILE_DURABILITY_QOS, dds_SHARED_OWNERSHIP_QOS, &events);
  const CaptureStorageId status = wxGetApp().StartCapture(
      domain, "RobotStatus", types["RobotStatus"].first, types["RobotStatus"].second, dds_RELIABLE_RELIABILITY_QOS,
      dds_VOLATILE_DURABILITY_QOS, dds_EXCLUSIVE_OWNERSHIP_QOS, &events);
  ASSERT_FALSE(temperature.IsNone());
  ASSERT_FALSE(status.IsNone());

  std::unique_ptr<ProbeDialog> dlg = OpenDialog();
  const std::string d = std::to_string(domain);
  using Rows = std::vector<std::vector<std::string>>;
  // Each row is domain, topic, type, ownership and storage id, in the order the captures were
  // started.
  EXPECT_EQ(dlg->TopicRows(),
            (Rows{{d, "SensorTemperature", "SamplePublisher::Temperature", "Shared", std::to_string(temperature.Value())},
                  {d, "RobotStatus", "SamplePublisher::RobotStatus", "Exclusive", std::to_string(status.Value())}}));

  // Samples of both topics arrive by the timer alone.
  auto topicsSeen = [&] {
    bool t = false, s = false;
    for (const DataRow& row : dlg->DataRows()) {
      t = t || row.topic == "SensorTemperature";
      s = s || row.topic == "RobotStatus";
    }
    // At least ten rows, with both topics among them.
    return t && s && dlg->DataRows().size() >= 10;
  };
  ASSERT_TRUE(guitest::PumpUntil(topicsSeen, 10000));

  // Each writer's sequence numbers fall from the top row down.
  std::map<std::string, uint64_t> lastSeq;
  // Rows are keyed by writer GUID; with the newest on top, each writer's sequence must strictly
  // fall on the way down.
  for (const DataRow& row : dlg->DataRows()) {
    const uint64_t seq = std::stoull(row.seq);
    EXPECT_GT(seq, 0u) << "a sample from another process carries its writer's sequence number";
    auto it = lastSeq.find(row.guid);
    if (it != lastSeq.end()) {
      EXPECT_LT(seq, it->second) << row.topic;
    }
    lastSeq[row.guid] = seq;
  }
  EXPECT_EQ(lastSeq.size(), 2u) << "one writer per topic";

  // The newest temperature decoded.
  for (const DataRow& row : dlg->DataRows()) {
    if (row.topic != "SensorTemperature") continue;
    ASSERT_TRUE(dlg->SelectIndex(row.index));
    break;
  }
  const std::string text(dlg->TextData()->GetValue().utf8_str());
  EXPECT_NE(text.find("sensor_id: "), std::string::npos) << text;
  EXPECT_NE(text.find("celsius: "), std::string::npos) << text;
  EXPECT_NE(text.find("location: \"lab\""), std::string::npos) << text;
  EXPECT_NE(text.find("serial: "), std::string::npos) << text;

  if (const char* shot = std::getenv("BROWSER_SCREENSHOT")) {
    dlg->SetSize(dlg->FromDIP(wxSize(900, 560)));
    dlg->CentreOnScreen();
    // A condition that is never true just pumps events for 1.5 s, so the resized dialog is drawn
    // before `import` grabs the whole root window.
    guitest::PumpUntil([] { return false; }, 1500);
    const std::string command = std::string("import -window root '") + shot + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
  }
}

}  // namespace
}  // namespace browsertest

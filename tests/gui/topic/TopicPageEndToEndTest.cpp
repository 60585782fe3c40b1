// The topic page against another process: the sample publisher's
// RobotStatus topic is watched, opened, captured and shown decoded.
#include "AppTestHarness.h"
#include "EndpointInfo.h"
#include "Monitor.h"
#include "TopicPageTestSupport.h"
#include "VaduzEdiMonitorApp.h"
#include "WriterInfo.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

using topictest::DialogScript;
using topictest::PageFrame;

namespace {

// The ddsperf test uses kDomain + 1, so the two tests' processes never share a domain.
constexpr int kDomain = 177;

const char* const kLoopbackXml =
    "<General><Interfaces><NetworkInterface name=\"lo\"/></Interfaces><AllowMulticast>false</AllowMulticast>"
    "</General><Discovery><ParticipantIndex>auto</ParticipantIndex><MaxAutoParticipantIndex>50"
    "</MaxAutoParticipantIndex><Peers><Peer address=\"127.0.0.1\"/></Peers></Discovery>";

// A child process, stopped when the test ends.
class Child {
public:
  // After fork, only the child sets the environment variable and runs execvp, which searches PATH
  // for argv[0]. The char pointers point into the child's copy of argv. If exec fails, _exit(127)
  // keeps the child from returning into the test. In the parent, m_pid holds the child's pid, or
  // -1 when fork fails.
  explicit Child(std::vector<std::string> argv, bool cycloneLoopback = false) {
    m_pid = fork();
    if (m_pid == 0) {
      if (cycloneLoopback) setenv("CYCLONEDDS_URI", kLoopbackXml, 1);
      std::vector<char*> args;
      for (auto& a : argv) args.push_back(a.data());
      args.push_back(nullptr);
      execvp(args[0], args.data());
      _exit(127);
    }
  }
  // SIGTERM followed by waitpid reaps the child, so it has exited before the next test starts.
  ~Child() {
    if (m_pid > 0) {
      kill(m_pid, SIGTERM);
      waitpid(m_pid, nullptr, 0);
    }
  }
  // Only the fork is checked: a failed exec still gives a positive pid, for a child that exits
  // with 127.
  bool Started() const { return m_pid > 0; }

private:
  pid_t m_pid = -1;
};

class SamplePublisher {
public:
  // The child runs the sample publisher from the path the build defines, on kDomain, with a rate
  // of 20 and a duration of 60.
  SamplePublisher() {
    m_pid = fork();
    if (m_pid == 0) {
      const std::string domain = std::to_string(kDomain);
      execl(VADUZEDI_SAMPLE_PUBLISHER, VADUZEDI_SAMPLE_PUBLISHER, "--domain", domain.c_str(), "--rate", "20",
            "--duration", "60", static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~SamplePublisher() {
    if (m_pid > 0) {
      kill(m_pid, SIGTERM);
      waitpid(m_pid, nullptr, 0);
    }
  }
  bool Started() const { return m_pid > 0; }

private:
  pid_t m_pid = -1;
};

// A live RobotStatus writer with its type description is in the registry.
bool RobotStatusWriterDescribed() {
  Monitor& monitor = wxGetApp().GetMonitor();
  const auto entities = monitor.GetEntityList();
  // The records' fields are read while the returned lock object is held, until the function
  // returns.
  auto lock = monitor.LockEntities();
  for (const auto& e : entities) {
    const auto* w = dynamic_cast<const WriterInfo*>(e.get());
    // A non-empty meta string is required because a subscription needs the writer's type
    // information.
    if (w != nullptr && !w->m_disposed && w->GetTopicName() == "RobotStatus" && !w->GetMetaString().empty())
      return true;
  }
  return false;
}

// A live writer of the topic is in the registry.
bool WriterKnown(const std::string& topic) {
  Monitor& monitor = wxGetApp().GetMonitor();
  const auto entities = monitor.GetEntityList();
  auto lock = monitor.LockEntities();
  for (const auto& e : entities) {
    const auto* w = dynamic_cast<const WriterInfo*>(e.get());
    if (w != nullptr && !w->m_disposed && w->GetTopicName() == topic) return true;
  }
  return false;
}

// The registry's writers, for a failure message.
std::string Writers() {
  Monitor& monitor = wxGetApp().GetMonitor();
  const auto entities = monitor.GetEntityList();
  auto lock = monitor.LockEntities();
  std::string text;
  for (const auto& e : entities) {
    if (const auto* w = dynamic_cast<const WriterInfo*>(e.get()))
      text += "\n  " + w->GetTopicName() + " [" + w->GetTypeName() + "]" + (w->m_disposed ? " disposed" : "") +
              (w->GetMetaString().empty() ? " no meta string" : "");
  }
  // One line is written per writer, flagged when it is disposed or has no meta string; this serves
  // as the failure message of PumpUntil.
  return std::to_string(entities.size()) + " records; writers:" + text;
}

TEST(TopicPageEndToEnd, CapturesTheSamplePublishersRobotStatusAndShowsItDecoded) {
  SamplePublisher publisher;
  ASSERT_TRUE(publisher.Started());
  guitest::TestDomain domain(kDomain);
  ASSERT_TRUE(domain.Watched());
  ASSERT_TRUE(guitest::PumpUntil(RobotStatusWriterDescribed, 30000)) << Writers();

  PageFrame pf(kDomain, "RobotStatus", "SamplePublisher::RobotStatus");
  auto* page = pf.page;
  // Row 0 supplies the Guid whose graph node must have a non-empty label.
  ASSERT_TRUE(guitest::PumpUntil([&] { return page->Rows() >= 2; }, 10000));
  EXPECT_NE(page->NodeLabel(page->m_nodes.begin()->first), "");

  // The writer is reliable and exclusive: a reliable, exclusive reader.
  DialogScript script;
  script.reliability = 1;
  script.ownership = 1;
  page->Click(page->m_btnSubscribe);
  // No message box titled with the application's name means the subscription started.
  ASSERT_EQ(script.Count("VaduzEDI Monitor"), 0);
  ASSERT_TRUE(page->m_btnUnsubscribe->IsEnabled());

  ASSERT_TRUE(guitest::PumpUntil([&] { return !page->m_textSample->IsEmpty(); }, 20000));
  const std::string text = page->m_textSample->GetValue().utf8_string();
  EXPECT_NE(text.find("robot_id: 1"), std::string::npos) << text;
  EXPECT_NE(text.find("mode: RUNNING"), std::string::npos) << text;
  EXPECT_NE(text.find("serial: "), std::string::npos) << text;
  // 35 is the length of GuidToStr's text for a writer Guid.
  EXPECT_EQ(page->m_textWriterGuid->GetValue().length(), 35u);
  unsigned long long seq = 0;
  EXPECT_TRUE(page->m_textSequenceNumber->GetValue().ToULongLong(&seq));
  EXPECT_GT(seq, 0u);

  // Live: the next samples replace it.
  const wxString first = page->m_textSample->GetValue();
  EXPECT_TRUE(guitest::PumpUntil([&] { return page->m_textSample->GetValue() != first; }, 10000));

  page->Click(page->m_btnUnsubscribe);
  // Unsubscribing removes the capture's storage entirely.
  EXPECT_TRUE(wxGetApp().GetStorageIdList().empty());
  EXPECT_TRUE(page->m_btnSubscribe->IsEnabled());
}

// ddsperf runs on Cyclone without the layer: its endpoints carry no type
// description. Its topic's page shows them, and "Subscribe" refuses.
TEST(TopicPageEndToEnd, DdsperfTopicShowsItsEndpointsAndRefusesToSubscribe) {
  // The true argument puts the child on the loopback configuration above.
  Child ddsperf({"ddsperf", "-i", std::to_string(kDomain + 1), "-D", "60", "pub", "50Hz"}, true);
  ASSERT_TRUE(ddsperf.Started());
  guitest::TestDomain domain(kDomain + 1);
  ASSERT_TRUE(domain.Watched());
  ASSERT_TRUE(guitest::PumpUntil([] { return WriterKnown("DDSPerfRDataKS"); }, 30000)) << Writers();

  PageFrame pf(kDomain + 1, "DDSPerfRDataKS", "KeyedSeq");
  auto* page = pf.page;
  ASSERT_GE(page->Rows(), 1);
  // Column 5 holds a writer's meta string; ddsperf's endpoints leave it empty in every row.
  for (int row = 0; row < page->Rows(); ++row) EXPECT_EQ(page->Row(row)[5], "") << row;
  EXPECT_EQ(page->Row(0)[0], "Writer");

  DialogScript script;
  page->Click(page->m_btnSubscribe);
  // The subscription dialog comes first; the refusal message box follows its OK answer.
  ASSERT_EQ(script.seen.size(), 2u);
  EXPECT_EQ(script.seen[0].title, "Topic Subscription");
  EXPECT_EQ(script.seen[1].message, topictest::kNoTypeInformation);
  EXPECT_TRUE(page->m_btnSubscribe->IsEnabled());
  EXPECT_TRUE(wxGetApp().GetStorageIdList().empty());
}

}  // namespace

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

using topictest::DialogScript;
using topictest::PageFrame;

namespace {

constexpr int kDomain = 177;

class SamplePublisher {
public:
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
  auto lock = monitor.LockEntities();
  for (const auto& e : entities) {
    const auto* w = dynamic_cast<const WriterInfo*>(e.get());
    if (w != nullptr && !w->m_disposed && w->GetTopicName() == "RobotStatus" && !w->GetMetaString().empty())
      return true;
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
  ASSERT_TRUE(guitest::PumpUntil([&] { return page->Rows() >= 2; }, 10000));
  EXPECT_NE(page->NodeLabel(page->m_nodes.begin()->first), "");

  // The writer is reliable and exclusive: a reliable, exclusive reader.
  DialogScript script;
  script.reliability = 1;
  script.ownership = 1;
  page->Click(page->m_btnSubscribe);
  ASSERT_EQ(script.Count("VaduzEDI Monitor"), 0);
  ASSERT_TRUE(page->m_btnUnsubscribe->IsEnabled());

  ASSERT_TRUE(guitest::PumpUntil([&] { return !page->m_textSample->IsEmpty(); }, 20000));
  const std::string text = page->m_textSample->GetValue().utf8_string();
  EXPECT_NE(text.find("robot_id: 1"), std::string::npos) << text;
  EXPECT_NE(text.find("mode: RUNNING"), std::string::npos) << text;
  EXPECT_NE(text.find("serial: "), std::string::npos) << text;
  EXPECT_EQ(page->m_textWriterGuid->GetValue().length(), 35u);
  unsigned long long seq = 0;
  EXPECT_TRUE(page->m_textSequenceNumber->GetValue().ToULongLong(&seq));
  EXPECT_GT(seq, 0u);

  // Live: the next samples replace it.
  const wxString first = page->m_textSample->GetValue();
  EXPECT_TRUE(guitest::PumpUntil([&] { return page->m_textSample->GetValue() != first; }, 10000));

  page->Click(page->m_btnUnsubscribe);
  EXPECT_TRUE(wxGetApp().GetStorageIdList().empty());
  EXPECT_TRUE(page->m_btnSubscribe->IsEnabled());
}

}  // namespace

/*
 * Implements the dialog-test fixture. Each test process first takes a domain no other process
 * holds, then creates the application layer's participant and a plain Cyclone participant in it.
 * Captures are started through the application with a matching reliable writer, and samples are
 * written in batches while the GUI is pumped until the store holds them. ProbeDialog copies the
 * dialog's lists into plain strings and indexes, sends the timer, selection and context-menu
 * events itself, and records pop-up menus instead of showing them. TearDown stops every capture
 * before deleting the Cyclone participant, the layer participant and the type support.
 */
#include "BrowserFixture.h"

#include "CaptureTypes.h"
#include "CdrTestSupport.h"
#include "GuiTestSupport.h"
#include "ParticipantManager.h"
#include "VaduzEdiMonitorApp.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

using namespace std::chrono_literals;

namespace browsertest {

namespace {

std::string Utf8(const wxString& s) { return std::string(s.utf8_str()); }

// Tests run in parallel in one network namespace: each process takes a
// domain no other test process holds, by a lock held until it exits.
int TakeDomain() {
  // Tries domains 160 to 199 in turn and returns the first whose lock file it can lock without
  // waiting; -1 when all forty are held or cannot be opened.
  for (int d = 160; d < 200; ++d) {
    const std::string path = "/tmp/vaduzedi-browser-test-domain-" + std::to_string(d) + ".lock";
    const int fd = open(path.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0666);
    if (fd < 0) continue;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return d;  // kept open: the lock lives with the process
    close(fd);
  }
  return -1;
}

}  // namespace

// Runs the dialog's timer handler at once, so tests need not wait the one-second interval.
void ProbeDialog::Tick() {
  wxTimerEvent event(m_timer);
  ProcessWindowEvent(event);
}

std::vector<DataRow> ProbeDialog::DataRows() const {
  std::vector<DataRow> rows;
  for (int r = 0; r < m_dataList->GetItemCount(); ++r) {
    DataRow row;
    // The item data is the sample's running index; columns 0, 1 and 2 hold topic, writer Guid and
    // sequence number.
    row.index = m_dataList->GetItemData(m_dataList->RowToItem(r));
    row.topic = Utf8(m_dataList->GetTextValue(r, 0));
    row.guid = Utf8(m_dataList->GetTextValue(r, 1));
    row.seq = Utf8(m_dataList->GetTextValue(r, 2));
    rows.push_back(row);
  }
  return rows;
}

std::vector<uint64_t> ProbeDialog::RowIndexes() const {
  std::vector<uint64_t> out;
  for (int r = 0; r < m_dataList->GetItemCount(); ++r) out.push_back(m_dataList->GetItemData(m_dataList->RowToItem(r)));
  return out;
}

std::vector<std::vector<std::string>> ProbeDialog::TopicRows() const {
  std::vector<std::vector<std::string>> rows;
  for (int r = 0; r < m_topicList->GetItemCount(); ++r) {
    std::vector<std::string> row;
    for (unsigned c = 0; c < m_topicList->GetColumnCount(); ++c) row.push_back(Utf8(m_topicList->GetTextValue(r, c)));
    // The row's item data goes last as decimal text; the tests compare it with the capture's
    // storage id value.
    row.push_back(std::to_string(m_topicList->GetItemData(m_topicList->RowToItem(r))));
    rows.push_back(row);
  }
  return rows;
}

// Linear search from the top; the first row whose item data equals `index` is selected.
bool ProbeDialog::SelectIndex(uint64_t index) {
  for (int r = 0; r < m_dataList->GetItemCount(); ++r) {
    if (m_dataList->GetItemData(m_dataList->RowToItem(r)) == index) {
      // The toolkit reports a selection the operator makes, not one made
      // by the program: the report is sent here.
      m_dataList->SelectRow(r);
      wxDataViewEvent event(wxEVT_DATAVIEW_SELECTION_CHANGED, m_dataList, m_dataList->RowToItem(r));
      m_dataList->ProcessWindowEvent(event);
      return true;
    }
  }
  return false;
}

void ProbeDialog::ContextMenuOnTopicRow(int row, wxPoint position) {
  wxDataViewEvent event(wxEVT_DATAVIEW_ITEM_CONTEXT_MENU, m_topicList,
                        row < 0 ? wxDataViewItem() : m_topicList->RowToItem(row));
  event.SetPosition(position.x, position.y);
  m_topicList->ProcessWindowEvent(event);
}

// Always reports the menu as shown. The menu is recorded before the chosen item is sent, so
// handlers it triggers already see it in `popups`. With `choose` left at wxID_NONE the menu counts
// as dismissed.
bool ProbeDialog::DoPopupMenu(wxMenu* menu, int x, int y) {
  Popup popup;
  popup.title = Utf8(menu->GetTitle());
  for (wxMenuItem* item : menu->GetMenuItems()) {
    // GTK shows a menu's title as a first line and a separator of its own.
    if (item->GetId() == wxID_NONE || item->GetId() == wxID_SEPARATOR) continue;
    popup.items.emplace_back(item->GetId(), Utf8(item->GetItemLabelText()), Utf8(item->GetHelp()), item->GetKind());
  }
  popup.position = wxPoint(x, y);
  popups.push_back(popup);
  if (choose != wxID_NONE) menu->SendEvent(choose);
  return true;
}

CaptureEvents::CaptureEvents() {
  // Counts each stop event the application sends to the handler given to StartCapture.
  Bind(wxEVT_SUBSCRIBE_STOPPED, [this](wxThreadEvent&) { ++stopped; });
}

void BrowserTest::SetUp() {
  domain = TakeDomain();
  ASSERT_GE(domain, 0) << "no free test domain";
  // The layer's participant first: the domain then runs on the layer's
  // configuration (loopback only), which the plain participant joins.
  m_layerParticipant = std::make_unique<ParticipantRef>(ParticipantManager::GetInstance()->GetParticipant(domain));
  ASSERT_TRUE(m_layerParticipant->HasParticipant());
  // Created after the layer's participant, so it joins the domain that participant configured;
  // errors come back as negative handles.
  cyclone = dds_create_participant(domain, nullptr, nullptr);
  ASSERT_GT(cyclone, 0);
  meta = captest_support::MetaOf(captest_Sample_desc);
  wxGetApp().SetTimeBasedFilter(0ms);
}

void BrowserTest::TearDown() {
  // Captures are stopped before the participant whose writers feed them is deleted.
  for (CaptureStorageId id : wxGetApp().GetStorageIdList()) wxGetApp().StopCapture(id);
  if (cyclone > 0) dds_delete(cyclone);
  m_layerParticipant.reset();
  if (m_typeSupport != nullptr) dds_TypeSupport_delete(m_typeSupport);
}

DataCaptureManager& BrowserTest::Store() { return *wxGetApp().GetDataCaptureManager(); }

CaptureStorageId BrowserTest::StartCapture(const std::string& topic, bool exclusive) {
  dds_entity_t t = dds_create_topic(cyclone, &captest_Sample_desc, topic.c_str(), nullptr, nullptr);
  EXPECT_GT(t, 0);
  dds_qos_t* q = dds_create_qos();
  dds_qset_reliability(q, DDS_RELIABILITY_RELIABLE, DDS_SECS(1));
  dds_qset_history(q, DDS_HISTORY_KEEP_ALL, 0);
  dds_qset_ownership(q, exclusive ? DDS_OWNERSHIP_EXCLUSIVE : DDS_OWNERSHIP_SHARED);
  // The first call for a topic creates its entry; a later call replaces the writer handle but
  // keeps the counter.
  Writer& w = m_writers[topic];
  w.writer = dds_create_writer(cyclone, t, q, nullptr);
  dds_delete_qos(q);
  EXPECT_GT(w.writer, 0);

  const CaptureStorageId id =
      wxGetApp().StartCapture(domain, topic, typeName, meta, dds_RELIABLE_RELIABILITY_QOS,
                              dds_VOLATILE_DURABILITY_QOS,
                              exclusive ? dds_EXCLUSIVE_OWNERSHIP_QOS : dds_SHARED_OWNERSHIP_QOS, &events);
  EXPECT_FALSE(id.IsNone());
  bool matched = false;
  // Polls up to 500 times, 10 ms apart (about 5 s), until the writer sees a matched reader;
  // samples written before the match could otherwise miss the capture.
  for (int i = 0; i < 500 && !matched; ++i) {
    dds_publication_matched_status_t st;
    matched = dds_get_publication_matched_status(w.writer, &st) == 0 && st.current_count >= 1;
    if (!matched) std::this_thread::sleep_for(10ms);
  }
  EXPECT_TRUE(matched) << "the capture reader of " << topic << " did not match its writer";
  return id;
}

uint64_t BrowserTest::NewestIndex() {
  std::vector<CapturedData> all = Store().GetCapturedDataList(CaptureStorageId());
  return all.empty() ? 0 : all.back().GetIndex();
}

void BrowserTest::Write(const std::string& topic, int count) {
  Writer& w = m_writers.at(topic);
  // The capture reader keeps the last 16 samples of an instance: wait for
  // the store after every few samples.
  const int step = 8;
  // Batches of at most `step`: a count of 20 is written as 8, 8 and 4.
  for (int done = 0; done < count;) {
    const int n = std::min(step, count - done);
    uint64_t before = 0;
    {
      // `before` is the newest running index in the store before this batch, 0 when empty.
      std::vector<CapturedData> after = Store().GetCapturedDataAfter(0);
      before = after.empty() ? 0 : after.back().GetIndex();
    }
    for (int i = 0; i < n; ++i) {
      ++w.counter;
      captest_Sample s{};
      s.id = 1;
      s.counter = w.counter;
      const std::string text = topic + " #" + std::to_string(w.counter);
      // `text` outlives the dds_write call made in the same iteration.
      s.text = const_cast<char*>(text.c_str());
      s.color = captest_GREEN;
      s.where.x = 1.5;
      s.where.y = -2.0;
      ASSERT_EQ(dds_write(w.writer, &s), 0);
    }
    // Waits, up to 10 s, for a sample with an index of at least before + n: with before 10 and n
    // 8, a sample after index 17 must exist.
    const bool stored = guitest::PumpUntil(
        [&] { return !Store().GetCapturedDataAfter(before + n - 1).empty(); }, 10000);
    ASSERT_TRUE(stored) << "the store did not receive the samples of " << topic;
    done += n;
  }
}

_dds_TypeSupport* BrowserTest::TypeSupport() {
  // Made once, on first use, from the writers' type description; freed in TearDown.
  if (m_typeSupport == nullptr) m_typeSupport = dds_TypeSupport_create(meta.c_str());
  return m_typeSupport;
}

std::string BrowserTest::Render(const CapturedData& sample) {
  // Copies the stored bytes, since the rendering helper takes a vector.
  const std::vector<uint8_t> bytes(sample.GetRawData(), sample.GetRawData() + sample.GetRawDataSize());
  return captest_support::Render(TypeSupport(), bytes);
}

std::unique_ptr<ProbeDialog> BrowserTest::OpenDialog() {
  // Made without a parent; the returned pointer is its only owner.
  auto dialog = std::make_unique<ProbeDialog>(nullptr, wxID_ANY, "Data capture");
  dialog->Show();
  return dialog;
}

}  // namespace browsertest

// The captured-data dialog against the application's capture store, fed by
// real captures in a domain of the test's own: layout, the order and the
// incremental update of the sample list (timer ticks sent by the test),
// aging out at the store's bound, "Pause", the topic of a capture the store
// no longer knows, the decoded selection, the capture list and its context
// menu, and the real one-second timer.
#include "BrowserFixture.h"

#include "CaptureTypes.h"
#include "CdrTestSupport.h"
#include "GuiTestSupport.h"
#include "GuidText.h"
#include "ParticipantManager.h"
#include "VaduzEdiMonitorApp.h"

#include <wx/button.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace browsertest {
namespace {

using Indexes = std::vector<uint64_t>;

std::string Utf8(const wxString& s) { return std::string(s.utf8_str()); }

Indexes Descending(uint64_t from, uint64_t to) {
  Indexes out;
  for (uint64_t i = to; i >= from && i > 0; --i) out.push_back(i);
  return out;
}

TEST_F(BrowserTest, LayoutPagesColumnsAndControls) {
  std::unique_ptr<ProbeDialog> dlg = OpenDialog();
  EXPECT_EQ(Utf8(dlg->GetTitle()), "Data capture");
  EXPECT_TRUE(dlg->HasFlag(wxRESIZE_BORDER));
  ASSERT_EQ(dlg->Notebook()->GetPageCount(), 2u);
  EXPECT_EQ(Utf8(dlg->Notebook()->GetPageText(0)), "Data");
  EXPECT_EQ(Utf8(dlg->Notebook()->GetPageText(1)), "Topic");
  EXPECT_EQ(dlg->Notebook()->GetSelection(), 0);
  EXPECT_FALSE(dlg->PauseButton()->GetValue());
  EXPECT_EQ(Utf8(dlg->PauseButton()->GetLabel()), "Pause");
  EXPECT_EQ(Utf8(dlg->LabelSeq()->GetLabel()), "seq");
  EXPECT_FALSE(dlg->TextData()->IsEditable());
  EXPECT_FALSE(dlg->TextSeq()->IsEditable());
  EXPECT_TRUE(dlg->TextData()->IsMultiLine());
  EXPECT_TRUE(dlg->Splitter()->IsSplit());
  EXPECT_EQ(dlg->Splitter()->GetSplitMode(), wxSPLIT_VERTICAL);
  EXPECT_EQ(dlg->Splitter()->GetMinimumPaneSize(), 150);

  // What the main frame relies on: the sample list by id, its three columns.
  wxWindow* byId = dlg->FindWindow(6000);
  ASSERT_NE(byId, nullptr);
  EXPECT_EQ(byId, dlg->DataList());
  EXPECT_NE(dynamic_cast<wxDataViewCtrl*>(byId), nullptr);
  const char* const dataColumns[] = {"Topic", "Writer Guid", "Seq"};
  ASSERT_EQ(dlg->DataList()->GetColumnCount(), 3u);
  for (unsigned c = 0; c < 3; ++c) EXPECT_EQ(Utf8(dlg->DataList()->GetColumn(c)->GetTitle()), dataColumns[c]);
  const char* const topicColumns[] = {"Domain", "Topic", "Type name", "Ownership"};
  ASSERT_EQ(dlg->TopicList()->GetColumnCount(), 4u);
  for (unsigned c = 0; c < 4; ++c) EXPECT_EQ(Utf8(dlg->TopicList()->GetColumn(c)->GetTitle()), topicColumns[c]);
  EXPECT_NE(dynamic_cast<wxButton*>(dlg->FindWindow(wxID_OK)), nullptr);
  EXPECT_EQ(dlg->GetMinSize(), dlg->ConvertDialogToPixels(wxSize(240, 240)));

  // The timer: one second, repeating, started by the constructor.
  EXPECT_TRUE(dlg->Timer().IsRunning());
  EXPECT_EQ(dlg->Timer().GetInterval(), 1000);
  EXPECT_FALSE(dlg->Timer().IsOneShot());
}

// An empty store at opening gives an empty list; the first samples come by
// a rebuild, later ones enter at the top without touching the older rows.
TEST_F(BrowserTest, NewestOnTopAndUpdatedIncrementally) {
  StartCapture("Alpha");
  std::unique_ptr<ProbeDialog> dlg = OpenDialog();
  EXPECT_TRUE(dlg->DataRows().empty());
  EXPECT_EQ(dlg->LastIndex(), 0u);
  dlg->Tick();
  EXPECT_TRUE(dlg->DataRows().empty()) << "nothing stored yet";

  const uint64_t base = NewestIndex();
  Write("Alpha", 5);
  dlg->Tick();
  EXPECT_EQ(dlg->RowIndexes(), Descending(base + 1, base + 5));
  EXPECT_EQ(dlg->LastIndex(), base + 5);
  const wxDataViewItem rowOfThird = dlg->DataList()->RowToItem(2);

  Write("Alpha", 2);
  dlg->Tick();
  EXPECT_EQ(dlg->RowIndexes(), Descending(base + 1, base + 7));
  EXPECT_EQ(dlg->DataList()->RowToItem(4), rowOfThird) << "the older rows were kept, not rebuilt";
  dlg->Tick();
  EXPECT_EQ(dlg->RowIndexes(), Descending(base + 1, base + 7)) << "a tick with nothing new changes nothing";

  // The cells: topic, the sender's Guid text and the writer's sequence
  // number, as the store has them.
  const std::vector<CapturedData> stored = Store().GetCapturedDataList(CaptureStorageId());
  const std::vector<DataRow> rows = dlg->DataRows();
  ASSERT_EQ(rows.size(), stored.size());
  for (size_t r = 0; r < rows.size(); ++r) {
    const CapturedData& s = stored[stored.size() - 1 - r];
    EXPECT_EQ(rows[r].index, s.GetIndex());
    EXPECT_EQ(rows[r].topic, "Alpha");
    EXPECT_EQ(rows[r].guid, Utf8(GuidToStr(s.GetSenderGuid())));
    EXPECT_EQ(rows[r].seq, std::to_string(s.GetSeq()));
  }
  EXPECT_EQ(rows.front().guid.size(), 35u);
}

// At the dialog's own size the three sample columns fit in the list, "Seq"
// included, with rows as long as real ones.
TEST_F(BrowserTest, SeqColumnIsInViewAtTheDefaultSize) {
  StartCapture("Alpha");
  Write("Alpha", 3);
  std::unique_ptr<ProbeDialog> dlg = OpenDialog();
  ASSERT_EQ(dlg->GetSize(), dlg->ConvertDialogToPixels(wxSize(320, 240)));
  guitest::Pump(20);
  ASSERT_FALSE(dlg->DataRows().empty());
  wxDataViewListCtrl* list = dlg->DataList();
  int right = 0;
  for (unsigned c = 0; c < 3; ++c) right += list->GetColumn(c)->GetWidth();
  EXPECT_GT(list->GetColumn(2)->GetWidth(), 0);
  EXPECT_LE(right, list->GetClientSize().x) << "the Seq column ends inside the list";
}

// The index of the topmost row in view (0 when none).
uint64_t TopVisibleIndex(ProbeDialog& dlg) {
  const wxDataViewItem top = dlg.DataList()->GetTopItem();
  return top.IsOk() ? dlg.DataList()->GetItemData(top) : 0;
}

// True once the list, laid out and scrolled by the toolkit, shows `index`
// as its topmost row.
bool TopRowBecomes(ProbeDialog& dlg, uint64_t index) {
  return guitest::PumpUntil([&] { return TopVisibleIndex(dlg) == index; }, 3000);
}

// A list scrolled to the top shows the newest sample after each tick.
TEST_F(BrowserTest, ListAtTheTopKeepsTheNewestInView) {
  StartCapture("Alpha");
  std::unique_ptr<ProbeDialog> dlg = OpenDialog();
  const uint64_t base = NewestIndex();
  Write("Alpha", 60);  // more rows than the list shows
  dlg->Tick();
  ASSERT_EQ(dlg->RowIndexes().front(), base + 60);
  int perPage = -1;
  ASSERT_TRUE(guitest::PumpUntil([&] { return (perPage = dlg->DataList()->GetCountPerPage()) > 0; }));
  ASSERT_LT(perPage, 60) << "the list must be taller than its view for this test";
  EXPECT_TRUE(TopRowBecomes(*dlg, base + 60));

  for (uint64_t newest : {base + 65, base + 90}) {
    Write("Alpha", static_cast<int>(newest - NewestIndex()));
    dlg->Tick();
    ASSERT_EQ(dlg->RowIndexes().front(), newest);
    EXPECT_TRUE(TopRowBecomes(*dlg, newest)) << "the newest sample is in view; the top row is "
                                             << TopVisibleIndex(*dlg);
  }
}

// Samples that are in the store when the dialog opens; two captures that
// arrive interleaved each show their own topic.
TEST_F(BrowserTest, InterleavedCapturesShowTheirOwnTopics) {
  StartCapture("Alpha");
  StartCapture("Beta");
  const uint64_t base = NewestIndex();
  for (int i = 0; i < 3; ++i) {
    Write("Alpha", 1);
    Write("Beta", 1);
  }
  std::unique_ptr<ProbeDialog> dlg = OpenDialog();
  const std::vector<DataRow> rows = dlg->DataRows();
  ASSERT_EQ(rows.size(), 6u);
  for (size_t r = 0; r < rows.size(); ++r) {
    EXPECT_EQ(rows[r].index, base + 6 - r);
    EXPECT_EQ(rows[r].topic, r % 2 == 0 ? "Beta" : "Alpha") << "row " << r;
  }
  EXPECT_NE(rows[0].guid, rows[1].guid) << "two writers";
}

// The store keeps 1024 samples: rows below its oldest leave from the
// bottom, the rest stay; a list that fell behind the store is rebuilt.
TEST_F(BrowserTest, RowsAgeOutAtTheStoresBound) {
  StartCapture("Alpha");
  Write("Alpha", 1020);
  std::unique_ptr<ProbeDialog> dlg = OpenDialog();
  ASSERT_EQ(dlg->DataRows().size(), 1020u);
  const uint64_t first = dlg->RowIndexes().back();
  const wxDataViewItem survivor = dlg->DataList()->RowToItem(0);

  Write("Alpha", 10);  // 1030 written: the six oldest aged out
  dlg->Tick();
  Indexes rows = dlg->RowIndexes();
  ASSERT_EQ(rows.size(), 1024u);
  EXPECT_EQ(rows.back(), first + 6);
  EXPECT_EQ(rows.front(), first + 1029);
  EXPECT_TRUE(std::is_sorted(rows.rbegin(), rows.rend()));
  EXPECT_EQ(dlg->DataList()->RowToItem(10), survivor) << "an incremental update, no rebuild";
  EXPECT_EQ(dlg->CopiedSamples(), 1024u);

  // Paused while more than the store holds arrives: the list falls behind
  // and is built anew once released.
  dlg->PauseButton()->SetValue(true);
  Write("Alpha", 1030);
  dlg->Tick();
  EXPECT_EQ(dlg->RowIndexes(), rows) << "paused";
  dlg->PauseButton()->SetValue(false);
  dlg->Tick();
  rows = dlg->RowIndexes();
  const std::vector<CapturedData> stored = Store().GetCapturedDataList(CaptureStorageId());
  ASSERT_EQ(rows.size(), stored.size());
  ASSERT_EQ(stored.size(), 1024u);
  for (size_t r = 0; r < rows.size(); ++r) EXPECT_EQ(rows[r], stored[stored.size() - 1 - r].GetIndex());
  EXPECT_EQ(dlg->LastIndex(), stored.back().GetIndex());
}

// "Pause" freezes the list; selection keeps working; release catches up;
// an emptied store empties the list even while paused.
TEST_F(BrowserTest, PauseFreezesTheListButAnEmptiedStoreClearsIt) {
  StartCapture("Alpha");
  const uint64_t base = NewestIndex();
  Write("Alpha", 3);
  std::unique_ptr<ProbeDialog> dlg = OpenDialog();
  ASSERT_EQ(dlg->RowIndexes(), Descending(base + 1, base + 3));

  dlg->PauseButton()->SetValue(true);
  Write("Alpha", 2);
  dlg->Tick();
  EXPECT_EQ(dlg->RowIndexes(), Descending(base + 1, base + 3)) << "no new rows while paused";
  EXPECT_EQ(dlg->LastIndex(), base + 3);
  ASSERT_TRUE(dlg->SelectIndex(base + 2));
  EXPECT_NE(Utf8(dlg->TextData()->GetValue()).find("counter: 2"), std::string::npos)
      << Utf8(dlg->TextData()->GetValue());

  dlg->PauseButton()->SetValue(false);
  dlg->Tick();
  EXPECT_EQ(dlg->RowIndexes(), Descending(base + 1, base + 5)) << "caught up on release";

  dlg->PauseButton()->SetValue(true);
  for (CaptureStorageId id : wxGetApp().GetStorageIdList()) wxGetApp().StopCapture(id);
  dlg->Tick();
  EXPECT_TRUE(dlg->DataRows().empty()) << "every capture stopped: the list empties, paused or not";
  EXPECT_EQ(dlg->LastIndex(), base + 5) << "kept";
}

// Samples stored under a capture id the store does not hold (as when their
// capture is gone) show the topic "Unknown"; selecting one shows no text.
TEST_F(BrowserTest, SamplesOfAnUnknownCaptureShowUnknown) {
  const CaptureStorageId known = StartCapture("Alpha");
  // A reader of the layer on the same topic, outside the store's captures,
  // whose samples the store takes under an id it never issued.
  ParticipantRef participant = ParticipantManager::GetInstance()->GetParticipant(domain);
  dds_Topic* topic = participant.CreateTopic("Alpha", typeName);
  ASSERT_NE(topic, nullptr);
  dds_SubscriberQos sq{};
  dds_SubscriberQos_copy(&sq, dds_SUBSCRIBER_QOS_DEFAULT);
  _dds_Subscriber* subscriber = participant.CreateSubscriber(sq);
  dds_SubscriberQos_finalize(&sq);
  ASSERT_NE(subscriber, nullptr);
  dds_DataReaderQos rq{};
  dds_DataReaderQos_copy(&rq, dds_DATAREADER_QOS_DEFAULT);
  rq.reliability.kind = dds_RELIABLE_RELIABILITY_QOS;
  rq.history.kind = dds_KEEP_ALL_HISTORY_QOS;
  _dds_DataReader* reader = dds_Subscriber_create_datareader(subscriber, topic, &rq, nullptr, 0);
  dds_DataReaderQos_finalize(&rq);
  ASSERT_NE(reader, nullptr);
  DataCaptureManager::EndPoint stranger{&Store(), participant, subscriber, reader, TypeSupport(),
                                        CaptureStorageId(known.Value() + 1000)};

  const uint64_t base = NewestIndex();
  Write("Alpha", 2);  // the capture stores base+1 and base+2
  ASSERT_TRUE(guitest::PumpUntil([&] {
    Store().OnDataAvailable(reader, stranger);
    return NewestIndex() >= base + 4;
  }));
  std::unique_ptr<ProbeDialog> dlg = OpenDialog();
  const std::vector<DataRow> rows = dlg->DataRows();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].topic, "Unknown");
  EXPECT_EQ(rows[1].topic, "Unknown");
  EXPECT_EQ(rows[2].topic, "Alpha");
  EXPECT_EQ(rows[3].topic, "Alpha");

  ASSERT_TRUE(dlg->SelectIndex(base + 1));
  EXPECT_FALSE(dlg->TextData()->IsEmpty());
  dlg->TextSeq()->ChangeValue("stale");
  ASSERT_TRUE(dlg->SelectIndex(base + 4));
  EXPECT_TRUE(dlg->TextData()->IsEmpty()) << "no capture, no type support: no text";
  EXPECT_EQ(Utf8(dlg->TextSeq()->GetValue()), rows[0].seq);

  dds_Subscriber_delete_datareader(subscriber, reader);
  participant.DeleteSubscriber(subscriber);
}

// The selected sample decoded as the middleware renders it, with its
// sequence number, set without text events; a cleared selection keeps the
// texts. A sample whose capture has gone, or whose bytes do not decode,
// shows an empty text next to its sequence number.
TEST_F(BrowserTest, SelectionShowsTheSampleDecoded) {
  const CaptureStorageId alpha = StartCapture("Alpha");
  StartCapture("Beta");
  const uint64_t base = NewestIndex();
  Write("Beta", 1);
  Write("Alpha", 3);
  std::unique_ptr<ProbeDialog> dlg = OpenDialog();
  int textEvents = 0;
  dlg->TextData()->Bind(wxEVT_TEXT, [&](wxCommandEvent&) { ++textEvents; });
  dlg->TextSeq()->Bind(wxEVT_TEXT, [&](wxCommandEvent&) { ++textEvents; });

  const std::vector<CapturedData> stored = Store().GetCapturedDataList(CaptureStorageId());
  const CapturedData& second = stored[stored.size() - 2];
  ASSERT_EQ(second.GetIndex(), base + 3);
  ASSERT_TRUE(dlg->SelectIndex(base + 3));
  const std::string expected = Render(second);
  EXPECT_NE(expected.find("counter: 2"), std::string::npos) << expected;
  EXPECT_NE(expected.find("\"Alpha #2\""), std::string::npos) << expected;
  EXPECT_EQ(Utf8(dlg->TextData()->GetValue()), expected);
  EXPECT_EQ(Utf8(dlg->TextSeq()->GetValue()), std::to_string(second.GetSeq()));
  EXPECT_EQ(textEvents, 0);

  // A cleared selection changes nothing.
  wxDataViewEvent cleared(wxEVT_DATAVIEW_SELECTION_CHANGED, dlg->DataList(), wxDataViewItem());
  dlg->DataList()->ProcessWindowEvent(cleared);
  EXPECT_EQ(Utf8(dlg->TextData()->GetValue()), expected);
  EXPECT_EQ(Utf8(dlg->TextSeq()->GetValue()), std::to_string(second.GetSeq()));

  // Capture Alpha stops: its rows stay (they are newer than Beta's sample,
  // the oldest stored); selecting one shows no stale text.
  wxGetApp().StopCapture(alpha);
  dlg->Tick();
  EXPECT_EQ(dlg->RowIndexes(), Descending(base + 1, base + 4)) << "rows stay until they age out";
  dlg->TextSeq()->ChangeValue("stale");
  ASSERT_TRUE(dlg->SelectIndex(base + 2));
  EXPECT_TRUE(dlg->TextData()->IsEmpty());
  EXPECT_EQ(Utf8(dlg->TextSeq()->GetValue()), dlg->DataRows()[2].seq) << "the row's sequence number";
  ASSERT_TRUE(dlg->SelectIndex(base + 1));
  EXPECT_NE(Utf8(dlg->TextData()->GetValue()).find("\"Beta #1\""), std::string::npos);
  EXPECT_EQ(textEvents, 0);
}

// Bytes that the capture's type support cannot decode (stored under a
// running capture by a reader of another type) show an empty text.
TEST_F(BrowserTest, UndecodableSampleShowsAnEmptyText) {
  const CaptureStorageId alpha = StartCapture("Alpha");
  // Plain Cyclone writer of another type on another topic, read by a layer
  // reader whose samples the store files under capture Alpha.
  const std::string keylessMeta = captest_support::MetaOf(captest_Keyless_desc);
  _dds_TypeSupport* keyless = dds_TypeSupport_create(keylessMeta.c_str());
  ASSERT_NE(keyless, nullptr);
  ParticipantRef participant = ParticipantManager::GetInstance()->GetParticipant(domain);
  ASSERT_EQ(participant.RegisterType("captest::Keyless", keyless), 0);
  dds_Topic* topic = participant.CreateTopic("Counters", "captest::Keyless");
  ASSERT_NE(topic, nullptr);
  dds_SubscriberQos sq{};
  dds_SubscriberQos_copy(&sq, dds_SUBSCRIBER_QOS_DEFAULT);
  _dds_Subscriber* subscriber = participant.CreateSubscriber(sq);
  dds_SubscriberQos_finalize(&sq);
  dds_DataReaderQos rq{};
  dds_DataReaderQos_copy(&rq, dds_DATAREADER_QOS_DEFAULT);
  rq.reliability.kind = dds_RELIABLE_RELIABILITY_QOS;
  rq.history.kind = dds_KEEP_ALL_HISTORY_QOS;
  _dds_DataReader* reader = dds_Subscriber_create_datareader(subscriber, topic, &rq, nullptr, 0);
  dds_DataReaderQos_finalize(&rq);
  ASSERT_NE(reader, nullptr);
  DataCaptureManager::EndPoint misfiled{&Store(), participant, subscriber, reader, keyless, alpha};

  dds_entity_t t = dds_create_topic(cyclone, &captest_Keyless_desc, "Counters", nullptr, nullptr);
  dds_qos_t* q = dds_create_qos();
  dds_qset_reliability(q, DDS_RELIABILITY_RELIABLE, DDS_SECS(1));
  dds_entity_t w = dds_create_writer(cyclone, t, q, nullptr);
  dds_delete_qos(q);
  ASSERT_GT(w, 0);
  ASSERT_TRUE(guitest::PumpUntil([&] {
    dds_publication_matched_status_t st;
    return dds_get_publication_matched_status(w, &st) == 0 && st.current_count >= 1;
  }));
  const uint64_t base = NewestIndex();
  Write("Alpha", 1);
  captest_Keyless k{};
  k.counter = 7;
  ASSERT_EQ(dds_write(w, &k), 0);
  ASSERT_TRUE(guitest::PumpUntil([&] {
    Store().OnDataAvailable(reader, misfiled);
    return NewestIndex() >= base + 2;
  }));
  const CapturedData bad = Store().GetLatestData(alpha);
  ASSERT_EQ(bad.GetIndex(), base + 2);
  ASSERT_EQ(Render(bad), "<null>") << "the bytes must not decode as the capture's type";

  std::unique_ptr<ProbeDialog> dlg = OpenDialog();
  ASSERT_TRUE(dlg->SelectIndex(base + 1));
  EXPECT_FALSE(dlg->TextData()->IsEmpty());
  dlg->TextSeq()->ChangeValue("stale");
  ASSERT_TRUE(dlg->SelectIndex(base + 2));
  EXPECT_TRUE(dlg->TextData()->IsEmpty());
  EXPECT_EQ(Utf8(dlg->TextSeq()->GetValue()), std::to_string(bad.GetSeq()));

  dds_Subscriber_delete_datareader(subscriber, reader);
  participant.DeleteSubscriber(subscriber);
  dds_TypeSupport_delete(keyless);
}

// The running captures, and their stop from the context menu.
TEST_F(BrowserTest, CaptureListAndStopFromTheContextMenu) {
  const CaptureStorageId alpha = StartCapture("Alpha", true);
  const CaptureStorageId beta = StartCapture("Beta", false);
  const uint64_t base = NewestIndex();
  Write("Beta", 1);
  Write("Alpha", 2);
  std::unique_ptr<ProbeDialog> dlg = OpenDialog();
  const std::string d = std::to_string(domain);
  using Rows = std::vector<std::vector<std::string>>;
  EXPECT_EQ(dlg->TopicRows(), (Rows{{d, "Alpha", typeName, "Exclusive", std::to_string(alpha.Value())},
                                    {d, "Beta", typeName, "Shared", std::to_string(beta.Value())}}));
  EXPECT_EQ(dlg->StorageIds(), (std::vector<CaptureStorageId>{alpha, beta}));

  // No item: nothing.
  dlg->ContextMenuOnTopicRow(-1);
  EXPECT_TRUE(dlg->popups.empty());

  // Dismissed: the menu, nothing stopped.
  dlg->ContextMenuOnTopicRow(0, wxPoint(12, 34));
  ASSERT_EQ(dlg->popups.size(), 1u);
  EXPECT_EQ(dlg->popups[0].title, "Domain: " + d + ", Alpha");
  EXPECT_EQ(dlg->popups[0].position, wxPoint(12, 34));
  ASSERT_EQ(dlg->popups[0].items.size(), 1u);
  EXPECT_EQ(dlg->popups[0].items[0], std::make_tuple(5119, std::string("Stop subscribe the topic"), std::string(),
                                                     wxITEM_NORMAL));
  EXPECT_EQ(wxGetApp().GetStorageIdList().size(), 2u);

  // Chosen: the capture stops, its row leaves at once, its window is told.
  dlg->choose = wxID_REMOVE;
  dlg->ContextMenuOnTopicRow(0);
  EXPECT_EQ(dlg->TopicRows(), (Rows{{d, "Beta", typeName, "Shared", std::to_string(beta.Value())}}));
  EXPECT_EQ(wxGetApp().GetStorageIdList(), (std::vector<CaptureStorageId>{beta}));
  CaptureStorageDesc desc{};
  EXPECT_FALSE(Store().GetCaptureStorageDesc(alpha, &desc));
  EXPECT_EQ(events.stopped, 1);
  // The sample rows stay until the next tick, and after it until they age
  // out below the oldest stored sample (Beta's).
  EXPECT_EQ(dlg->RowIndexes(), Descending(base + 1, base + 3));
  dlg->Tick();
  EXPECT_EQ(dlg->RowIndexes(), Descending(base + 1, base + 3));

  // A capture stopped elsewhere: no menu, the list refreshed silently.
  wxGetApp().StopCapture(beta);
  dlg->popups.clear();
  dlg->ContextMenuOnTopicRow(0);
  EXPECT_TRUE(dlg->popups.empty());
  EXPECT_TRUE(dlg->TopicRows().empty());
  EXPECT_TRUE(dlg->StorageIds().empty());
}

// The timer itself, in real time: samples written after the dialog opened
// reach the list without a tick from the test, and again a second later.
TEST_F(BrowserTest, OneSecondTimerBringsTheListUpToDate) {
  StartCapture("Alpha");
  std::unique_ptr<ProbeDialog> dlg = OpenDialog();
  dlg->Show();
  const uint64_t base = NewestIndex();
  Write("Alpha", 2);
  EXPECT_TRUE(guitest::PumpUntil([&] { return dlg->RowIndexes() == Descending(base + 1, base + 2); }, 3000));
  Write("Alpha", 1);
  EXPECT_TRUE(guitest::PumpUntil([&] { return dlg->RowIndexes() == Descending(base + 1, base + 3); }, 3000));
  dlg->Hide();
}

}  // namespace
}  // namespace browsertest

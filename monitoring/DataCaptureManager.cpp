/*
 * Captures samples of chosen topics into one bounded list shared by every capture. StartCapture
 * builds a reader on the domain's participant and gives each capture an id and an EndPoint, which
 * the reader's listener context points at; the middleware's data-available callback reaches
 * OnDataAvailable through that context, takes samples in batches into reused sequences, copies
 * their bytes into m_samples and calls the registered handler with the capture id. m_notifyLock
 * serialises takes and index numbering, and m_listLock guards the list and the handler.
 * GetInstance returns an object only between Initialize and Finalize.
 */
#include "DataCaptureManager.h"

#include <cstring>
#include <iterator>
#include <new>

// Created by Initialize and destroyed by Finalize; GetInstance hands out its raw pointer.
std::unique_ptr<DataCaptureManager> DataCaptureManager::s_instance;

namespace {

// Most samples one take fetches; a notification takes until none are left.
constexpr int32_t kTakeLimit = 16;

}  // namespace

// The three sequences are created once and reused by every Drain, which always runs under
// m_notifyLock.
DataCaptureManager::DataCaptureManager()
    : m_participantManager(ParticipantManager::GetInstance()) {
  m_lengthSeq = dds_UnsignedLongSeq_create(8);
  m_dataSeq = dds_DataSeq_create(8);
  m_infoSeq = dds_SampleInfoSeq_create(8);
}

// Readers go first so that no notification can use the sequences, the type supports or the list
// while they are torn down.
DataCaptureManager::~DataCaptureManager() {
  // Detach every reader; deleting a reader waits for a notification that
  // is running in it, so none runs once this loop is done.
  for (auto& entry : m_captures) {
    EndPoint& ep = *entry.second;
    dds_DataReader_set_listener_context(ep.reader, nullptr);
    dds_Subscriber_delete_datareader(ep.subscriber, ep.reader);
  }
  { std::lock_guard<std::mutex> wait(m_notifyLock); }
  // The middleware keeps what its registered types and topics need, so the
  // type supports may go before the participants.
  for (auto& entry : m_typeSupports) dds_TypeSupport_delete(entry.second);
  m_typeSupports.clear();
  // Safe to release only now, because no reader remains to drain into these sequences.
  dds_DataSeq_delete(m_dataSeq);
  dds_UnsignedLongSeq_delete(m_lengthSeq);
  dds_SampleInfoSeq_delete(m_infoSeq);
  {
    std::lock_guard<std::mutex> lock(m_listLock);
    m_samples.clear();
    // Cleared under m_listLock, the lock every reader of the list and the handler takes.
    m_handler = nullptr;
  }
  m_participantManager.reset();
  m_captures.clear();  // releases the handles; the last one of a domain deletes its participant
}

// The handler is later called outside any lock, from whichever thread delivers the notification,
// or from StartCapture.
void DataCaptureManager::SetDataReceivedHandler(std::function<void(CaptureStorageId)> const& handler) {
  std::lock_guard<std::mutex> lock(m_listLock);
  m_handler = handler;
}

// Returns the none id (0) when any step fails: a domain above kLastDomainId, no participant, a
// type support, type or topic that cannot be made, or no subscriber or reader.
CaptureStorageId DataCaptureManager::StartCapture(unsigned int domainId, std::string const& topicName,
                                                  std::string const& typeName, std::string const& metaString,
                                                  dds_DataReaderQos const& readerQos) {
  if (domainId > static_cast<unsigned int>(ParticipantManager::kLastDomainId)) return CaptureStorageId();
  ParticipantRef participant = m_participantManager->GetParticipant(static_cast<int>(domainId));
  if (!participant.IsValid()) return CaptureStorageId();

  _dds_TypeSupport* typeSupport = nullptr;
  // Type supports are cached by meta text; captures with the same text share one support, which is
  // deleted only by the destructor.
  auto cached = m_typeSupports.find(metaString);
  if (cached != m_typeSupports.end()) {
    typeSupport = cached->second;
  } else {
    typeSupport = dds_TypeSupport_create(metaString.c_str());
    if (typeSupport == nullptr) return CaptureStorageId();
    dds_TypeSupport_early_initialize(typeSupport);
    m_typeSupports.emplace(metaString, typeSupport);
  }

  // A non-zero result is treated as failure.
  if (participant.RegisterType(typeName, typeSupport) != 0) return CaptureStorageId();
  // The middleware hands back the same topic for the same name and type.
  dds_Topic* topic = participant.CreateTopic(topicName, typeName);
  if (topic == nullptr) return CaptureStorageId();

  dds_SubscriberQos subscriberQos;
  // Zeroed so that the copy of the defaults starts from empty fields.
  std::memset(&subscriberQos, 0, sizeof subscriberQos);
  dds_SubscriberQos_copy(&subscriberQos, dds_SUBSCRIBER_QOS_DEFAULT);
  // A "*" partition name matches every partition, so the reader sees writers in any partition.
  dds_StringSeq_add(&subscriberQos.partition.name, dds_strdup("*"));
  _dds_Subscriber* subscriber = participant.CreateSubscriber(subscriberQos);
  // Released whether or not the subscriber was created.
  dds_SubscriberQos_finalize(&subscriberQos);
  if (subscriber == nullptr) return CaptureStorageId();

  dds_DataReaderListener listener;
  // Zeroing leaves every other callback null; only data-available is set, and the reader's mask
  // selects only that status.
  std::memset(&listener, 0, sizeof listener);
  listener.on_data_available = &DataCaptureManager::OnDataAvailableTrampoline;
  _dds_DataReader* reader =
      dds_Subscriber_create_datareader(subscriber, topic, &readerQos, &listener, dds_DATA_AVAILABLE_STATUS);
  if (reader == nullptr) {
    participant.DeleteSubscriber(subscriber);  // not left behind in the participant
    return CaptureStorageId();
  }

  // Ids count up from 1, so a successful capture never gets the none id.
  const CaptureStorageId id(++m_lastId);
  auto endpoint = std::unique_ptr<EndPoint>(new EndPoint{this, participant, subscriber, reader, typeSupport, id});
  EndPoint* ep = endpoint.get();
  // The EndPoint lives on the heap, so its address stays fixed for the listener context while the
  // map changes.
  m_captures.emplace(id.Value(), std::move(endpoint));
  dds_DataReader_set_listener_context(reader, ep);

  // Samples that came before the context was set found no listener context;
  // take them now, so that they do not wait for the next arrival.
  size_t stored = 0;
  std::function<void(CaptureStorageId)> handler;
  {
    std::lock_guard<std::mutex> lock(m_notifyLock);
    // Taken under m_notifyLock so this drain never overlaps a notification's use of the shared
    // sequences or the index counter.
    Drain(reader, *ep, stored);
  }
  if (stored > 0) {
    {
      std::lock_guard<std::mutex> lock(m_listLock);
      // The handler is copied under m_listLock and called after the lock is released, so it may
      // query the list without deadlocking on this non-recursive mutex.
      handler = m_handler;
    }
    if (handler) handler(id);
  }
  return id;
}

// An unknown id does nothing. The entry leaves the map first, the reader is detached and deleted
// before its subscriber, and then the capture's stored samples are removed.
void DataCaptureManager::StopCapture(CaptureStorageId id) {
  auto it = m_captures.find(id.Value());
  if (it == m_captures.end()) return;
  std::unique_ptr<EndPoint> ep = std::move(it->second);
  m_captures.erase(it);
  dds_DataReader_set_listener_context(ep->reader, nullptr);
  dds_Subscriber_delete_datareader(ep->subscriber, ep->reader);
  ep->participant.DeleteSubscriber(ep->subscriber);
  ClearCapturedStorage(id);
}

void DataCaptureManager::OnDataAvailableTrampoline(_dds_DataReader* reader) {
  auto* ep = static_cast<EndPoint*>(dds_DataReader_get_listener_context(reader));
  // A null context means the capture is not yet registered or is being stopped, so the call is
  // ignored.
  if (ep == nullptr) return;
  ep->owner->OnDataAvailable(reader, *ep);
}

// Takes batches of up to kTakeLimit samples until a take fails or returns nothing. It returns
// whether any take succeeded, even if no sample in it had valid data, and adds to stored only the
// samples actually kept.
bool DataCaptureManager::Drain(_dds_DataReader* reader, EndPoint& endpoint, size_t& stored) {
  bool tookAny = false;
  for (;;) {
    if (dds_DataReader_raw_take_w_sampleinfoex(reader, nullptr, m_dataSeq, m_infoSeq, m_lengthSeq, kTakeLimit,
                                               0xFFFF, 0xFFFF, 0xFFFF) != 0)
      break;
    tookAny = true;
    const uint32_t count = dds_DataSeq_length(m_dataSeq);
    void** data = dds_DataSeq_get_array(m_dataSeq);
    dds_SampleInfoEx* infos = dds_SampleInfoSeq_get_array(m_infoSeq);
    unsigned long* lengths = dds_UnsignedLongSeq_get_array(m_lengthSeq);
    for (uint32_t i = 0; i < count; ++i) {
      // Samples without valid data are skipped: they are not stored and get no index.
      if (!infos[i].valid_data) continue;
      const auto* bytes = static_cast<const unsigned char*>(data[i]);
      const size_t length = lengths[i];
      // A zero length gives an empty buffer instead of a range built from the sample pointer. The
      // bytes are copied because the loan is returned below.
      auto raw = std::make_shared<std::vector<unsigned char>>(length > 0 ? bytes : nullptr,
                                                              length > 0 ? bytes + length : nullptr);
      CapturedData sample;
      sample.SetRawData(std::move(raw));
      sample.SetStorageId(endpoint.id);
      Guid sender;
      std::memcpy(sender.prefix, infos[i].writer_guid.prefix, sizeof sender.prefix);
      sender.entityId = infos[i].writer_guid.entity_id;
      sample.SetSenderGuid(sender);
      sample.SetSeq(infos[i].sequence_number);
      // Numbered under m_notifyLock, so indexes rise in the order samples are appended.
      sample.SetIndex(++m_runningIndex);
      Store(std::move(sample));
      ++stored;
    }
    // Each batch's loan goes back before the next take reuses the same sequences.
    dds_DataReader_raw_return_loan(reader, m_dataSeq, m_infoSeq, m_lengthSeq);
    if (count == 0) break;
  }
  return tookAny;
}

// With m_maximum at 3 and three samples held, the oldest is dropped before the new one goes in.
// Only one sample is dropped per call, so after the maximum is lowered the list shrinks by one
// sample per arrival.
void DataCaptureManager::Store(CapturedData&& sample) {
  std::lock_guard<std::mutex> lock(m_listLock);
  if (m_samples.size() >= m_maximum && !m_samples.empty()) m_samples.pop_front();
  m_samples.push_back(std::move(sample));
}

// Runs on the middleware's notification thread. The handler is called whenever a take succeeded,
// even if it stored nothing.
void DataCaptureManager::OnDataAvailable(_dds_DataReader* reader, EndPoint& endpoint) {
  size_t stored = 0;
  bool took;
  {
    std::lock_guard<std::mutex> lock(m_notifyLock);
    took = Drain(reader, endpoint, stored);
  }
  if (!took) return;
  std::function<void(CaptureStorageId)> handler;
  {
    std::lock_guard<std::mutex> lock(m_listLock);
    handler = m_handler;
  }
  if (handler) handler(endpoint.id);
}

// Scans from the newest end and returns a copy sharing that sample's bytes; the none id, or a
// capture with no samples, gives the empty value.
CapturedData DataCaptureManager::GetLatestData(CaptureStorageId id) {
  std::lock_guard<std::mutex> lock(m_listLock);
  if (id.IsNone()) return CapturedData();
  for (auto it = m_samples.rbegin(); it != m_samples.rend(); ++it)
    if (it->GetStorageId() == id) return *it;
  return CapturedData();
}

// The none id selects every stored sample; the result keeps list order, oldest first.
std::vector<CapturedData> DataCaptureManager::GetCapturedDataList(CaptureStorageId id) {
  std::lock_guard<std::mutex> lock(m_listLock);
  std::vector<CapturedData> out;
  for (const CapturedData& s : m_samples)
    if (id.IsNone() || s.GetStorageId() == id) out.push_back(s);
  return out;
}

// Example: with indexes 5, 6, 7 and 8 stored and index 6, it returns the samples 7 and 8 and sets
// oldestIndex to 5; a caller whose index is below oldestIndex minus one has missed dropped
// samples.
std::vector<CapturedData> DataCaptureManager::GetCapturedDataAfter(uint64_t index, uint64_t* oldestIndex) {
  std::lock_guard<std::mutex> lock(m_listLock);
  // Indexes rise along the list: notifications are serialised and each
  // appends in index order.
  auto first = m_samples.end();
  while (first != m_samples.begin() && std::prev(first)->GetIndex() > index) --first;
  std::vector<CapturedData> out(first, m_samples.end());
  if (oldestIndex != nullptr) *oldestIndex = m_samples.empty() ? 0 : m_samples.front().GetIndex();
  return out;
}

// Removes every stored sample of that capture; the result is always true.
bool DataCaptureManager::ClearCapturedStorage(CaptureStorageId id) {
  std::lock_guard<std::mutex> lock(m_listLock);
  m_samples.remove_if([id](CapturedData const& s) { return s.GetStorageId() == id; });
  return true;
}

// Returns false for an unknown id or a null desc. Otherwise it fills the domain, the names, the
// shared type support and the reader's current QoS, with an empty view for a missing name.
bool DataCaptureManager::GetCaptureStorageDesc(CaptureStorageId id, CaptureStorageDesc* desc) {
  auto it = m_captures.find(id.Value());
  if (it == m_captures.end() || desc == nullptr) return false;
  EndPoint& ep = *it->second;
  desc->domainId = static_cast<uint32_t>(ep.participant.GetDomainId());
  dds_TopicDescription* td = dds_DataReader_get_topicdescription(ep.reader);
  const char* name = td ? dds_TopicDescription_get_name(td) : nullptr;
  const char* type = td ? dds_TopicDescription_get_type_name(td) : nullptr;
  desc->topicName = name ? std::string_view(name) : std::string_view();
  desc->typeName = type ? std::string_view(type) : std::string_view();
  desc->typeSupport = ep.typeSupport;
  dds_DataReader_get_qos(ep.reader, &desc->readerQos);
  return true;
}

DataCaptureManager* DataCaptureManager::GetInstance() { return s_instance.get(); }

// Calling it again keeps the existing instance; if construction throws, the result is false and no
// instance exists.
bool DataCaptureManager::Initialize() {
  if (s_instance) return true;
  try {
    s_instance = std::make_unique<DataCaptureManager>();
  } catch (...) {
    return false;
  }
  return true;
}

// Pointers from GetInstance are left dangling after this.
void DataCaptureManager::Finalize() { s_instance.reset(); }

// Existing samples are not trimmed here; Store trims one per arrival until the list fits.
bool DataCaptureManager::SetMaximumCapturedData(unsigned int maximum) {
  std::lock_guard<std::mutex> lock(m_listLock);
  m_maximum = maximum;
  return true;
}

// Unlike GetCapturedDataList, the none id gets no special case: it counts only samples whose id is
// 0.
size_t DataCaptureManager::GetCapturedDataCount(CaptureStorageId id) {
  std::lock_guard<std::mutex> lock(m_listLock);
  size_t n = 0;
  for (const CapturedData& s : m_samples)
    if (s.GetStorageId() == id) ++n;
  return n;
}

// Returns null for an unknown id; the support belongs to the cache and stays valid until the
// destructor.
_dds_TypeSupport* DataCaptureManager::GetTypeSupport(CaptureStorageId id) {
  auto it = m_captures.find(id.Value());
  return it == m_captures.end() ? nullptr : it->second->typeSupport;
}

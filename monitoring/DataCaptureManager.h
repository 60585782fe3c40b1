#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include <vaduzedi.h>

#include "CaptureStorageDesc.h"
#include "CaptureStorageId.h"
#include "CapturedData.h"
#include "ParticipantManager.h"
#include "ParticipantRef.h"

// The capture store: one data reader per capture in the monitoring
// participant of the topic's domain, on a type support made from the type's
// meta string. Samples are kept serialised in one list shared by all
// captures and bounded (1024 by default), oldest first; each data-available
// notification of a capture reader ends with one call of the data-received
// handler.
//
// Locks: the notification lock serialises notifications over all captures
// (it covers the shared take sequences and the running index) and is held
// from the take to the return of the loan; the list lock covers the sample
// list and its bound. Neither is held while the handler runs or together
// with a lock of another part of the system. The captures and the
// type-support cache belong to the GUI thread.
class DataCaptureManager {
 public:
  struct EndPoint {
    DataCaptureManager* owner;
    ParticipantRef participant;
    _dds_Subscriber* subscriber;
    _dds_DataReader* reader;
    _dds_TypeSupport* typeSupport;
    CaptureStorageId id;
  };

  DataCaptureManager();
  ~DataCaptureManager();
  DataCaptureManager(DataCaptureManager const&) = delete;
  DataCaptureManager& operator=(DataCaptureManager const&) = delete;

  void SetDataReceivedHandler(std::function<void(CaptureStorageId)> const& handler);
  // The new capture's id, or the none id (0) on failure. The caller keeps
  // and finalises its QoS.
  CaptureStorageId StartCapture(unsigned int domainId, std::string const& topicName, std::string const& typeName,
                                std::string const& metaString, dds_DataReaderQos const& readerQos);
  void StopCapture(CaptureStorageId id);
  CapturedData GetLatestData(CaptureStorageId id);
  std::vector<CapturedData> GetCapturedDataList(CaptureStorageId id);
  // Copies of the stored samples of every capture whose running index is
  // above `index`, oldest first. The walk starts at the newest sample and
  // stops at the first one at or below `index`, so it costs only what it
  // copies. `oldestIndex`, when given, gets the running index of the oldest
  // stored sample (0 when the store is empty).
  std::vector<CapturedData> GetCapturedDataAfter(uint64_t index, uint64_t* oldestIndex = nullptr);
  bool ClearCapturedStorage(CaptureStorageId id);
  bool GetCaptureStorageDesc(CaptureStorageId id, CaptureStorageDesc* desc);
  // The notification work; called on a middleware thread by the capture
  // listener.
  void OnDataAvailable(_dds_DataReader* reader, EndPoint& endpoint);

  static DataCaptureManager* GetInstance();
  static bool Initialize();
  static void Finalize();
  bool SetMaximumCapturedData(unsigned int maximum);
  size_t GetCapturedDataCount(CaptureStorageId id);
  _dds_TypeSupport* GetTypeSupport(CaptureStorageId id);

 private:
  static void OnDataAvailableTrampoline(_dds_DataReader* reader);
  // Takes until the reader is empty; false when the first take failed.
  bool Drain(_dds_DataReader* reader, EndPoint& endpoint, size_t& stored);
  void Store(CapturedData&& sample);

  uint32_t m_lastId = 0;
  std::unordered_map<uint32_t, std::unique_ptr<EndPoint>> m_captures;
  std::unordered_map<std::string, _dds_TypeSupport*> m_typeSupports;
  std::shared_ptr<ParticipantManager> m_participantManager;
  std::mutex m_listLock;
  std::function<void(CaptureStorageId)> m_handler;  // copied under the list lock
  std::list<CapturedData> m_samples;
  std::mutex m_notifyLock;
  dds_DataSeq* m_dataSeq = nullptr;
  dds_UnsignedLongSeq* m_lengthSeq = nullptr;
  dds_SampleInfoSeq* m_infoSeq = nullptr;
  uint32_t m_maximum = 1024;
  uint64_t m_runningIndex = 0;

  static std::unique_ptr<DataCaptureManager> s_instance;
};

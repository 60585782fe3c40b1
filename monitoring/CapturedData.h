#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "CaptureStorageId.h"
#include "Guid.h"

// One stored sample: its serialised bytes as the middleware delivered them,
// the sending writer, the writer's sequence number, the store's running
// index and the capture it belongs to. Copies share the bytes. The empty
// value has every field zero and no bytes.
class CapturedData {
 public:
  Guid const& GetSenderGuid() const { return m_sender; }
  void SetSenderGuid(Guid const& guid) { m_sender = guid; }
  unsigned long GetSeq() const { return m_seq; }
  void SetSeq(unsigned long seq) { m_seq = seq; }
  unsigned long GetIndex() const { return m_index; }
  void SetIndex(unsigned long index) { m_index = index; }
  // Null and 0 for the empty value.
  const unsigned char* GetRawData() const;
  uint32_t GetRawDataSize() const;
  void SetRawData(std::shared_ptr<std::vector<unsigned char>>&& data) { m_rawData = std::move(data); }
  CaptureStorageId GetStorageId() const { return m_storageId; }
  void SetStorageId(CaptureStorageId id) { m_storageId = id; }

 private:
  Guid m_sender;
  uint64_t m_seq = 0;
  uint64_t m_index = 0;
  std::shared_ptr<std::vector<unsigned char>> m_rawData;
  CaptureStorageId m_storageId;
};

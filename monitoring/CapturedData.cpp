/*
 * Exposes the shared sample bytes; a missing or empty buffer reads as null with size 0.
 */
#include "CapturedData.h"

const unsigned char* CapturedData::GetRawData() const {
  if (!m_rawData) return nullptr;
  return m_rawData->empty() ? nullptr : m_rawData->data();
}

uint32_t CapturedData::GetRawDataSize() const { return m_rawData ? static_cast<uint32_t>(m_rawData->size()) : 0; }

#pragma once

#include <chrono>

#include <vaduzedi.h>

#include "Guid.h"

// Base record of every registry entity (participant, writer, reader). Held
// by std::shared_ptr<EntityInfo>; the kind is told by a dynamic cast.
//
// Records take no lock: the Monitor writes them on middleware threads under
// its entity lock. Code on other threads reads the fields that middleware
// threads write while it holds a Monitor::EntityReadLock (Monitor.h).
class EntityInfo {
 public:
  EntityInfo() = default;
  EntityInfo(EntityInfo const&) = delete;
  EntityInfo& operator=(EntityInfo const&) = delete;
  virtual ~EntityInfo();

  Guid m_guid;
  // The entity has left, or a user-defined endpoint is known only from its
  // monitoring description and has not been announced by discovery yet.
  bool m_disposed = false;

  std::chrono::microseconds const& GetDuration() const { return m_duration; }
  void SetDuration(std::chrono::microseconds duration) { m_duration = duration; }

  DDSMonitoring_PacketStatistics const& GetSentSampleStats() const { return m_sentSampleStats; }
  void SetSentSampleStats(DDSMonitoring_PacketStatistics const& s) { m_sentSampleStats = s; }
  DDSMonitoring_PacketStatistics const& GetRecvSampleStats() const { return m_recvSampleStats; }
  void SetRecvSampleStats(DDSMonitoring_PacketStatistics const& s) { m_recvSampleStats = s; }
  DDSMonitoring_PacketStatistics const& GetSentUnicastStats() const { return m_sentUnicastStats; }
  void SetSentUnicastStats(DDSMonitoring_PacketStatistics const& s) { m_sentUnicastStats = s; }
  DDSMonitoring_PacketStatistics const& GetSentMulticastStats() const { return m_sentMulticastStats; }
  void SetSentMulticastStats(DDSMonitoring_PacketStatistics const& s) { m_sentMulticastStats = s; }
  DDSMonitoring_PacketStatistics const& GetSentShmemStats() const { return m_sentShmemStats; }
  void SetSentShmemStats(DDSMonitoring_PacketStatistics const& s) { m_sentShmemStats = s; }
  DDSMonitoring_PacketStatistics const& GetRecvUnicastStats() const { return m_recvUnicastStats; }
  void SetRecvUnicastStats(DDSMonitoring_PacketStatistics const& s) { m_recvUnicastStats = s; }
  DDSMonitoring_PacketStatistics const& GetRecvMulticastStats() const { return m_recvMulticastStats; }
  void SetRecvMulticastStats(DDSMonitoring_PacketStatistics const& s) { m_recvMulticastStats = s; }
  DDSMonitoring_PacketStatistics const& GetRecvShmemStats() const { return m_recvShmemStats; }
  void SetRecvShmemStats(DDSMonitoring_PacketStatistics const& s) { m_recvShmemStats = s; }

 private:
  std::chrono::microseconds m_duration{0};
  DDSMonitoring_PacketStatistics m_sentSampleStats{};
  DDSMonitoring_PacketStatistics m_recvSampleStats{};
  DDSMonitoring_PacketStatistics m_sentUnicastStats{};
  DDSMonitoring_PacketStatistics m_sentMulticastStats{};
  DDSMonitoring_PacketStatistics m_sentShmemStats{};
  DDSMonitoring_PacketStatistics m_recvUnicastStats{};
  DDSMonitoring_PacketStatistics m_recvMulticastStats{};
  DDSMonitoring_PacketStatistics m_recvShmemStats{};
};

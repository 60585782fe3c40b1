#pragma once

#include "EndpointInfo.h"
#include "EntityStatus.h"

// A data writer.
class WriterInfo : public EndpointInfo {
 public:
  WriterInfo();
  ~WriterInfo() override;

  // Full QoS from the monitoring description (valid when m_fullQos).
  dds_DataWriterQos const& GetQos() const { return m_qos; }
  // Releases the stored QoS, clears it and stores a copy of the given one.
  void SetQos(dds_DataWriterQos const& qos);

  // Byte copy of the last discovery record. Its partition member belongs to
  // the discovery callback and must not be read; the names are in
  // m_partitions.
  dds_PublicationBuiltinTopicData const& GetSedp() const { return m_sedp; }
  // Copies the record byte for byte and rebuilds m_partitions from its
  // partition sequence. Payload sizes above 256 are stored as 256.
  void SetSedp(dds_PublicationBuiltinTopicData const& sedp);

  CountAndChange const& GetLivelinessLostStatus() const { return m_livelinessLost; }
  void SetLivelinessLostStatus(CountAndChange const& s) { m_livelinessLost = s; }
  CountAndChange const& GetOfferedDeadlineMissedStatus() const { return m_offeredDeadlineMissed; }
  void SetOfferedDeadlineMissedStatus(CountAndChange const& s) { m_offeredDeadlineMissed = s; }
  OfferedIncompatibleQosStatusStatistics const& GetOfferedIncompatibleQosStatus() const {
    return m_offeredIncompatibleQos;
  }
  void SetOfferedIncompatibleQosStatus(OfferedIncompatibleQosStatusStatistics const& s) {
    m_offeredIncompatibleQos = s;
  }
  PublicationMatchedStatusStatistics const& GetPublicationMatchedStatusStatistics() const {
    return m_publicationMatched;
  }
  void SetPublicationMatchedStatusStatistics(PublicationMatchedStatusStatistics const& s) {
    m_publicationMatched = s;
  }

 private:
  dds_DataWriterQos m_qos;
  dds_PublicationBuiltinTopicData m_sedp;
  CountAndChange m_livelinessLost;
  CountAndChange m_offeredDeadlineMissed;
  OfferedIncompatibleQosStatusStatistics m_offeredIncompatibleQos;
  PublicationMatchedStatusStatistics m_publicationMatched;
};

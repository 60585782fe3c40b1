/*
 * Holds the last known state of one data reader: its full QoS, a copy of its latest discovery
 * record, and the latest value of each of six reader status kinds. Each status setter replaces its
 * value whole, with no merging. QoS and record updates go through EndpointInfo helpers, which
 * clamp the user data and count QoS changes. The instance owns its QoS copy: the constructor
 * zeroes it and the destructor finalizes it.
 */
#pragma once

#include "EndpointInfo.h"
#include "EntityStatus.h"

// A data reader.
class ReaderInfo : public EndpointInfo {
 public:
  ReaderInfo();
  ~ReaderInfo() override;

  // Full QoS from the monitoring description (valid when m_fullQos).
  dds_DataReaderQos const& GetQos() const { return m_qos; }
  // Releases the stored QoS, clears it and stores a copy of the given one.
  void SetQos(dds_DataReaderQos const& qos);

  // Byte copy of the last discovery record; see WriterInfo::GetSedp.
  dds_SubscriptionBuiltinTopicData const& GetSedp() const { return m_sedp; }
  // Hands the record to KeepSedp from EndpointInfo, the same path that WriterInfo::SetSedp takes.
  void SetSedp(dds_SubscriptionBuiltinTopicData const& sedp);

  SampleRejectedStatus const& GetSampleRejectedStatus() const { return m_sampleRejected; }
  void SetSampleRejectedStatus(SampleRejectedStatus const& s) { m_sampleRejected = s; }
  LivelinessChangedStatus const& GetLivelinessChangedStatus() const { return m_livelinessChanged; }
  void SetLivelinessChangedStatus(LivelinessChangedStatus const& s) { m_livelinessChanged = s; }
  CountAndChange const& GetRequestedDeadlineMissedStatus() const { return m_requestedDeadlineMissed; }
  void SetRequestedDeadlineMissedStatus(CountAndChange const& s) { m_requestedDeadlineMissed = s; }
  RequestedIncompatibleQosStatus const& GetRequestedIncompatibleQosStatus() const {
    return m_requestedIncompatibleQos;
  }
  void SetRequestedIncompatibleQosStatus(RequestedIncompatibleQosStatus const& s) {
    m_requestedIncompatibleQos = s;
  }
  SampleLostStatus const& GetSampleLostStatus() const { return m_sampleLost; }
  void SetSampleLostStatus(SampleLostStatus const& s) { m_sampleLost = s; }
  SubscriptionMatchedStatus const& GetSubscriptionMatchedStatus() const { return m_subscriptionMatched; }
  void SetSubscriptionMatchedStatus(SubscriptionMatchedStatus const& s) { m_subscriptionMatched = s; }

 private:
  // Zeroed by the constructor and finalized by the destructor, so this object owns whatever
  // dds_DataReaderQos_copy allocated into it.
  dds_DataReaderQos m_qos;
  dds_SubscriptionBuiltinTopicData m_sedp;
  // The status values are stored exactly as the setters receive them; nothing here accumulates
  // counts.
  SampleRejectedStatus m_sampleRejected;
  LivelinessChangedStatus m_livelinessChanged;
  CountAndChange m_requestedDeadlineMissed;
  RequestedIncompatibleQosStatus m_requestedIncompatibleQos;
  SampleLostStatus m_sampleLost;
  SubscriptionMatchedStatus m_subscriptionMatched;
};

// Conversions between Cyclone DDS QoS objects and the API's pointer-free
// QoS records (kinds in the API's numbering: reliability best effort 1,
// reliable 2), and between those records and the monitoring wire types.
#pragma once

#include <dds/dds.h>

#include <string>
#include <vector>

#include "Monitoring.h"
#include "vaduzedi.h"

namespace vaduzedi {

dds_Duration_t DurationFromCyclone(dds_duration_t d);
dds_duration_t DurationToCyclone(const dds_Duration_t& d);
dds_ReliabilityQosPolicyKind ReliabilityFromCyclone(dds_reliability_kind_t kind);
dds_reliability_kind_t ReliabilityToCyclone(dds_ReliabilityQosPolicyKind kind);

// Opaque byte policies, cut to 256 bytes. Absent policies give size 0.
void UserDataFromCyclone(const dds_qos_t* qos, dds_UserDataQosPolicy& out);
void TopicDataFromCyclone(const dds_qos_t* qos, dds_TopicDataQosPolicy& out);
void GroupDataFromCyclone(const dds_qos_t* qos, dds_GroupDataQosPolicy& out);
std::vector<std::string> PartitionsFromCyclone(const dds_qos_t* qos);

// Fill every policy; policies the Cyclone QoS lacks get the DCPS default.
void WriterQosFromCyclone(const dds_qos_t* qos, dds_DataWriterQos& out);
void ReaderQosFromCyclone(const dds_qos_t* qos, dds_DataReaderQos& out);
dds_PresentationQosPolicy PresentationFromCyclone(const dds_qos_t* qos);

// Monitoring wire types. The ToWire functions make the wire record's user
// data point into the given record (no copy): keep it alive while writing.
void WriterQosToWire(const dds_DataWriterQos& in, VaduzediMonitoring_WriterQos& out);
void ReaderQosToWire(const dds_DataReaderQos& in, VaduzediMonitoring_ReaderQos& out);
void WriterQosFromWire(const VaduzediMonitoring_WriterQos& in, dds_DataWriterQos& out);
void ReaderQosFromWire(const VaduzediMonitoring_ReaderQos& in, dds_DataReaderQos& out);
// Copies at most 256 bytes of a wire octet sequence.
void UserDataFromWire(const dds_sequence_octet& in, dds_UserDataQosPolicy& out);
void UserDataToWire(const dds_UserDataQosPolicy& in, dds_sequence_octet& out);

}  // namespace vaduzedi

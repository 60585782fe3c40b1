// The six monitoring topics: names, wire types and the conversion of wire
// samples into the records the builtin readers lend.
#pragma once

#include <dds/dds.h>

#include <memory>

#include "MonitoringSample.h"

namespace vaduzedi {

// Topic name = builtin reader name ("dds_DomainParticipantDescription", ...).
const char* MonitoringTopicName(MonitoringTopic topic);
const dds_topic_descriptor_t* MonitoringTopicDescriptor(MonitoringTopic topic);
bool IsDescriptionTopic(MonitoringTopic topic);
// QoS of the topic's writers and readers (free with dds_delete_qos).
// Descriptions: kept for late joiners, one per entity. Statistics: the
// latest per entity.
dds_qos_t* MonitoringTopicQos(MonitoringTopic topic);
// True for the names of the six monitoring topics: their endpoints are the
// layer's infrastructure and are never reported.
bool IsMonitoringTopicName(const char* name);
// True for the names of the DCPS builtin topics. Readers of them exist only
// inside their own process (Cyclone shows them to other participants of the
// same process); they are never reported or described.
bool IsBuiltinTopicName(const char* name);
// The endpoints the layer never reports nor describes.
inline bool IsHiddenTopicName(const char* name) { return IsMonitoringTopicName(name) || IsBuiltinTopicName(name); }

// False for a wire sample whose texts exceed the bounds of vaduzedi.h
// (names of dds_MONITORING_MAX_NAME_LENGTH, meta strings of
// dds_MONITORING_MAX_META_STRING_LENGTH bytes).
bool MonitoringWireWithinBounds(MonitoringTopic topic, const void* wire, bool valid);
// Converts a wire sample (or, when valid_data is false, a key-only one) of
// the topic into the record lent by the builtin reader; null when the sample
// is refused for its size (MonitoringWireWithinBounds).
std::unique_ptr<MonitoringSample> MonitoringSampleFromWire(MonitoringTopic topic, const void* wire,
                                                           const dds_sample_info_t& info);
// The same into an existing (reused) record, every member of which it sets;
// false when refused.
bool MonitoringSampleFromWire(MonitoringTopic topic, const void* wire, const dds_sample_info_t& info,
                              MonitoringSample& into);

}  // namespace vaduzedi

/*
 * Builds and fills the QoS rows of wxPropertyGrid pages for writer, reader and participant
 * records, and fills them from the builtin publication and subscription records too.
 * CreateQosProperty appends a "QoS" category and then one row per policy in a fixed order, each
 * row starting from a zeroed record. SetVisibleQosProperty then hides or shows the history,
 * resource_limits and transport_priority rows. SetQosProperty pushes record values into the rows
 * through wxVariant. Every later step finds rows by name, so the page must be created first, and a
 * row the page lacks is skipped silently.
 */
#include "QosGridBuilders.h"

#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>

#include <algorithm>
#include <cstring>

#include "DeadlineProperty.h"
#include "DestinationOrderProperty.h"
#include "DurabilityProperty.h"
#include "DurabilityServiceProperty.h"
#include "EntityFactoryProperty.h"
#include "HistoryProperty.h"
#include "LatencyBudgetProperty.h"
#include "LifespanProperty.h"
#include "LivelinessProperty.h"
#include "OwnershipProperty.h"
#include "Payload256ByteProperty.h"
#include "ReliabilityProperty.h"
#include "ResourceLimitsProperty.h"
#include "TimeBasedFilterProperty.h"

namespace {

// Row creation ----------------------------------------------------------

template <typename Property, typename Policy>
void AppendPolicy(wxPropertyGridInterface* page, const char* name, const Policy& initial) {
  // The label and the name are both `name`, and the setters below find the row by that name. The
  // grid takes ownership of the new property.
  page->Append(new Property(name, name, initial));
}

// The record starts as all zero bytes, so Policy must be a plain C struct for the memset to be
// valid.
template <typename Property, typename Policy>
void AppendZeroPolicy(wxPropertyGridInterface* page, const char* name) {
  Policy initial;
  std::memset(&initial, 0, sizeof initial);
  AppendPolicy<Property>(page, name, initial);
}

// A user_data or group_data row starts empty, with size 0 and every byte zero.
void AppendPayload(wxPropertyGridInterface* page, const char* name) {
  Payload256Byte initial;
  std::memset(&initial, 0, sizeof initial);
  page->Append(new Payload256ByteProperty(name, name, initial));
}

// An integer row starts at 0.
void AppendInt(wxPropertyGridInterface* page, const char* name) {
  page->Append(new wxIntProperty(name, name, 0));
}

// The partition row starts as an empty string list, and none of the setters in this file fill it.
void AppendPartition(wxPropertyGridInterface* page) {
  page->Append(new wxArrayStringProperty("partition", "partition", wxArrayString()));
}

void AppendReliability(wxPropertyGridInterface* page) {
  dds_ReliabilityQosPolicy initial;
  std::memset(&initial, 0, sizeof initial);
  // Reliability is the only policy whose first value is not all zero: its kind is set to best
  // effort and its other fields stay zero.
  initial.kind = dds_BEST_EFFORT_RELIABILITY_QOS;
  AppendPolicy<ReliabilityProperty>(page, "reliability", initial);
}

// The rows appended after this category are grouped under it in the grid.
void AppendCategory(wxPropertyGridInterface* page) { page->Append(new wxPropertyCategory("QoS")); }

// The rows that writers and readers share, in grid order, up to "resource_limits".
void AppendEndpointHead(wxPropertyGridInterface* page, bool writer) {
  AppendZeroPolicy<DurabilityProperty, dds_DurabilityQosPolicy>(page, "durability");
  // Only writer pages get a durability_service row. The reader setters never name it, and the
  // builtin setters would skip it on a reader page.
  if (writer) {
    AppendZeroPolicy<DurabilityServiceProperty, dds_DurabilityServiceQosPolicy>(
        page, "durability_service");
  }
  AppendZeroPolicy<DeadlineProperty, dds_DeadlineQosPolicy>(page, "deadline");
  AppendZeroPolicy<LatencyBudgetProperty, dds_LatencyBudgetQosPolicy>(page, "latency_budget");
  AppendZeroPolicy<LivelinessProperty, dds_LivelinessQosPolicy>(page, "liveliness");
  AppendReliability(page);
  AppendZeroPolicy<DestinationOrderProperty, dds_DestinationOrderQosPolicy>(page,
                                                                            "destination_order");
  AppendZeroPolicy<HistoryProperty, dds_HistoryQosPolicy>(page, "history");
  AppendZeroPolicy<ResourceLimitsProperty, dds_ResourceLimitsQosPolicy>(page, "resource_limits");
}

// Row filling ------------------------------------------------------------

template <typename Policy>
void SetPolicy(wxPropertyGridInterface* page, const char* name, const Policy& policy) {
  // A missing row makes this a no-op. The conversion into wxVariant uses the operator<< that each
  // Property's header supplies for its Policy type.
  wxPGProperty* row = page->GetPropertyByName(name);
  if (!row) return;
  wxVariant value;
  value << policy;
  row->SetValue(value);
}

// The bytes in use, never more than the 256 that the record holds.
void SetPayload(wxPropertyGridInterface* page, const char* name,
                const dds_UserDataQosPolicy& policy) {
  wxPGProperty* row = page->GetPropertyByName(name);
  if (!row) return;
  Payload256Byte payload;
  std::memset(&payload, 0, sizeof payload);
  // The copy is clamped to the record's capacity. For example, a size of 300 copies 256 bytes,
  // while a size of 10 copies 10 bytes and leaves the rest zero.
  payload.size = std::min<uint32_t>(policy.size, sizeof payload.value);
  std::memcpy(payload.value, policy.value, payload.size);
  wxVariant value;
  value << payload;
  row->SetValue(value);
}

void SetInt(wxPropertyGridInterface* page, const char* name, int32_t number) {
  wxPGProperty* row = page->GetPropertyByName(name);
  if (!row) return;
  // wxIntProperty keeps its value as a long, so the int32 is widened first.
  row->SetValue(wxVariant(static_cast<long>(number)));
}

// Visibility -------------------------------------------------------------

void ShowFullQosRows(wxPropertyGridInterface* page, bool history, bool resourceLimits,
                     bool transportPriority) {
  // These are the only rows whose visibility differs between record types. Hide(!shown,
  // wxPG_RECURSE) also hides or shows a row's child rows, and a row the page lacks is skipped.
  const struct {
    const char* name;
    bool shown;
  } rows[] = {{"history", history},
              {"resource_limits", resourceLimits},
              {"transport_priority", transportPriority}};
  for (const auto& row : rows) {
    if (wxPGProperty* property = page->GetPropertyByName(row.name))
      property->Hide(!row.shown, wxPG_RECURSE);
  }
}

}  // namespace

// Writer page order: the shared head with durability_service, then transport_priority, lifespan,
// user_data, ownership, ownership_strength, partition and group_data.
template <>
void CreateQosProperty<dds_DataWriterQos>(wxPropertyGridInterface* page) {
  AppendCategory(page);
  AppendEndpointHead(page, true);
  AppendInt(page, "transport_priority");
  AppendZeroPolicy<LifespanProperty, dds_LifespanQosPolicy>(page, "lifespan");
  AppendPayload(page, "user_data");
  AppendZeroPolicy<OwnershipProperty, dds_OwnershipQosPolicy>(page, "ownership");
  AppendInt(page, "ownership_strength");
  AppendPartition(page);
  AppendPayload(page, "group_data");
}

// A reader page has no transport_priority, lifespan or ownership_strength row, but it does have a
// time_based_filter row.
template <>
void CreateQosProperty<dds_DataReaderQos>(wxPropertyGridInterface* page) {
  AppendCategory(page);
  AppendEndpointHead(page, false);
  AppendPayload(page, "user_data");
  AppendZeroPolicy<OwnershipProperty, dds_OwnershipQosPolicy>(page, "ownership");
  AppendZeroPolicy<TimeBasedFilterProperty, dds_TimeBasedFilterQosPolicy>(page,
                                                                          "time_based_filter");
  AppendPartition(page);
  AppendPayload(page, "group_data");
}

// A participant page has just two rows, user_data and entity_factory.
template <>
void CreateQosProperty<dds_DomainParticipantQos>(wxPropertyGridInterface* page) {
  AppendCategory(page);
  AppendPayload(page, "user_data");
  AppendZeroPolicy<EntityFactoryProperty, dds_EntityFactoryQosPolicy>(page, "entity_factory");
}

// A writer record carries all three of the switchable rows.
template <>
void SetVisibleQosProperty<dds_DataWriterQos>(wxPropertyGridInterface* page) {
  ShowFullQosRows(page, true, true, true);
}

template <>
void SetVisibleQosProperty<dds_DataReaderQos>(wxPropertyGridInterface* page) {
  ShowFullQosRows(page, true, true, false);
}

// A publication record fills none of the three rows, so they are hidden. Otherwise they would keep
// their initial zeros or values from an earlier fill.
template <>
void SetVisibleQosProperty<dds_PublicationBuiltinTopicData>(wxPropertyGridInterface* page) {
  ShowFullQosRows(page, false, false, false);
}

// A subscription record likewise fills none of history, resource_limits or transport_priority.
template <>
void SetVisibleQosProperty<dds_SubscriptionBuiltinTopicData>(wxPropertyGridInterface* page) {
  ShowFullQosRows(page, false, false, false);
}

template <>
void SetQosProperty<dds_DataWriterQos>(wxPropertyGridInterface* page,
                                       const dds_DataWriterQos& record) {
  // Each row is found by name, so the order of these calls does not matter. group_data and
  // partition are not set here and keep their current values.
  SetPolicy(page, "durability", record.durability);
  SetPolicy(page, "durability_service", record.durability_service);
  SetPolicy(page, "deadline", record.deadline);
  SetPolicy(page, "latency_budget", record.latency_budget);
  SetPolicy(page, "liveliness", record.liveliness);
  SetPolicy(page, "reliability", record.reliability);
  SetPolicy(page, "destination_order", record.destination_order);
  SetPolicy(page, "history", record.history);
  SetPolicy(page, "resource_limits", record.resource_limits);
  // transport_priority and ownership_strength are shown as plain integers taken from the policy's
  // value field.
  SetInt(page, "transport_priority", record.transport_priority.value);
  SetPolicy(page, "lifespan", record.lifespan);
  SetPayload(page, "user_data", record.user_data);
  SetPolicy(page, "ownership", record.ownership);
  SetInt(page, "ownership_strength", record.ownership_strength.value);
}

template <>
void SetQosProperty<dds_PublicationBuiltinTopicData>(
    wxPropertyGridInterface* page, const dds_PublicationBuiltinTopicData& record) {
  // The record carries topic_data, which none of the CreateQosProperty functions above append. The
  // call therefore takes effect only on a page that has such a row.
  SetPayload(page, "topic_data", record.topic_data);
  SetPolicy(page, "durability", record.durability);
  SetPolicy(page, "durability_service", record.durability_service);
  SetPolicy(page, "deadline", record.deadline);
  SetPolicy(page, "latency_budget", record.latency_budget);
  SetPolicy(page, "liveliness", record.liveliness);
  SetPolicy(page, "reliability", record.reliability);
  SetPolicy(page, "destination_order", record.destination_order);
  SetPolicy(page, "lifespan", record.lifespan);
  SetPayload(page, "user_data", record.user_data);
  SetPolicy(page, "ownership", record.ownership);
  SetInt(page, "ownership_strength", record.ownership_strength.value);
  SetPayload(page, "group_data", record.group_data);
}

template <>
void SetQosProperty<dds_DataReaderQos>(wxPropertyGridInterface* page,
                                       const dds_DataReaderQos& record) {
  // A reader record has no durability_service, so that row is never touched from here.
  SetPolicy(page, "durability", record.durability);
  SetPolicy(page, "deadline", record.deadline);
  SetPolicy(page, "latency_budget", record.latency_budget);
  SetPolicy(page, "liveliness", record.liveliness);
  SetPolicy(page, "reliability", record.reliability);
  SetPolicy(page, "destination_order", record.destination_order);
  SetPolicy(page, "history", record.history);
  SetPolicy(page, "resource_limits", record.resource_limits);
  SetPayload(page, "user_data", record.user_data);
  SetPolicy(page, "ownership", record.ownership);
  SetPolicy(page, "time_based_filter", record.time_based_filter);
}

template <>
void SetQosProperty<dds_SubscriptionBuiltinTopicData>(
    wxPropertyGridInterface* page, const dds_SubscriptionBuiltinTopicData& record) {
  // These are the same rows as for a reader record, plus the payload rows, and without history or
  // resource_limits, which SetVisibleQosProperty hides for this type.
  SetPayload(page, "topic_data", record.topic_data);
  SetPolicy(page, "durability", record.durability);
  SetPolicy(page, "deadline", record.deadline);
  SetPolicy(page, "latency_budget", record.latency_budget);
  SetPolicy(page, "liveliness", record.liveliness);
  SetPolicy(page, "reliability", record.reliability);
  SetPolicy(page, "destination_order", record.destination_order);
  SetPayload(page, "user_data", record.user_data);
  SetPolicy(page, "ownership", record.ownership);
  SetPolicy(page, "time_based_filter", record.time_based_filter);
  SetPayload(page, "group_data", record.group_data);
}

template <>
void SetQosProperty<dds_DomainParticipantQos>(wxPropertyGridInterface* page,
                                              const dds_DomainParticipantQos& record) {
  // The two calls fill both rows a participant page has.
  SetPayload(page, "user_data", record.user_data);
  SetPolicy(page, "entity_factory", record.entity_factory);
}

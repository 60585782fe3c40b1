// The QoS value types travel in variants under their own type names.
#include <gtest/gtest.h>
#include <wx/any.h>

#include "DeadlineProperty.h"
#include "DestinationOrderProperty.h"
#include "DurabilityProperty.h"
#include "DurabilityServiceProperty.h"
#include "DurationProperty.h"
#include "EntityFactoryProperty.h"
#include "HistoryProperty.h"
#include "LatencyBudgetProperty.h"
#include "LifespanProperty.h"
#include "LivelinessProperty.h"
#include "OwnershipProperty.h"
#include "Payload256ByteProperty.h"
#include "QosGridFixture.h"
#include "ReliabilityProperty.h"
#include "ResourceLimitsProperty.h"
#include "TimeBasedFilterProperty.h"

namespace {

// TypeOf streams a zero-filled value of T into an empty variant through the operator<< that the
// property headers provide, and returns the type string the variant then carries. The result
// depends on T alone, not on any field value.
template <typename T>
wxString TypeOf() {
  wxVariant variant;
  variant << Zeroed<T>();
  return variant.GetType();
}

// Each of the fifteen value types is streamed in on its own. Its variant's type string must equal
// the type's own spelling, including Payload256Byte, which has no dds_ prefix.
TEST(VariantGlue, EveryValueTypeHasItsOwnTypeName) {
  EXPECT_EQ(TypeOf<dds_ReliabilityQosPolicy>(), "dds_ReliabilityQosPolicy");
  EXPECT_EQ(TypeOf<dds_Duration_t>(), "dds_Duration_t");
  EXPECT_EQ(TypeOf<dds_DurabilityQosPolicy>(), "dds_DurabilityQosPolicy");
  EXPECT_EQ(TypeOf<dds_HistoryQosPolicy>(), "dds_HistoryQosPolicy");
  EXPECT_EQ(TypeOf<dds_LivelinessQosPolicy>(), "dds_LivelinessQosPolicy");
  EXPECT_EQ(TypeOf<dds_OwnershipQosPolicy>(), "dds_OwnershipQosPolicy");
  EXPECT_EQ(TypeOf<dds_LifespanQosPolicy>(), "dds_LifespanQosPolicy");
  EXPECT_EQ(TypeOf<dds_TimeBasedFilterQosPolicy>(), "dds_TimeBasedFilterQosPolicy");
  EXPECT_EQ(TypeOf<Payload256Byte>(), "Payload256Byte");
  EXPECT_EQ(TypeOf<dds_DestinationOrderQosPolicy>(), "dds_DestinationOrderQosPolicy");
  EXPECT_EQ(TypeOf<dds_DeadlineQosPolicy>(), "dds_DeadlineQosPolicy");
  EXPECT_EQ(TypeOf<dds_LatencyBudgetQosPolicy>(), "dds_LatencyBudgetQosPolicy");
  EXPECT_EQ(TypeOf<dds_EntityFactoryQosPolicy>(), "dds_EntityFactoryQosPolicy");
  EXPECT_EQ(TypeOf<dds_DurabilityServiceQosPolicy>(), "dds_DurabilityServiceQosPolicy");
  EXPECT_EQ(TypeOf<dds_ResourceLimitsQosPolicy>(), "dds_ResourceLimitsQosPolicy");
}

// Two variants holding equal values compare unequal, for two separate types. Code that compares a
// variant before and after a set therefore always sees a change.
TEST(VariantGlue, VariantsNeverCompareEqual) {
  const dds_ReliabilityQosPolicy policy{dds_RELIABLE_RELIABILITY_QOS, {2, 0}};
  wxVariant first;
  first << policy;
  wxVariant second;
  second << policy;
  EXPECT_FALSE(first == second);
  // Even a variant compared with itself is unequal, so the result cannot come from comparing the
  // held bytes or the shared data object.
  EXPECT_FALSE(first == first);
  wxVariant limits;
  limits << dds_ResourceLimitsQosPolicy{1, 2, 3};
  EXPECT_FALSE(limits == limits);
}

// A value wrapped in wxAny and then turned into a wxVariant must arrive under the same type name
// as the << path. Its fields must stay readable through the RefFromVariant accessors.
TEST(VariantGlue, VariantFromAnyKeepsTypeAndValue) {
  const dds_Duration_t duration{12, 345};
  const wxVariant variant{wxAny(duration)};
  ASSERT_EQ(variant.GetType(), "dds_Duration_t");
  EXPECT_EQ(dds_Duration_tRefFromVariant(variant).sec, 12);
  EXPECT_EQ(dds_Duration_tRefFromVariant(variant).nanosec, 345u);

  // The initializer {7, -1, 9} fills the first three fields in order. Reading 7 and 9 back from
  // max_samples and max_samples_per_instance shows that no field was shifted or dropped.
  const wxVariant limits{wxAny(dds_ResourceLimitsQosPolicy{7, -1, 9})};
  ASSERT_EQ(limits.GetType(), "dds_ResourceLimitsQosPolicy");
  EXPECT_EQ(dds_ResourceLimitsQosPolicyRefFromVariant(limits).max_samples, 7);
  EXPECT_EQ(dds_ResourceLimitsQosPolicyRefFromVariant(limits).max_samples_per_instance, 9);

  // Only history_depth is set on an otherwise zeroed struct, so reading 4 back shows that this one
  // field survives the wxAny conversion.
  dds_DurabilityServiceQosPolicy service = Zeroed<dds_DurabilityServiceQosPolicy>();
  service.history_depth = 4;
  const wxVariant serviceVariant{wxAny(service)};
  ASSERT_EQ(serviceVariant.GetType(), "dds_DurabilityServiceQosPolicy");
  EXPECT_EQ(dds_DurabilityServiceQosPolicyRefFromVariant(serviceVariant).history_depth, 4);

  const wxVariant factory{wxAny(dds_EntityFactoryQosPolicy{true})};
  ASSERT_EQ(factory.GetType(), "dds_EntityFactoryQosPolicy");
  EXPECT_TRUE(dds_EntityFactoryQosPolicyRefFromVariant(factory).autoenable_created_entities);
}

// The reference accessor gives access to the data object itself, not a copy. A write through the
// first variant is therefore seen by the second, which shares that object.
TEST(VariantGlue, WritableAccessorChangesSharedData) {
  wxVariant first;
  first << dds_HistoryQosPolicy{dds_KEEP_LAST_HISTORY_QOS, 1};
  wxVariant second = first;  // shares the data object
  dds_HistoryQosPolicyRefFromVariant(first).depth = 42;
  EXPECT_EQ(dds_HistoryQosPolicyRefFromVariant(second).depth, 42);
}

// The bytes run from 255 at value[0] down to 0 at value[255], so every byte differs from the
// zeroed target. Size 200 rather than 256 shows that size is copied as its own field and not
// derived from the array.
TEST(VariantGlue, GetterCopiesEveryPayloadByteAndTheSize) {
  Payload256Byte payload;
  for (int i = 0; i < 256; ++i) payload.value[i] = static_cast<uint8_t>(255 - i);
  payload.size = 200;
  wxVariant variant;
  variant << payload;
  Payload256Byte copy = Zeroed<Payload256Byte>();
  // The reverse direction of <<: the variant's contents overwrite the whole struct.
  copy << variant;
  EXPECT_EQ(std::memcmp(copy.value, payload.value, sizeof payload.value), 0);
  EXPECT_EQ(copy.size, 200u);

  // The same getter for a struct with a nested duration. kind and both lease_duration fields, 3
  // and 4, must come back.
  dds_LivelinessQosPolicy liveliness = Zeroed<dds_LivelinessQosPolicy>();
  wxVariant livelinessVariant;
  livelinessVariant << dds_LivelinessQosPolicy{dds_MANUAL_BY_TOPIC_LIVELINESS_QOS, {3, 4}};
  liveliness << livelinessVariant;
  EXPECT_EQ(liveliness.kind, dds_MANUAL_BY_TOPIC_LIVELINESS_QOS);
  EXPECT_EQ(liveliness.lease_duration.sec, 3);
  EXPECT_EQ(liveliness.lease_duration.nanosec, 4u);
}

}  // namespace

/* The default QoS records (the DCPS defaults, in this API's numbering). */
#include "QosDefaults.h"

/* An infinite duration in the API's { sec, nanosec } form, shared by the deadline, lease, lifespan
   and autopurge defaults below. */
#define INFINITE_DURATION { dds_DURATION_INFINITE_SEC, dds_DURATION_INFINITE_NSEC }
/* Unlimited max_samples, max_instances and max_samples_per_instance, filled in by position in that
   order. */
#define UNLIMITED_LIMITS { dds_LENGTH_UNLIMITED, dds_LENGTH_UNLIMITED, dds_LENGTH_UNLIMITED }

/* Designated initialisers: every field not named here starts zeroed, so only non-zero defaults
   need listing. */
const dds_DomainParticipantQos dds_PARTICIPANT_QOS_DEFAULT_VALUE = {
  .user_data = { .size = 0 },
  .entity_factory = { .autoenable_created_entities = true },
};

const dds_SubscriberQos dds_SUBSCRIBER_QOS_DEFAULT_VALUE = {
  .presentation = { .access_scope = dds_INSTANCE_PRESENTATION_QOS },
  .partition = { .name = { 0, 0, 0 } },
  .group_data = { .size = 0 },
  .entity_factory = { .autoenable_created_entities = true },
};

/* Best effort, volatile, keep last 1. The max_blocking_time of 0 s plus 100000000 ns (0.1 s) is
   kept even though best effort does not use it. */
const dds_DataReaderQos dds_DATAREADER_QOS_DEFAULT_VALUE = {
  .durability = { dds_VOLATILE_DURABILITY_QOS },
  .deadline = { INFINITE_DURATION },
  .latency_budget = { { 0, 0 } },
  .liveliness = { dds_AUTOMATIC_LIVELINESS_QOS, INFINITE_DURATION },
  .reliability = { dds_BEST_EFFORT_RELIABILITY_QOS, { 0, 100000000 } },
  .destination_order = { dds_BY_RECEPTION_TIMESTAMP_DESTINATIONORDER_QOS },
  .history = { dds_KEEP_LAST_HISTORY_QOS, 1 },
  .resource_limits = UNLIMITED_LIMITS,
  .user_data = { .size = 0 },
  .ownership = { dds_SHARED_OWNERSHIP_QOS },
  .time_based_filter = { { 0, 0 } },
  .reader_data_lifecycle = { INFINITE_DURATION, INFINITE_DURATION },
};

/* Matches the reader default where the two share policies. durability_service is positional: zero
   cleanup delay, keep last depth 1, then three unlimited limits. */
const dds_TopicQos dds_TOPIC_QOS_DEFAULT_VALUE = {
  .topic_data = { .size = 0 },
  .durability = { dds_VOLATILE_DURABILITY_QOS },
  .durability_service = { { 0, 0 }, dds_KEEP_LAST_HISTORY_QOS, 1, dds_LENGTH_UNLIMITED, dds_LENGTH_UNLIMITED,
                          dds_LENGTH_UNLIMITED },
  .deadline = { INFINITE_DURATION },
  .latency_budget = { { 0, 0 } },
  .liveliness = { dds_AUTOMATIC_LIVELINESS_QOS, INFINITE_DURATION },
  .reliability = { dds_BEST_EFFORT_RELIABILITY_QOS, { 0, 100000000 } },
  .destination_order = { dds_BY_RECEPTION_TIMESTAMP_DESTINATIONORDER_QOS },
  .history = { dds_KEEP_LAST_HISTORY_QOS, 1 },
  .resource_limits = UNLIMITED_LIMITS,
  .transport_priority = { 0 },
  .lifespan = { INFINITE_DURATION },
  .ownership = { dds_SHARED_OWNERSHIP_QOS },
};

/* The same as the topic default apart from reliability, which is reliable here, plus the
   writer-only policies: ownership strength 0 and writer_data_lifecycle's one field set to true. */
const dds_DataWriterQos vaduzedi_DataWriterQos_default = {
  .durability = { dds_VOLATILE_DURABILITY_QOS },
  .durability_service = { { 0, 0 }, dds_KEEP_LAST_HISTORY_QOS, 1, dds_LENGTH_UNLIMITED, dds_LENGTH_UNLIMITED,
                          dds_LENGTH_UNLIMITED },
  .deadline = { INFINITE_DURATION },
  .latency_budget = { { 0, 0 } },
  .liveliness = { dds_AUTOMATIC_LIVELINESS_QOS, INFINITE_DURATION },
  .reliability = { dds_RELIABLE_RELIABILITY_QOS, { 0, 100000000 } },
  .destination_order = { dds_BY_RECEPTION_TIMESTAMP_DESTINATIONORDER_QOS },
  .history = { dds_KEEP_LAST_HISTORY_QOS, 1 },
  .resource_limits = UNLIMITED_LIMITS,
  .transport_priority = { 0 },
  .lifespan = { INFINITE_DURATION },
  .user_data = { .size = 0 },
  .ownership = { dds_SHARED_OWNERSHIP_QOS },
  .ownership_strength = { 0 },
  .writer_data_lifecycle = { true },
};

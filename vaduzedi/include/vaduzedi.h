/*
 * libvaduzedi: the DDS middleware C API used by the VaduzEDI monitor.
 *
 * A DCPS-style C API implemented on Eclipse Cyclone DDS. Conventions:
 *  - Functions returning an int return 0 on success and a non-zero code on
 *    failure (dds_RETCODE_*). Functions returning a pointer return NULL on
 *    failure. A NULL or deleted handle gives an error code or NULL, never a
 *    crash.
 *  - QoS records are passed by pointer and copied deeply by the layer; the
 *    caller keeps and finalises its own records.
 *  - Kind values are those of this header (reliability best effort 1,
 *    reliable 2), not Cyclone's; the layer translates.
 *  - GUIDs cross the API as dds_Guid_t: the 12-byte prefix in wire order,
 *    then the entity id as a host-order 32-bit value whose low byte is the
 *    RTPS entity kind.
 *  - Callbacks and listeners run on middleware threads.
 *
 * Configuration: the file named by the environment variable VADUZEDI_CONFIG
 * is read the first time the participant factory is used. It is YAML:
 *
 *     interface: lo                 # network interface (default lo)
 *     multicast: false              # default false
 *     peers: [127.0.0.1]            # unicast peers (default [127.0.0.1])
 *     participant_index: auto       # auto | none | <number> (default auto)
 *     max_auto_participant_index: 50
 *
 * A missing file gives these defaults (loopback only). A file that exists
 * but cannot be parsed is reported on standard error with its name and line,
 * and participant creation fails.
 */
#ifndef VADUZEDI_H
#define VADUZEDI_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ------------------------------------------------------------------ */
/* Basic values                                                        */
/* ------------------------------------------------------------------ */

typedef uint64_t dds_InstanceHandle_t;
typedef uint32_t dds_StatusMask;

#define dds_RETCODE_OK 0
#define dds_RETCODE_ERROR 1
#define dds_RETCODE_BAD_PARAMETER 3
#define dds_RETCODE_PRECONDITION_NOT_MET 4
#define dds_RETCODE_OUT_OF_RESOURCES 5
#define dds_RETCODE_ALREADY_DELETED 9
#define dds_RETCODE_NO_DATA 11

#define dds_DATA_AVAILABLE_STATUS 0x0400u
#define dds_ANY_SAMPLE_STATE 0xffffu
#define dds_ANY_VIEW_STATE 0xffffu
#define dds_ANY_INSTANCE_STATE 0xffffu

#define dds_LENGTH_UNLIMITED (-1)

typedef struct dds_Duration_t {
  int32_t sec;
  uint32_t nanosec;
} dds_Duration_t;

#define dds_DURATION_INFINITE_SEC 0x7fffffff
#define dds_DURATION_INFINITE_NSEC 0xffffffffu

typedef struct dds_Guid_t {
  uint8_t prefix[12];
  uint32_t entity_id;
} dds_Guid_t;

/* ------------------------------------------------------------------ */
/* Kind enumerations (32-bit)                                          */
/* ------------------------------------------------------------------ */

typedef enum dds_ReliabilityQosPolicyKind {
  dds_BEST_EFFORT_RELIABILITY_QOS = 1,
  dds_RELIABLE_RELIABILITY_QOS = 2
} dds_ReliabilityQosPolicyKind;

typedef enum dds_DurabilityQosPolicyKind {
  dds_VOLATILE_DURABILITY_QOS = 0,
  dds_TRANSIENT_LOCAL_DURABILITY_QOS = 1,
  dds_TRANSIENT_DURABILITY_QOS = 2,
  dds_PERSISTENT_DURABILITY_QOS = 3
} dds_DurabilityQosPolicyKind;

typedef enum dds_HistoryQosPolicyKind {
  dds_KEEP_LAST_HISTORY_QOS = 0,
  dds_KEEP_ALL_HISTORY_QOS = 1
} dds_HistoryQosPolicyKind;

typedef enum dds_LivelinessQosPolicyKind {
  dds_AUTOMATIC_LIVELINESS_QOS = 0,
  dds_MANUAL_BY_PARTICIPANT_LIVELINESS_QOS = 1,
  dds_MANUAL_BY_TOPIC_LIVELINESS_QOS = 2
} dds_LivelinessQosPolicyKind;

typedef enum dds_OwnershipQosPolicyKind {
  dds_SHARED_OWNERSHIP_QOS = 0,
  dds_EXCLUSIVE_OWNERSHIP_QOS = 1
} dds_OwnershipQosPolicyKind;

typedef enum dds_DestinationOrderQosPolicyKind {
  dds_BY_RECEPTION_TIMESTAMP_DESTINATIONORDER_QOS = 0,
  dds_BY_SOURCE_TIMESTAMP_DESTINATIONORDER_QOS = 1
} dds_DestinationOrderQosPolicyKind;

typedef enum dds_PresentationQosPolicyAccessScopeKind {
  dds_INSTANCE_PRESENTATION_QOS = 0,
  dds_TOPIC_PRESENTATION_QOS = 1,
  dds_GROUP_PRESENTATION_QOS = 2
} dds_PresentationQosPolicyAccessScopeKind;

/* ------------------------------------------------------------------ */
/* Sequences                                                           */
/* ------------------------------------------------------------------ */

/* A sequence of heap strings. A zeroed record is the empty sequence; the
 * sequence owns its strings (added with dds_StringSeq_add) and the QoS
 * finalise functions free them. */
typedef struct dds_StringSeq {
  uint32_t _maximum;
  uint32_t _length;
  char** _buffer;
} dds_StringSeq;

uint32_t dds_StringSeq_length(const dds_StringSeq* seq);
const char* dds_StringSeq_get(const dds_StringSeq* seq, uint32_t index);
/* Appends s; the sequence takes ownership of s (from dds_strdup). */
int dds_StringSeq_add(dds_StringSeq* seq, char* s);
char* dds_strdup(const char* s);

/* ------------------------------------------------------------------ */
/* QoS policies                                                        */
/* ------------------------------------------------------------------ */

typedef struct dds_DurabilityQosPolicy {
  dds_DurabilityQosPolicyKind kind;
} dds_DurabilityQosPolicy;

typedef struct dds_DurabilityServiceQosPolicy {
  dds_Duration_t service_cleanup_delay;
  dds_HistoryQosPolicyKind history_kind;
  int32_t history_depth;
  int32_t max_samples;
  int32_t max_instances;
  int32_t max_samples_per_instance;
} dds_DurabilityServiceQosPolicy;

typedef struct dds_DeadlineQosPolicy {
  dds_Duration_t period;
} dds_DeadlineQosPolicy;

typedef struct dds_LatencyBudgetQosPolicy {
  dds_Duration_t duration;
} dds_LatencyBudgetQosPolicy;

typedef struct dds_LivelinessQosPolicy {
  dds_LivelinessQosPolicyKind kind;
  dds_Duration_t lease_duration;
} dds_LivelinessQosPolicy;

typedef struct dds_ReliabilityQosPolicy {
  dds_ReliabilityQosPolicyKind kind;
  dds_Duration_t max_blocking_time;
} dds_ReliabilityQosPolicy;

typedef struct dds_DestinationOrderQosPolicy {
  dds_DestinationOrderQosPolicyKind kind;
} dds_DestinationOrderQosPolicy;

typedef struct dds_HistoryQosPolicy {
  dds_HistoryQosPolicyKind kind;
  int32_t depth;
} dds_HistoryQosPolicy;

typedef struct dds_ResourceLimitsQosPolicy {
  int32_t max_samples;
  int32_t max_instances;
  int32_t max_samples_per_instance;
} dds_ResourceLimitsQosPolicy;

typedef struct dds_TransportPriorityQosPolicy {
  int32_t value;
} dds_TransportPriorityQosPolicy;

typedef struct dds_LifespanQosPolicy {
  dds_Duration_t duration;
} dds_LifespanQosPolicy;

/* Opaque bytes: value holds up to 256 bytes, size counts those in use. A
 * size above 256 counts as 256. */
typedef struct dds_UserDataQosPolicy {
  uint8_t value[256];
  uint32_t size;
} dds_UserDataQosPolicy;
typedef dds_UserDataQosPolicy dds_TopicDataQosPolicy;
typedef dds_UserDataQosPolicy dds_GroupDataQosPolicy;

typedef struct dds_OwnershipQosPolicy {
  dds_OwnershipQosPolicyKind kind;
} dds_OwnershipQosPolicy;

typedef struct dds_OwnershipStrengthQosPolicy {
  int32_t value;
} dds_OwnershipStrengthQosPolicy;

typedef struct dds_WriterDataLifecycleQosPolicy {
  bool autodispose_unregistered_instances;
} dds_WriterDataLifecycleQosPolicy;

typedef struct dds_TimeBasedFilterQosPolicy {
  dds_Duration_t minimum_separation;
} dds_TimeBasedFilterQosPolicy;

typedef struct dds_ReaderDataLifecycleQosPolicy {
  dds_Duration_t autopurge_nowriter_samples_delay;
  dds_Duration_t autopurge_disposed_samples_delay;
} dds_ReaderDataLifecycleQosPolicy;

typedef struct dds_EntityFactoryQosPolicy {
  bool autoenable_created_entities;
} dds_EntityFactoryQosPolicy;

typedef struct dds_PresentationQosPolicy {
  dds_PresentationQosPolicyAccessScopeKind access_scope;
  bool coherent_access;
  bool ordered_access;
} dds_PresentationQosPolicy;

typedef struct dds_PartitionQosPolicy {
  dds_StringSeq name;
} dds_PartitionQosPolicy;

/* ------------------------------------------------------------------ */
/* QoS records                                                         */
/* ------------------------------------------------------------------ */

/* Pointer-free: 392 bytes, byte-copyable (the writer descriptions carry it
 * whole). */
typedef struct dds_DataWriterQos {
  dds_DurabilityQosPolicy durability;
  dds_DurabilityServiceQosPolicy durability_service;
  dds_DeadlineQosPolicy deadline;
  dds_LatencyBudgetQosPolicy latency_budget;
  dds_LivelinessQosPolicy liveliness;
  dds_ReliabilityQosPolicy reliability;
  dds_DestinationOrderQosPolicy destination_order;
  dds_HistoryQosPolicy history;
  dds_ResourceLimitsQosPolicy resource_limits;
  dds_TransportPriorityQosPolicy transport_priority;
  dds_LifespanQosPolicy lifespan;
  dds_UserDataQosPolicy user_data;
  dds_OwnershipQosPolicy ownership;
  dds_OwnershipStrengthQosPolicy ownership_strength;
  dds_WriterDataLifecycleQosPolicy writer_data_lifecycle;
  uint8_t _reserved[15];
} dds_DataWriterQos;

/* Pointer-free: 384 bytes, byte-copyable (the reader descriptions carry it
 * whole). */
typedef struct dds_DataReaderQos {
  dds_DurabilityQosPolicy durability;
  dds_DeadlineQosPolicy deadline;
  dds_LatencyBudgetQosPolicy latency_budget;
  dds_LivelinessQosPolicy liveliness;
  dds_ReliabilityQosPolicy reliability;
  dds_DestinationOrderQosPolicy destination_order;
  dds_HistoryQosPolicy history;
  dds_ResourceLimitsQosPolicy resource_limits;
  dds_UserDataQosPolicy user_data;
  dds_OwnershipQosPolicy ownership;
  dds_TimeBasedFilterQosPolicy time_based_filter;
  dds_ReaderDataLifecycleQosPolicy reader_data_lifecycle;
  uint8_t _reserved[28];
} dds_DataReaderQos;

typedef struct dds_DomainParticipantQos {
  dds_UserDataQosPolicy user_data;
  dds_EntityFactoryQosPolicy entity_factory;
} dds_DomainParticipantQos;

typedef struct dds_SubscriberQos {
  dds_PresentationQosPolicy presentation;
  dds_PartitionQosPolicy partition;
  dds_GroupDataQosPolicy group_data;
  dds_EntityFactoryQosPolicy entity_factory;
} dds_SubscriberQos;

typedef struct dds_TopicQos {
  dds_TopicDataQosPolicy topic_data;
  dds_DurabilityQosPolicy durability;
  dds_DurabilityServiceQosPolicy durability_service;
  dds_DeadlineQosPolicy deadline;
  dds_LatencyBudgetQosPolicy latency_budget;
  dds_LivelinessQosPolicy liveliness;
  dds_ReliabilityQosPolicy reliability;
  dds_DestinationOrderQosPolicy destination_order;
  dds_HistoryQosPolicy history;
  dds_ResourceLimitsQosPolicy resource_limits;
  dds_TransportPriorityQosPolicy transport_priority;
  dds_LifespanQosPolicy lifespan;
  dds_OwnershipQosPolicy ownership;
} dds_TopicQos;

/* Copy: dst is treated as empty (what it held is not freed) and receives a
 * deep copy of src. Finalise: releases what the record owns and leaves it
 * safe for a later copy; an all-zero record is accepted. */
int dds_DomainParticipantQos_copy(dds_DomainParticipantQos* dst, const dds_DomainParticipantQos* src);
void dds_DomainParticipantQos_finalize(dds_DomainParticipantQos* qos);
int dds_DataWriterQos_copy(dds_DataWriterQos* dst, const dds_DataWriterQos* src);
void dds_DataWriterQos_finalize(dds_DataWriterQos* qos);
int dds_DataReaderQos_copy(dds_DataReaderQos* dst, const dds_DataReaderQos* src);
void dds_DataReaderQos_finalize(dds_DataReaderQos* qos);
int dds_SubscriberQos_copy(dds_SubscriberQos* dst, const dds_SubscriberQos* src);
void dds_SubscriberQos_finalize(dds_SubscriberQos* qos);

extern const dds_DomainParticipantQos dds_PARTICIPANT_QOS_DEFAULT_VALUE;
extern const dds_SubscriberQos dds_SUBSCRIBER_QOS_DEFAULT_VALUE;
extern const dds_DataReaderQos dds_DATAREADER_QOS_DEFAULT_VALUE;
extern const dds_TopicQos dds_TOPIC_QOS_DEFAULT_VALUE;
#define dds_PARTICIPANT_QOS_DEFAULT (&dds_PARTICIPANT_QOS_DEFAULT_VALUE)
#define dds_SUBSCRIBER_QOS_DEFAULT (&dds_SUBSCRIBER_QOS_DEFAULT_VALUE)
#define dds_DATAREADER_QOS_DEFAULT (&dds_DATAREADER_QOS_DEFAULT_VALUE)
#define dds_TOPIC_QOS_DEFAULT (&dds_TOPIC_QOS_DEFAULT_VALUE)

/* ------------------------------------------------------------------ */
/* Builtin topic data (discovery records)                              */
/* ------------------------------------------------------------------ */

typedef struct dds_BuiltinTopicKey_t {
  uint32_t value[3];
} dds_BuiltinTopicKey_t;

/* key: the participant's 12-byte GUID prefix in wire order. */
typedef struct dds_ParticipantBuiltinTopicData {
  dds_BuiltinTopicKey_t key;
  dds_UserDataQosPolicy user_data;
} dds_ParticipantBuiltinTopicData;

/* key.value[0]: the endpoint's entity id (host order); key.value[1..2]: 0.
 * participant_key: the GUID prefix of the endpoint's participant (wire
 * order). Names are cut to 255 bytes and zero-terminated. Every member but
 * partition is inline, so the record can be copied byte for byte; partition
 * belongs to the record handed to the callback and is valid only during it. */
typedef struct dds_PublicationBuiltinTopicData {
  dds_BuiltinTopicKey_t key;
  dds_BuiltinTopicKey_t participant_key;
  char topic_name[256];
  char type_name[256];
  dds_DurabilityQosPolicy durability;
  dds_DurabilityServiceQosPolicy durability_service;
  dds_DeadlineQosPolicy deadline;
  dds_LatencyBudgetQosPolicy latency_budget;
  dds_LivelinessQosPolicy liveliness;
  dds_ReliabilityQosPolicy reliability;
  dds_LifespanQosPolicy lifespan;
  dds_UserDataQosPolicy user_data;
  dds_OwnershipQosPolicy ownership;
  dds_OwnershipStrengthQosPolicy ownership_strength;
  dds_DestinationOrderQosPolicy destination_order;
  dds_PresentationQosPolicy presentation;
  dds_PartitionQosPolicy partition;
  dds_TopicDataQosPolicy topic_data;
  dds_GroupDataQosPolicy group_data;
} dds_PublicationBuiltinTopicData;

typedef struct dds_SubscriptionBuiltinTopicData {
  dds_BuiltinTopicKey_t key;
  dds_BuiltinTopicKey_t participant_key;
  char topic_name[256];
  char type_name[256];
  dds_DurabilityQosPolicy durability;
  dds_DeadlineQosPolicy deadline;
  dds_LatencyBudgetQosPolicy latency_budget;
  dds_LivelinessQosPolicy liveliness;
  dds_ReliabilityQosPolicy reliability;
  dds_OwnershipQosPolicy ownership;
  dds_DestinationOrderQosPolicy destination_order;
  dds_UserDataQosPolicy user_data;
  dds_TimeBasedFilterQosPolicy time_based_filter;
  dds_PresentationQosPolicy presentation;
  dds_PartitionQosPolicy partition;
  dds_TopicDataQosPolicy topic_data;
  dds_GroupDataQosPolicy group_data;
} dds_SubscriptionBuiltinTopicData;

/* The layer's record of a remote participant. The non-zero instance handle
 * passed to a participant discovery callback is the address of one of these
 * records, valid for the duration of the callback. ipv4 holds the
 * participant's IPv4 address, 4 bytes in network order (first octet first),
 * at byte offset dds_REMOTE_PARTICIPANT_IPV4_OFFSET; 0.0.0.0 when unknown. */
typedef struct dds_RemoteParticipantRecord {
  uint32_t magic;
  uint8_t ipv4[4];
  dds_Guid_t guid;
  dds_InstanceHandle_t handle;
} dds_RemoteParticipantRecord;
#define dds_REMOTE_PARTICIPANT_RECORD_MAGIC 0x56445250u
#define dds_REMOTE_PARTICIPANT_IPV4_OFFSET 4

/* ------------------------------------------------------------------ */
/* Monitoring records (the six monitoring topics)                      */
/* ------------------------------------------------------------------ */

typedef struct DDSMonitoring_PacketStatistics {
  uint64_t count;
  uint64_t count_change;
  uint64_t bytes;
  uint64_t bytes_change;
} DDSMonitoring_PacketStatistics;

typedef struct DDSMonitoring_CountAndChange {
  int32_t count;
  int32_t change;
} DDSMonitoring_CountAndChange;

/* total_count, total_count_change, last (policy id or reason) */
typedef struct DDSMonitoring_CountChangeAndLast {
  int32_t total_count;
  int32_t total_count_change;
  int32_t last;
} DDSMonitoring_CountChangeAndLast;

/* two count-and-change pairs: total/current (matched statuses) or
 * alive/not-alive (liveliness changed) */
typedef struct DDSMonitoring_TwoCountsAndChanges {
  int32_t count1;
  int32_t count1_change;
  int32_t count2;
  int32_t count2_change;
} DDSMonitoring_TwoCountsAndChanges;

typedef struct DDSMonitoring_DomainParticipantDescription {
  uint8_t guid_prefix[12];          /* 0 */
  int32_t domain_id;                /* 12 */
  uint32_t _reserved0;              /* 16 */
  uint32_t process_id;              /* 20 */
  dds_UserDataQosPolicy user_data;  /* 24: value, 280: size */
  dds_EntityFactoryQosPolicy entity_factory; /* 284 */
} DDSMonitoring_DomainParticipantDescription;

/* Text members point to zero-terminated UTF-8 that lives until the loan is
 * returned. meta_string may be NULL. */
typedef struct DDSMonitoring_DataWriterDescription {
  dds_Guid_t guid;                  /* 0 */
  dds_Guid_t participant_guid;      /* 16 */
  int32_t domain_id;                /* 32 */
  uint8_t _reserved0[20];           /* 36 */
  const char* type_name;            /* 56 */
  const char* topic_name;           /* 64 */
  uint8_t _reserved1[16];           /* 72 */
  const char* meta_string;          /* 88 */
  uint8_t _reserved2[16];           /* 96 */
  dds_DataWriterQos qos;            /* 112 */
} DDSMonitoring_DataWriterDescription;

typedef struct DDSMonitoring_DataReaderDescription {
  dds_Guid_t guid;                  /* 0 */
  dds_Guid_t participant_guid;      /* 16 */
  int32_t domain_id;                /* 32 */
  uint8_t _reserved0[28];           /* 36 */
  const char* type_name;            /* 64 */
  const char* topic_name;           /* 72 */
  uint8_t _reserved1[16];           /* 80 */
  const char* meta_string;          /* 96 */
  uint8_t _reserved2[16];           /* 104 */
  dds_DataReaderQos qos;            /* 120 */
} DDSMonitoring_DataReaderDescription;

typedef struct DDSMonitoring_SimpleDataWriterEntityStatistics {
  dds_Guid_t guid;                                       /* 0 */
  dds_Duration_t duration;                               /* 16 */
  DDSMonitoring_PacketStatistics sent_samples;           /* 24 */
  DDSMonitoring_CountAndChange liveliness_lost;          /* 56 */
  DDSMonitoring_CountAndChange offered_deadline_missed;  /* 64 */
  DDSMonitoring_CountChangeAndLast offered_incompatible_qos; /* 72 */
  DDSMonitoring_TwoCountsAndChanges publication_matched; /* 84 */
  uint32_t _reserved0;                                   /* 100 */
  DDSMonitoring_PacketStatistics sent_unicast;           /* 104 */
  DDSMonitoring_PacketStatistics sent_multicast;         /* 136 */
  DDSMonitoring_PacketStatistics sent_shmem;             /* 168 */
} DDSMonitoring_SimpleDataWriterEntityStatistics;

typedef struct DDSMonitoring_SimpleDataReaderEntityStatistics {
  dds_Guid_t guid;                                         /* 0 */
  dds_Duration_t duration;                                 /* 16 */
  DDSMonitoring_PacketStatistics recv_samples;             /* 24 */
  DDSMonitoring_CountChangeAndLast sample_rejected;        /* 56 */
  DDSMonitoring_TwoCountsAndChanges liveliness_changed;    /* 68 */
  DDSMonitoring_CountAndChange requested_deadline_missed;  /* 84 */
  DDSMonitoring_CountChangeAndLast requested_incompatible_qos; /* 92 */
  DDSMonitoring_CountChangeAndLast sample_lost;            /* 104 */
  DDSMonitoring_TwoCountsAndChanges subscription_matched;  /* 116 */
  uint32_t _reserved0;                                     /* 132 */
  DDSMonitoring_PacketStatistics sent_unicast;             /* 136 */
  DDSMonitoring_PacketStatistics sent_shmem;               /* 168 */
} DDSMonitoring_SimpleDataReaderEntityStatistics;

typedef struct DDSMonitoring_SimpleDomainParticipantEntityStatistics {
  uint8_t guid_prefix[12];                        /* 0 */
  uint32_t _reserved0;                            /* 12 */
  dds_Duration_t duration;                        /* 16 */
  dds_Duration_t user_cpu_time;                   /* 24 */
  dds_Duration_t user_cpu_time_change;            /* 32 */
  dds_Duration_t kernel_cpu_time;                 /* 40 */
  dds_Duration_t kernel_cpu_time_change;          /* 48 */
  uint64_t physical_memory_bytes;                 /* 56 */
  uint64_t total_memory_bytes;                    /* 64 */
  DDSMonitoring_PacketStatistics sent_samples;    /* 72 */
  DDSMonitoring_PacketStatistics recv_samples;    /* 104 */
  DDSMonitoring_PacketStatistics sent_unicast;    /* 136 */
  DDSMonitoring_PacketStatistics sent_multicast;  /* 168 */
  DDSMonitoring_PacketStatistics sent_shmem;      /* 200 */
  DDSMonitoring_PacketStatistics recv_unicast;    /* 232 */
  DDSMonitoring_PacketStatistics recv_multicast;  /* 264 */
  DDSMonitoring_PacketStatistics recv_shmem;      /* 296 */
} DDSMonitoring_SimpleDomainParticipantEntityStatistics;

/* ------------------------------------------------------------------ */
/* Entities                                                            */
/* ------------------------------------------------------------------ */

typedef struct _dds_DomainParticipantFactory dds_DomainParticipantFactory;
typedef struct _dds_DomainParticipant _dds_DomainParticipant;
typedef struct _dds_Subscriber _dds_Subscriber;
typedef struct _dds_DataReader _dds_DataReader;
typedef struct _dds_Topic dds_Topic;
typedef struct _dds_TopicDescription dds_TopicDescription;
typedef struct _dds_TypeSupport _dds_TypeSupport;
typedef struct cdr_meta cdr_meta;

/* Listener records the API accepts only as NULL. */
typedef struct dds_DomainParticipantListener dds_DomainParticipantListener;
typedef struct dds_SubscriberListener dds_SubscriberListener;
typedef struct dds_TopicListener dds_TopicListener;

/* Reader listener: the operations in the DCPS order. Only on_data_available
 * is ever called (with the status mask dds_DATA_AVAILABLE_STATUS); the
 * others are accepted and ignored. */
typedef void (*dds_DataReaderListener_status_fn)(_dds_DataReader* reader, const void* status);
typedef void (*dds_DataReaderListener_data_available_fn)(_dds_DataReader* reader);
typedef struct dds_DataReaderListener {
  dds_DataReaderListener_status_fn on_requested_deadline_missed;
  dds_DataReaderListener_status_fn on_requested_incompatible_qos;
  dds_DataReaderListener_status_fn on_sample_rejected;
  dds_DataReaderListener_status_fn on_liveliness_changed;
  dds_DataReaderListener_data_available_fn on_data_available;
  dds_DataReaderListener_status_fn on_subscription_matched;
  dds_DataReaderListener_status_fn on_sample_lost;
} dds_DataReaderListener;

/* Participant creation properties: (key, plain function) pairs ended by
 * {NULL, NULL}. Recognised keys install the discovery callbacks:
 *   "dcps.participant.listener.on_remote_participant_changed"  (dds_OnRemoteParticipantChanged)
 *   "dcps.participant.listener.on_remote_publication_changed"  (dds_OnRemotePublicationChanged)
 *   "dcps.participant.listener.on_remote_subscription_changed" (dds_OnRemoteSubscriptionChanged)
 * Unknown keys are ignored. The array is copied.
 *
 * Discovery callbacks run on a middleware thread, never from inside a
 * create call, only once the participant's listener context has been set,
 * and never for the participant's own entities nor for the layer's own
 * monitoring endpoints. The handle is 0 when the entity has gone; the record
 * then is the last full record seen of it. No callback of a participant runs
 * after dds_DomainParticipantFactory_delete_participant has returned for
 * it. */
typedef void (*dds_Function)(void);
typedef struct dds_Property {
  const char* key;
  dds_Function value;
} dds_Property;

typedef void (*dds_OnRemoteParticipantChanged)(_dds_DomainParticipant* participant,
                                               const dds_ParticipantBuiltinTopicData* data,
                                               dds_InstanceHandle_t handle);
typedef void (*dds_OnRemotePublicationChanged)(_dds_DomainParticipant* participant,
                                               const dds_PublicationBuiltinTopicData* data,
                                               dds_InstanceHandle_t handle);
typedef void (*dds_OnRemoteSubscriptionChanged)(_dds_DomainParticipant* participant,
                                                const dds_SubscriptionBuiltinTopicData* data,
                                                dds_InstanceHandle_t handle);

/* Participant factory */
dds_DomainParticipantFactory* dds_DomainParticipantFactory_get_instance(void);
_dds_DomainParticipant* dds_DomainParticipantFactory_create_participant_w_props(
    dds_DomainParticipantFactory* factory, int domain_id, const dds_DomainParticipantQos* qos,
    const dds_DomainParticipantListener* listener, dds_StatusMask mask, const dds_Property* props);
int dds_DomainParticipantFactory_delete_participant(dds_DomainParticipantFactory* factory,
                                                    _dds_DomainParticipant* participant);

/* Domain participant */
int dds_DomainParticipant_set_listener_context(_dds_DomainParticipant* participant, void* context);
void* dds_DomainParticipant_get_listener_context(_dds_DomainParticipant* participant);
int dds_DomainParticipant_get_domain_id(_dds_DomainParticipant* participant);
/* The builtin subscriber holds six readers, found by name:
 * "dds_DomainParticipantDescription", "dds_DataWriterDescription",
 * "dds_DataReaderDescription", "dds_DomainParticipantEntityStatistics",
 * "dds_DataWriterEntityStatistics", "dds_DataReaderEntityStatistics".
 * Their takes deliver the DDSMonitoring_* records above; records about the
 * participant's own entities are not delivered.
 *
 * Monitoring records come from the network and are checked before they are
 * delivered:
 *  - Origin: a record is delivered only when the writer that sent it belongs
 *    to the participant the record describes (the writer's GUID prefix equals
 *    the prefix of the described entity). Each participant publishes its own
 *    records, so nothing legitimate is lost.
 *  - Size: a description whose topic or type name is longer than
 *    dds_MONITORING_MAX_NAME_LENGTH bytes, or whose meta string is longer
 *    than dds_MONITORING_MAX_META_STRING_LENGTH bytes, is refused whole, never
 *    cut.
 *  - Order: a description waits for the discovery of its entity for at most
 *    one second, and is then delivered only once its participant has been
 *    discovered. Descriptions waiting for the discovery of their participant
 *    are kept for at most dds_MONITORING_PENDING_LIFETIME_SEC seconds (a
 *    participant lease), at most dds_MONITORING_MAX_PENDING_DESCRIPTIONS per
 *    participant made through this API (per domain); the oldest go first.
 *    What a participant sent before it left is delivered before its
 *    departure is reported (descriptions still waiting included), and a
 *    description of a participant that left less than a lease ago is
 *    delivered as it comes.
 * Refused records are counted; while records are refused the layer writes
 * one line on standard error at most once a second.
 *
 * Setting the listener context of a participant (again) makes the layer
 * announce every remote entity it knows through the discovery callbacks and
 * deliver the current descriptions again, as when the context is set the
 * first time. */
#define dds_MONITORING_MAX_NAME_LENGTH 1024
#define dds_MONITORING_MAX_META_STRING_LENGTH (256 * 1024)
#define dds_MONITORING_PENDING_LIFETIME_SEC 10
#define dds_MONITORING_MAX_PENDING_DESCRIPTIONS 4096
_dds_Subscriber* dds_DomainParticipant_get_builtin_subscriber(_dds_DomainParticipant* participant);
_dds_Subscriber* dds_DomainParticipant_create_subscriber(_dds_DomainParticipant* participant,
                                                         const dds_SubscriberQos* qos,
                                                         const dds_SubscriberListener* listener,
                                                         dds_StatusMask mask);
int dds_DomainParticipant_delete_subscriber(_dds_DomainParticipant* participant, _dds_Subscriber* subscriber);
/* Succeeds again for a topic of the same name and type. */
dds_Topic* dds_DomainParticipant_create_topic(_dds_DomainParticipant* participant, const char* topic_name,
                                              const char* type_name, const dds_TopicQos* qos,
                                              const dds_TopicListener* listener, dds_StatusMask mask);
int dds_DomainParticipant_delete_contained_entities(_dds_DomainParticipant* participant);

/* Subscriber */
_dds_DataReader* dds_Subscriber_get_contained_datareader_by_name(_dds_Subscriber* subscriber, const char* name);
_dds_DomainParticipant* dds_Subscriber_get_participant(_dds_Subscriber* subscriber);
_dds_DataReader* dds_Subscriber_create_datareader(_dds_Subscriber* subscriber, dds_Topic* topic,
                                                  const dds_DataReaderQos* qos,
                                                  const dds_DataReaderListener* listener, dds_StatusMask mask);
/* Returns only once no listener call of the reader is running. */
int dds_Subscriber_delete_datareader(_dds_Subscriber* subscriber, _dds_DataReader* reader);

/* Data reader */
/* Swaps the reader's listener; never waits for a running listener call. */
int dds_DataReader_set_listener(_dds_DataReader* reader, const dds_DataReaderListener* listener,
                                dds_StatusMask mask);
int dds_DataReader_set_listener_context(_dds_DataReader* reader, void* context);
void* dds_DataReader_get_listener_context(_dds_DataReader* reader);
_dds_Subscriber* dds_DataReader_get_subscriber(_dds_DataReader* reader);
dds_TopicDescription* dds_DataReader_get_topicdescription(_dds_DataReader* reader);
/* Fills a zeroed record with a deep copy; release with dds_DataReaderQos_finalize. */
int dds_DataReader_get_qos(_dds_DataReader* reader, dds_DataReaderQos* qos);

/* Sample info. One element type serves both takes: the extended members
 * (writer_guid, sequence_number) are filled by the raw take. */
typedef struct dds_SampleInfo {
  uint32_t sample_state;
  uint32_t view_state;
  uint32_t instance_state;
  bool valid_data;
  dds_Duration_t source_timestamp;
  dds_InstanceHandle_t instance_handle;
  dds_InstanceHandle_t publication_handle;
  dds_Guid_t writer_guid;
  uint64_t sequence_number;
} dds_SampleInfo;
typedef dds_SampleInfo dds_SampleInfoEx;

typedef struct dds_DataSeq dds_DataSeq;
typedef struct dds_SampleInfoSeq dds_SampleInfoSeq;
typedef struct dds_UnsignedLongSeq dds_UnsignedLongSeq;

/* Loaned takes: the capacity given at creation is a hint; a take returns
 * at most max_samples samples. A non-zero result means no data or an error,
 * and then nothing is on loan and the sequences have length 0. */
int dds_DataReader_take(_dds_DataReader* reader, dds_DataSeq* data, dds_SampleInfoSeq* infos,
                        int32_t max_samples, uint32_t sample_states, uint32_t view_states,
                        uint32_t instance_states);
int dds_DataReader_return_loan(_dds_DataReader* reader, dds_DataSeq* data, dds_SampleInfoSeq* infos);
/* Serialised take: data entries point to each sample's serialised bytes
 * (XCDR with its 4-byte encapsulation header), lengths holds their byte
 * counts. reserved is ignored. */
int dds_DataReader_raw_take_w_sampleinfoex(_dds_DataReader* reader, void* reserved, dds_DataSeq* data,
                                           dds_SampleInfoSeq* infos, dds_UnsignedLongSeq* lengths,
                                           int32_t max_samples, uint32_t sample_states,
                                           uint32_t view_states, uint32_t instance_states);
int dds_DataReader_raw_return_loan(_dds_DataReader* reader, dds_DataSeq* data, dds_SampleInfoSeq* infos,
                                   dds_UnsignedLongSeq* lengths);

dds_DataSeq* dds_DataSeq_create(uint32_t maximum);
void dds_DataSeq_delete(dds_DataSeq* seq);
uint32_t dds_DataSeq_length(const dds_DataSeq* seq);
void* dds_DataSeq_get(const dds_DataSeq* seq, uint32_t index);
void** dds_DataSeq_get_array(dds_DataSeq* seq);

dds_SampleInfoSeq* dds_SampleInfoSeq_create(uint32_t maximum);
void dds_SampleInfoSeq_delete(dds_SampleInfoSeq* seq);
dds_SampleInfo* dds_SampleInfoSeq_get(const dds_SampleInfoSeq* seq, uint32_t index);
dds_SampleInfoEx* dds_SampleInfoSeq_get_array(dds_SampleInfoSeq* seq);

dds_UnsignedLongSeq* dds_UnsignedLongSeq_create(uint32_t maximum);
void dds_UnsignedLongSeq_delete(dds_UnsignedLongSeq* seq);
unsigned long* dds_UnsignedLongSeq_get_array(dds_UnsignedLongSeq* seq);

/* Topic description: names live as long as the reader. */
const char* dds_TopicDescription_get_name(dds_TopicDescription* description);
const char* dds_TopicDescription_get_type_name(dds_TopicDescription* description);

/* ------------------------------------------------------------------ */
/* Type support and sample text                                        */
/* ------------------------------------------------------------------ */

/* A type support is made from a meta string, the type description that the
 * endpoint descriptions carry. A malformed meta string gives NULL.
 *
 * Meta string format (self-contained: no peer needs to be reachable):
 *
 *     <type name>;<keyed>;<TypeInformation>;<TypeMapping>
 *
 *   type name        the DDS type name, 1 to 255 bytes, no ';'
 *   keyed            "1" for a keyed type, "0" for a keyless one
 *   TypeInformation  the type's XTypes TypeInformation
 *   TypeMapping      an XTypes TypeMapping holding the complete type objects
 *                    of the type and of every type it depends on
 *
 * Both are serialised as XCDR2 little-endian without encapsulation header
 * and written as hexadecimal digits (lowercase; uppercase is accepted). The
 * layer writes one for every reader and writer whose type carries XTypes
 * type information; otherwise the description's meta_string is NULL.
 *
 * Serialised samples are XCDR1 or XCDR2, either byte order, starting with
 * the 4-byte encapsulation header. */
_dds_TypeSupport* dds_TypeSupport_create(const char* meta_string);
int dds_TypeSupport_early_initialize(_dds_TypeSupport* type_support);
/* Repeatable for the same type support and name. The registration does not
 * depend on the type support staying alive. */
int dds_TypeSupport_register_type(_dds_TypeSupport* type_support, _dds_DomainParticipant* participant,
                                  const char* type_name);
void dds_TypeSupport_delete(_dds_TypeSupport* type_support);
/* Owned by the type support. */
cdr_meta* dds_TypeSupport_get_cdr_meta(_dds_TypeSupport* type_support);
/* Decodes serialised bytes; NULL when they cannot be decoded. */
void* dds_TypeSupport_deserialize(_dds_TypeSupport* type_support, const void* data, uint32_t size);
void dds_TypeSupport_free(_dds_TypeSupport* type_support, void* sample);

/* Renders a decoded sample as text: sink is called with each piece of text
 * in order (NUL-terminated, and its length in bytes); a sink returning 0
 * stops the dump. The text is UTF-8, one member per line as "name: value",
 * nested structs and unions indented by two spaces, enums by label, strings
 * and characters quoted, sequences and arrays as "(n items)" followed by
 * one line per element ("[i]: ", "[i][j]: " for arrays of more dimensions),
 * at most 1000 elements each and then "... k more items", absent optional
 * members as "(absent)". The text of one sample is cut at 1 MiB. flags is
 * reserved. Returns 0 when the whole text was rendered, 1 when the sink
 * stopped it or it was cut, 3 for a NULL argument or a sample that was not
 * decoded with a type support of this meta. */
typedef int (*cdr_dump_sink)(void* context, const char* text, int length);
int cdr_dump_data_v2(cdr_meta* meta, void* sample, cdr_dump_sink sink, void* context, int flags);


/* Layout pinned: the monitor reads these records at fixed offsets. */
#ifdef __cplusplus
#define VADUZEDI_STATIC_ASSERT(c, m) static_assert(c, m)
#else
#define VADUZEDI_STATIC_ASSERT(c, m) _Static_assert(c, m)
#endif
VADUZEDI_STATIC_ASSERT(sizeof(dds_DataWriterQos) == 392, "dds_DataWriterQos size");
VADUZEDI_STATIC_ASSERT(sizeof(dds_DataReaderQos) == 384, "dds_DataReaderQos size");
VADUZEDI_STATIC_ASSERT(offsetof(DDSMonitoring_DomainParticipantDescription, guid_prefix) == 0, "DDSMonitoring_DomainParticipantDescription.guid_prefix");
VADUZEDI_STATIC_ASSERT(offsetof(DDSMonitoring_DomainParticipantDescription, process_id) == 20, "DDSMonitoring_DomainParticipantDescription.process_id");
VADUZEDI_STATIC_ASSERT(offsetof(DDSMonitoring_DomainParticipantDescription, user_data.value) == 24, "DDSMonitoring_DomainParticipantDescription.user_data.value");
VADUZEDI_STATIC_ASSERT(offsetof(DDSMonitoring_DomainParticipantDescription, user_data.size) == 280, "DDSMonitoring_DomainParticipantDescription.user_data.size");
VADUZEDI_STATIC_ASSERT(offsetof(DDSMonitoring_DomainParticipantDescription, entity_factory.autoenable_created_entities) == 284, "DDSMonitoring_DomainParticipantDescription.entity_factory.autoenable_created_entities");
VADUZEDI_STATIC_ASSERT(offsetof(DDSMonitoring_DataWriterDescription, guid) == 0, "DDSMonitoring_DataWriterDescription.guid");
VADUZEDI_STATIC_ASSERT(offsetof(DDSMonitoring_DataWriterDescription, type_name) == 56, "DDSMonitoring_DataWriterDescription.type_name");
VADUZEDI_STATIC_ASSERT(offsetof(DDSMonitoring_DataWriterDescription, topic_name) == 64, "DDSMonitoring_DataWriterDescription.topic_name");
VADUZEDI_STATIC_ASSERT(offsetof(DDSMonitoring_DataWriterDescription, meta_string) == 88, "DDSMonitoring_DataWriterDescription.meta_string");
VADUZEDI_STATIC_ASSERT(offsetof(DDSMonitoring_DataWriterDescription, qos) == 112, "DDSMonitoring_DataWriterDescription.qos");
VADUZEDI_STATIC_ASSERT(offsetof(DDSMonitoring_DataReaderDescription, guid) == 0, "DDSMonitoring_DataReaderDescription.guid");
VADUZEDI_STATIC_ASSERT(offsetof(DDSMonitoring_DataReaderDescription, type_name) == 64, "DDSMonitoring_DataReaderDescription.type_name");
VADUZEDI_STATIC_ASSERT(offsetof(DDSMonitoring_DataReaderDescription, topic_name) == 72, "DDSMonitoring_DataReaderDescription.topic_name");
VADUZEDI_STATIC_ASSERT(offsetof(DDSMonitoring_DataReaderDescription, meta_string) == 96, "DDSMonitoring_DataReaderDescription.meta_string");
VADUZEDI_STATIC_ASSERT(offsetof(DDSMonitoring_DataReaderDescription, qos) == 120, "DDSMonitoring_DataReaderDescription.qos");
VADUZEDI_STATIC_ASSERT(offsetof(DDSMonitoring_SimpleDataWriterEntityStatistics, guid) == 0, "DDSMonitoring_SimpleDataWriterEntityStatistics.guid");
VADUZEDI_STATIC_ASSERT(offsetof(DDSMonitoring_SimpleDataWriterEntityStatistics, duration) == 16, "DDSMonitoring_SimpleDataWriterEntityStatistics.duration");
VADUZEDI_STATIC_ASSERT(offsetof(DDSMonitoring_SimpleDataWriterEntityStatistics, sent_samples) == 24, "DDSMonitoring_SimpleDataWriterEntityStatistics.sent_samples");
VADUZEDI_STATIC_ASSERT(offsetof(DDSMonitoring_SimpleDataWriterEntityStatistics, liveliness_lost) == 56, "DDSMonitoring_SimpleDataWriterEntityStatistics.liveliness_lost");
VADUZEDI_STATIC_ASSERT(offsetof(DDSMonitoring_SimpleDataWriterEntityStatistics, offered_deadline_missed) == 64, "DDSMonitoring_SimpleDataWriterEntityStatistics.offered_deadline_missed");
VADUZEDI_STATIC_ASSERT(offsetof(DDSMonitoring_SimpleDataWriterEntityStatistics, offered_incompatible_qos) == 72, "DDSMonitoring_SimpleDataWriterEntityStatistics.offered_incompatible_qos");
VADUZEDI_STATIC_ASSERT(offsetof(DDSMonitoring_SimpleDataWriterEntityStatistics, publication_matched) == 84, "DDSMonitoring_SimpleDataWriterEntityStatistics.publication_matched");
VADUZEDI_STATIC_ASSERT(offsetof(DDSMonitoring_SimpleDataWriterEntityStatistics, sent_unicast) == 104, "DDSMonitoring_SimpleDataWriterEntityStatistics.sent_unicast");
VADUZEDI_STATIC_ASSERT(offsetof(DDSMonitoring_SimpleDataWriterEntityStatistics, sent_multicast) == 136, "DDSMonitoring_SimpleDataWriterEntityStatistics.sent_multicast");
VADUZEDI_STATIC_ASSERT(offsetof(DDSMonitoring_SimpleDataWriterEntityStatistics, sent_shmem) == 168, "DDSMonitoring_SimpleDataWriterEntityStatistics.sent_shmem");
VADUZEDI_STATIC_ASSERT(offsetof(DDSMonitoring_SimpleDataReaderEntityStatistics, guid) == 0, "DDSMonitoring_SimpleDataReaderEntityStatistics.guid");
VADUZEDI_STATIC_ASSERT(offsetof(DDSMonitoring_SimpleDataReaderEntityStatistics, duration) == 16, "DDSMonitoring_SimpleDataReaderEntityStatistics.duration");
VADUZEDI_STATIC_ASSERT(offsetof(DDSMonitoring_SimpleDataReaderEntityStatistics, recv_samples) == 24, "DDSMonitoring_SimpleDataReaderEntityStatistics.recv_samples");
VADUZEDI_STATIC_ASSERT(offsetof(DDSMonitoring_SimpleDataReaderEntityStatistics, sample_rejected) == 56, "DDSMonitoring_SimpleDataReaderEntityStatistics.sample_rejected");
VADUZEDI_STATIC_ASSERT(offsetof(DDSMonitoring_SimpleDataReaderEntityStatistics, liveliness_changed) == 68, "DDSMonitoring_SimpleDataReaderEntityStatistics.liveliness_changed");
VADUZEDI_STATIC_ASSERT(offsetof(DDSMonitoring_SimpleDataReaderEntityStatistics, requested_deadline_missed) == 84, "DDSMonitoring_SimpleDataReaderEntityStatistics.requested_deadline_missed");
VADUZEDI_STATIC_ASSERT(offsetof(DDSMonitoring_SimpleDataReaderEntityStatistics, requested_incompatible_qos) == 92, "DDSMonitoring_SimpleDataReaderEntityStatistics.requested_incompatible_qos");
VADUZEDI_STATIC_ASSERT(offsetof(DDSMonitoring_SimpleDataReaderEntityStatistics, sample_lost) == 104, "DDSMonitoring_SimpleDataReaderEntityStatistics.sample_lost");
VADUZEDI_STATIC_ASSERT(offsetof(DDSMonitoring_SimpleDataReaderEntityStatistics, subscription_matched) == 116, "DDSMonitoring_SimpleDataReaderEntityStatistics.subscription_matched");
VADUZEDI_STATIC_ASSERT(offsetof(DDSMonitoring_SimpleDataReaderEntityStatistics, sent_unicast) == 136, "DDSMonitoring_SimpleDataReaderEntityStatistics.sent_unicast");
VADUZEDI_STATIC_ASSERT(offsetof(DDSMonitoring_SimpleDataReaderEntityStatistics, sent_shmem) == 168, "DDSMonitoring_SimpleDataReaderEntityStatistics.sent_shmem");
VADUZEDI_STATIC_ASSERT(offsetof(DDSMonitoring_SimpleDomainParticipantEntityStatistics, guid_prefix) == 0, "DDSMonitoring_SimpleDomainParticipantEntityStatistics.guid_prefix");
VADUZEDI_STATIC_ASSERT(offsetof(DDSMonitoring_SimpleDomainParticipantEntityStatistics, duration) == 16, "DDSMonitoring_SimpleDomainParticipantEntityStatistics.duration");
VADUZEDI_STATIC_ASSERT(offsetof(DDSMonitoring_SimpleDomainParticipantEntityStatistics, user_cpu_time) == 24, "DDSMonitoring_SimpleDomainParticipantEntityStatistics.user_cpu_time");
VADUZEDI_STATIC_ASSERT(offsetof(DDSMonitoring_SimpleDomainParticipantEntityStatistics, user_cpu_time_change) == 32, "DDSMonitoring_SimpleDomainParticipantEntityStatistics.user_cpu_time_change");
VADUZEDI_STATIC_ASSERT(offsetof(DDSMonitoring_SimpleDomainParticipantEntityStatistics, kernel_cpu_time) == 40, "DDSMonitoring_SimpleDomainParticipantEntityStatistics.kernel_cpu_time");
VADUZEDI_STATIC_ASSERT(offsetof(DDSMonitoring_SimpleDomainParticipantEntityStatistics, kernel_cpu_time_change) == 48, "DDSMonitoring_SimpleDomainParticipantEntityStatistics.kernel_cpu_time_change");
VADUZEDI_STATIC_ASSERT(offsetof(DDSMonitoring_SimpleDomainParticipantEntityStatistics, physical_memory_bytes) == 56, "DDSMonitoring_SimpleDomainParticipantEntityStatistics.physical_memory_bytes");
VADUZEDI_STATIC_ASSERT(offsetof(DDSMonitoring_SimpleDomainParticipantEntityStatistics, total_memory_bytes) == 64, "DDSMonitoring_SimpleDomainParticipantEntityStatistics.total_memory_bytes");
VADUZEDI_STATIC_ASSERT(offsetof(DDSMonitoring_SimpleDomainParticipantEntityStatistics, sent_samples) == 72, "DDSMonitoring_SimpleDomainParticipantEntityStatistics.sent_samples");
VADUZEDI_STATIC_ASSERT(offsetof(DDSMonitoring_SimpleDomainParticipantEntityStatistics, recv_samples) == 104, "DDSMonitoring_SimpleDomainParticipantEntityStatistics.recv_samples");
VADUZEDI_STATIC_ASSERT(offsetof(DDSMonitoring_SimpleDomainParticipantEntityStatistics, sent_unicast) == 136, "DDSMonitoring_SimpleDomainParticipantEntityStatistics.sent_unicast");
VADUZEDI_STATIC_ASSERT(offsetof(DDSMonitoring_SimpleDomainParticipantEntityStatistics, sent_multicast) == 168, "DDSMonitoring_SimpleDomainParticipantEntityStatistics.sent_multicast");
VADUZEDI_STATIC_ASSERT(offsetof(DDSMonitoring_SimpleDomainParticipantEntityStatistics, sent_shmem) == 200, "DDSMonitoring_SimpleDomainParticipantEntityStatistics.sent_shmem");
VADUZEDI_STATIC_ASSERT(offsetof(DDSMonitoring_SimpleDomainParticipantEntityStatistics, recv_unicast) == 232, "DDSMonitoring_SimpleDomainParticipantEntityStatistics.recv_unicast");
VADUZEDI_STATIC_ASSERT(offsetof(DDSMonitoring_SimpleDomainParticipantEntityStatistics, recv_multicast) == 264, "DDSMonitoring_SimpleDomainParticipantEntityStatistics.recv_multicast");
VADUZEDI_STATIC_ASSERT(offsetof(DDSMonitoring_SimpleDomainParticipantEntityStatistics, recv_shmem) == 296, "DDSMonitoring_SimpleDomainParticipantEntityStatistics.recv_shmem");
VADUZEDI_STATIC_ASSERT(offsetof(dds_RemoteParticipantRecord, ipv4) == 4, "dds_RemoteParticipantRecord.ipv4");
VADUZEDI_STATIC_ASSERT(sizeof(DDSMonitoring_PacketStatistics) == 32, "packet statistics");
VADUZEDI_STATIC_ASSERT(sizeof(dds_UserDataQosPolicy) == 260, "user data");
VADUZEDI_STATIC_ASSERT(sizeof(dds_Guid_t) == 16, "guid");
VADUZEDI_STATIC_ASSERT(sizeof(dds_ReliabilityQosPolicyKind) == 4, "enums are 32-bit");

#ifdef __cplusplus
}
#endif

#endif /* VADUZEDI_H */

/*
 * Extensions for programs that combine a layer participant with their own
 * Cyclone DDS readers and writers (such as the sample publisher). Not part
 * of the monitor's API.
 */
#ifndef VADUZEDI_CYCLONE_H
#define VADUZEDI_CYCLONE_H

#include <dds/dds.h>

#include "vaduzedi.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The Cyclone DDS participant behind a layer participant; entities created
 * in it are described on the monitoring topics like the layer's own.
 * Returns 0 for a NULL or deleted participant. */
dds_entity_t vaduzedi_DomainParticipant_get_cyclone_participant(_dds_DomainParticipant* participant);

/* Adds samples and bytes written by (or received by) a Cyclone writer (or
 * reader) of the participant to its statistics. */
int vaduzedi_DomainParticipant_count_written(_dds_DomainParticipant* participant, dds_entity_t writer,
                                             uint64_t samples, uint64_t bytes);
int vaduzedi_DomainParticipant_count_received(_dds_DomainParticipant* participant, dds_entity_t reader,
                                              uint64_t samples, uint64_t bytes);

#ifdef __cplusplus
}
#endif

#endif

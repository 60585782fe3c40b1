/*
 * The XTypes description of a local Cyclone reader's or writer's type, as
 * the meta string carries it: TypeInformation and a TypeMapping with the
 * complete type objects of the type and everything it depends on, both
 * serialised as XCDR2 little-endian.
 */
#ifndef VADUZEDI_TYPEDESCRIPTIONSOURCE_H
#define VADUZEDI_TYPEDESCRIPTIONSOURCE_H

#include <stdbool.h>
#include <stdint.h>

#include <dds/dds.h>

#ifdef __cplusplus
extern "C" {
#endif

/* On success the two buffers are allocated with dds_alloc (free with
 * dds_free), keyed tells whether the type has a key, and the result is 0.
 * Non-zero when the endpoint's type carries no type information. */
int vaduzedi_endpoint_type_description(dds_entity_t endpoint, unsigned char** type_information,
                                       uint32_t* type_information_size, unsigned char** type_mapping,
                                       uint32_t* type_mapping_size, bool* keyed);

#ifdef __cplusplus
}
#endif

#endif

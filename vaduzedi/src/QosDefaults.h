/* Default QoS records beyond those the API declares. */
#ifndef VADUZEDI_QOS_DEFAULTS_H
#define VADUZEDI_QOS_DEFAULTS_H

#include "vaduzedi.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The DCPS default data writer QoS (reliable, keep last 1). */
extern const dds_DataWriterQos vaduzedi_DataWriterQos_default;

#ifdef __cplusplus
}
#endif

#endif

/*
 * The raw sertype of capture readers: samples stay serialised, exactly as
 * they came (XCDR1 or XCDR2 with the 4-byte encapsulation header), and
 * carry the writer's RTPS sequence number when they came from the network.
 * All samples of a topic share one instance; the key mode only decides
 * which writers match (keyed writers match keyed readers).
 */
#ifndef VADUZEDI_RAWSERTYPE_H
#define VADUZEDI_RAWSERTYPE_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct ddsi_sertype;
struct ddsi_serdata;

/* A new sertype for type_name (NULL on failure); it carries no type
 * information, so writers match it by type name. */
struct ddsi_sertype* vaduzedi_raw_sertype_new(const char* type_name, bool keyed);

/* The contents of a serdata of a raw sertype: its bytes, their number, the
 * writer's sequence number (0 when it did not come in a DATA or DATA_FRAG
 * submessage) and the monotonic time of its arrival in nanoseconds. False
 * for a serdata of another sertype. */
bool vaduzedi_raw_serdata_get(const struct ddsi_serdata* d, const void** data, uint32_t* size, uint64_t* sequence,
                              int64_t* received);

#ifdef __cplusplus
}
#endif

#endif

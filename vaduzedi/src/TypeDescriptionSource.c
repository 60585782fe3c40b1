/*
 * Builds the XTypes description of a Cyclone endpoint's type. It reads the endpoint's GUID for the
 * key mode and fetches its TypeInformation. It then collects from the participant the complete
 * type objects of the type and of each dependency. Finally it serialises a TypeMapping of those
 * pairs, and the TypeInformation itself, as XCDR2 little-endian into dds_alloc'd buffers. On any
 * failure it returns -1 after freeing every object gathered so far.
 */
#include "TypeDescriptionSource.h"

#include <string.h>

#include <dds/ddsrt/heap.h>
#include <dds/ddsi/ddsi_sertype.h>
#include <dds/ddsi/ddsi_cdrstream.h>
#include <dds/ddsi/ddsi_typelib.h>
#include <dds/ddsi/ddsi_xt_impl.h>
#include <dds/ddsi/ddsi_xt_typemap.h>
#include <dds/ddsi/q_protocol.h>

static int serialize(const void* sample, const uint32_t* ops, unsigned char** out, uint32_t* size) {
  dds_ostreamLE_t os;
  dds_ostreamLE_init(&os, 0, CDR_ENC_VERSION_2);
  if (dds_stream_writeLE(&os, sample, ops) == NULL) {
    dds_ostreamLE_fini(&os);
    return -1;
  }
  *out = dds_alloc(os.x.m_index > 0 ? os.x.m_index : 1);
  memcpy(*out, os.x.m_buffer, os.x.m_index);
  *size = os.x.m_index;
  dds_ostreamLE_fini(&os);
  return 0;
}

int vaduzedi_endpoint_type_description(dds_entity_t endpoint, unsigned char** type_information,
                                       uint32_t* type_information_size, unsigned char** type_mapping,
                                       uint32_t* type_mapping_size, bool* keyed) {
  dds_guid_t guid;
  if (dds_get_guid(endpoint, &guid) != DDS_RETCODE_OK) return -1;
  /* Entity kinds: 0x02 keyed writer, 0x03 keyless writer, 0x07 keyed reader, 0x04 keyless reader. */
  const uint8_t kind = guid.v[15];
  *keyed = kind == 0x02 || kind == 0x07;

  dds_typeinfo_t* ti = NULL;
  if (dds_get_typeinfo(endpoint, &ti) != DDS_RETCODE_OK || ti == NULL) return -1;
  const dds_entity_t participant = dds_get_participant(endpoint);
  const DDS_XTypes_TypeIdentifierWithDependencies* complete = &ti->x.complete;
  const uint32_t deps = complete->dependent_typeids._length;
  /* Room is made for the type itself plus each dependency. Identifiers that are not complete are
     skipped, so n can end below deps + 1. */
  struct DDS_XTypes_TypeIdentifierTypeObjectPair* pairs = ddsrt_malloc(sizeof(*pairs) * (deps + 1));
  dds_typeobj_t** objects = ddsrt_malloc(sizeof(*objects) * (deps + 1));
  uint32_t n = 0;
  int rc = 0;
  for (uint32_t i = 0; i <= deps && rc == 0; i++) {
    const DDS_XTypes_TypeIdentifier* id =
        i == 0 ? &complete->typeid_with_size.type_id : &complete->dependent_typeids._buffer[i - 1].type_id;
    if (id->_d != DDS_XTypes_EK_COMPLETE) continue;
    dds_typeobj_t* obj = NULL;
    if (dds_get_typeobj(participant, (const dds_typeid_t*)id, 0, &obj) != DDS_RETCODE_OK || obj == NULL) {
      rc = -1;
      break;
    }
    objects[n] = obj;
    pairs[n].type_identifier = *id;
    /* The pair shares the type object's contents. The objects array keeps the object alive until
       the mapping has been serialised, then frees it. */
    pairs[n].type_object = obj->x;
    n++;
  }
  /* With no complete identifier at all there is nothing to describe, so the call fails. */
  if (rc == 0 && n > 0) {
    DDS_XTypes_TypeMapping map;
    memset(&map, 0, sizeof(map));
    map.identifier_object_pair_complete._length = n;
    map.identifier_object_pair_complete._maximum = n;
    map.identifier_object_pair_complete._buffer = pairs;
    rc = serialize(&map, DDS_XTypes_TypeMapping_desc.m_ops, type_mapping, type_mapping_size);
    if (rc == 0) {
      rc = serialize(&ti->x, DDS_XTypes_TypeInformation_desc.m_ops, type_information, type_information_size);
      /* If the second serialisation fails, the first buffer is freed, so the caller gets neither. */
      if (rc != 0) dds_free(*type_mapping);
    }
  } else {
    rc = -1;
  }
  for (uint32_t i = 0; i < n; i++) dds_free_typeobj(objects[i]);
  ddsrt_free(objects);
  ddsrt_free(pairs);
  dds_free_typeinfo(ti);
  return rc;
}

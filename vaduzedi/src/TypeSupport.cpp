/*
 * Implements the C type-support entry points. Create parses the meta string and builds the
 * decoding description once. Deserialize decodes bytes into a heap CdrSample, which the caller
 * hands back to free. cdr_dump_data_v2 prints such a sample through the caller's sink. Allocation
 * failures become a null result or a return code instead of escaping through the C interface.
 */
#include "TypeSupport.h"

#include <new>

#include "CdrDecoder.h"
#include "CdrPrinter.h"
#include "vaduzedi.h"

using vaduzedi::CdrDecoder;
using vaduzedi::CdrPrinter;
using vaduzedi::CdrSample;
using vaduzedi::MetaString;
using vaduzedi::TypeSupportData;

extern "C" {

_dds_TypeSupport* dds_TypeSupport_create(const char* meta_string) {
  try {
    std::optional<MetaString> meta = MetaString::Parse(meta_string);
    if (!meta) return nullptr;
    auto data = std::make_shared<TypeSupportData>();
    data->cdrMeta = cdr_meta::Build(meta->TypeName(), meta->Keyed(), meta->TypeInformation(), meta->TypeMapping());
    // A meta string that parses but yields no description fails creation, so every type support
    // returned here has a cdrMeta.
    if (!data->cdrMeta) return nullptr;
    // Moved only after Build has read the type name, key mode and type buffers from it.
    data->meta = std::move(*meta);
    auto* ts = new _dds_TypeSupport();
    ts->data = std::move(data);
    return ts;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

int dds_TypeSupport_early_initialize(_dds_TypeSupport* type_support) {
  // Everything is prepared by dds_TypeSupport_create.
  return type_support == nullptr ? dds_RETCODE_BAD_PARAMETER : dds_RETCODE_OK;
}

void dds_TypeSupport_delete(_dds_TypeSupport* type_support) { delete type_support; }

cdr_meta* dds_TypeSupport_get_cdr_meta(_dds_TypeSupport* type_support) {
  if (type_support == nullptr) return nullptr;
  return type_support->data->cdrMeta.get();
}

void* dds_TypeSupport_deserialize(_dds_TypeSupport* type_support, const void* data, uint32_t size) {
  if (type_support == nullptr || data == nullptr) return nullptr;
  try {
    return CdrDecoder::Decode(*type_support->data->cdrMeta, data, size).release();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void dds_TypeSupport_free(_dds_TypeSupport* type_support, void* sample) {
  (void)type_support;
  // The type support is not needed here; the pointer is deleted as the CdrSample that deserialize
  // released.
  delete static_cast<CdrSample*>(sample);
}

int cdr_dump_data_v2(cdr_meta* meta, void* sample, cdr_dump_sink sink, void* context, int flags) {
  (void)flags;
  const auto* s = static_cast<const CdrSample*>(sample);
  // A sample decoded with another type support's description is refused; this compares pointers.
  if (meta == nullptr || s == nullptr || sink == nullptr || s->meta != meta) return dds_RETCODE_BAD_PARAMETER;
  try {
    CdrPrinter printer(sink, context);
    return printer.Print(s->root) ? dds_RETCODE_OK : dds_RETCODE_ERROR;
  } catch (const std::bad_alloc&) {
    return dds_RETCODE_OUT_OF_RESOURCES;
  }
}

}  // extern "C"

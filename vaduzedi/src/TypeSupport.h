// What a type support made from a meta string holds.
#ifndef VADUZEDI_TYPESUPPORT_H
#define VADUZEDI_TYPESUPPORT_H

#include <memory>

#include "CdrMeta.h"
#include "MetaString.h"

namespace vaduzedi {

// Shared by a type support and whatever it registered, so that each may go
// first.
struct TypeSupportData {
  MetaString meta;
  std::unique_ptr<cdr_meta> cdrMeta;
};

}  // namespace vaduzedi

struct _dds_TypeSupport {
  std::shared_ptr<const vaduzedi::TypeSupportData> data;
};

#endif

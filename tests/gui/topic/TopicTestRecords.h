// Registry records made by the topic page tests, without an engine behind
// them.
#pragma once

#include "Guid.h"
#include "ReaderInfo.h"
#include "WriterInfo.h"

#include <cstdint>
#include <memory>
#include <string>

namespace topictest {

// A Guid whose prefix depends on `peer` only.
Guid MakeGuid(uint32_t peer, uint32_t entityId = 0);

struct Kinds {
  int reliability = 1;
  int durability = 0;
  int ownership = 0;
};

std::shared_ptr<WriterInfo> MakeWriter(const Guid& guid, const Kinds& kinds = Kinds(),
                                       const std::string& meta = std::string());
std::shared_ptr<ReaderInfo> MakeReader(const Guid& guid, const Kinds& kinds = Kinds(),
                                       const std::string& meta = std::string());

}  // namespace topictest

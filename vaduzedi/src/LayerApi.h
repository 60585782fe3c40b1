// Helpers shared by the C API functions: handle look-up.
#pragma once

#include <memory>

#include "EntityRegistry.h"
#include "Participant.h"
#include "Reader.h"
#include "Subscriber.h"

namespace vaduzedi {

// Each finder asks the process-wide registry for the handle under the kind it expects and returns
// the shared pointer the registry gives back, which callers must test before use.
inline std::shared_ptr<Participant> FindParticipant(const _dds_DomainParticipant* p) {
  return EntityRegistry::Instance().Find<Participant>(p, EntityKind::Participant);
}
inline std::shared_ptr<Subscriber> FindSubscriber(const _dds_Subscriber* s) {
  return EntityRegistry::Instance().Find<Subscriber>(s, EntityKind::Subscriber);
}
inline std::shared_ptr<Reader> FindReader(const _dds_DataReader* r) {
  return EntityRegistry::Instance().Find<Reader>(r, EntityKind::Reader);
}

}  // namespace vaduzedi

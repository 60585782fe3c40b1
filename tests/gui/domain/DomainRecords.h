// Registry records for the domain page tests, made as the engine makes them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Guid.h"
#include "ParticipantInfo.h"
#include "ReaderInfo.h"
#include "WriterInfo.h"

namespace domaintest {

// A participant Guid whose prefix ends with the given number.
Guid ParticipantGuid(uint32_t number);
// An endpoint Guid of that participant.
Guid EndpointGuid(const Guid& participant, uint32_t entityId);

// A participant of a domain; userData is stored as its user data when given.
std::shared_ptr<ParticipantInfo> MakeParticipant(const Guid& guid, int domainId,
                                                 const std::string& userData = std::string());
std::shared_ptr<WriterInfo> MakeWriter(const Guid& guid, const std::string& topic, const std::string& type);
std::shared_ptr<ReaderInfo> MakeReader(const Guid& guid, const std::string& topic, const std::string& type);

}  // namespace domaintest

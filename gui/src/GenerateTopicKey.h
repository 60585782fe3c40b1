// The key of a topic box: topic name and type name joined by one byte 0x08.
// Endpoints whose topic names are equal and whose type names are equal
// share one topic box on every entity graph.
#pragma once

#include <memory>
#include <string>

class EndpointInfo;

std::string GenerateTopicKey(const std::string& topicName, const std::string& typeName);

// The key of the endpoint's topic name (from discovery) and type name. The
// names are fields that middleware threads write: the caller holds the
// engine's EntityReadLock.
std::string GenerateTopicKey(const std::shared_ptr<EndpointInfo>& endpoint);

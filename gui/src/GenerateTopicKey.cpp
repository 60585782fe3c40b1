/*
 * Builds the key of a topic box by joining a topic name and a type name around one 0x08 byte,
 * either directly or from an endpoint's two names.
 */
#include "GenerateTopicKey.h"

#include "EndpointInfo.h"

std::string GenerateTopicKey(const std::string& topicName, const std::string& typeName) {
  std::string key;
  key.reserve(topicName.size() + 1 + typeName.size());
  key += topicName;
  key += '\x08';
  key += typeName;
  return key;
}

std::string GenerateTopicKey(const std::shared_ptr<EndpointInfo>& endpoint) {
  return GenerateTopicKey(endpoint->GetTopicName(), endpoint->GetTypeName());
}

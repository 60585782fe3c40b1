/*
 * Checks that a topic key is the topic name, then one 0x08 byte, then the type name, both for
 * plain strings and for an endpoint record.
 */
#include "GenerateTopicKey.h"
#include "WriterInfo.h"

#include <gtest/gtest.h>

#include <string>

TEST(GenerateTopicKey, JoinsTopicAndTypeWithOneBackspaceByte) {
  EXPECT_EQ(GenerateTopicKey("Square", "ShapeType"), std::string("Square\x08ShapeType"));
  EXPECT_EQ(GenerateTopicKey("", "T"), std::string("\x08T"));
  // The separator keeps apart names that would otherwise join alike.
  EXPECT_NE(GenerateTopicKey("ab", "c"), GenerateTopicKey("a", "bc"));

  auto writer = std::make_shared<WriterInfo>();
  writer->SetTopicName("Circle");
  writer->SetActualTopicName("rt/Circle");
  writer->SetTypeName("ShapeType");
  std::shared_ptr<EndpointInfo> endpoint = writer;
  // The endpoint's key uses the name given to SetTopicName, not the actual topic name.
  EXPECT_EQ(GenerateTopicKey(endpoint), std::string("Circle\x08ShapeType"));
}

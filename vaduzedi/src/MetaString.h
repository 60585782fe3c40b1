// The meta string: the self-contained type description that endpoint
// descriptions carry and that a type support is made from.
//
//   <type name>;<keyed>;<TypeInformation>;<TypeMapping>
//
// keyed is "1" for a keyed type and "0" for a keyless one; TypeInformation
// and TypeMapping are the XTypes type information and type mapping of the
// type, each serialised as XCDR2 little-endian without encapsulation header
// and written as lowercase hexadecimal (upper case is accepted on input).
#ifndef VADUZEDI_METASTRING_H
#define VADUZEDI_METASTRING_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct dds_topic_descriptor;

namespace vaduzedi {

class MetaString {
 public:
  // The longest meta string that is accepted.
  static constexpr size_t kMaxLength = 16u * 1024u * 1024u;

  MetaString() = default;
  MetaString(std::string typeName, bool keyed, std::vector<uint8_t> typeInformation,
             std::vector<uint8_t> typeMapping);

  // Null when the text is not a well-formed meta string.
  static std::optional<MetaString> Parse(const char* text);
  // From an idlc-generated topic descriptor (null when it carries no type
  // information).
  static std::optional<MetaString> FromDescriptor(const dds_topic_descriptor* descriptor);

  std::string Format() const;

  const std::string& TypeName() const { return m_typeName; }
  bool Keyed() const { return m_keyed; }
  const std::vector<uint8_t>& TypeInformation() const { return m_typeInformation; }
  const std::vector<uint8_t>& TypeMapping() const { return m_typeMapping; }

 private:
  std::string m_typeName;
  bool m_keyed = false;
  std::vector<uint8_t> m_typeInformation;
  std::vector<uint8_t> m_typeMapping;
};

}  // namespace vaduzedi

#endif

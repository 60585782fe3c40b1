// Reads the XTypes TypeInformation and TypeMapping of a type (XCDR2
// little-endian, as Cyclone serialises them) into plain descriptions. The
// bytes come from the network: every length is checked against what is
// there, and nesting is bounded.
#ifndef VADUZEDI_XTYPESREADER_H
#define VADUZEDI_XTYPESREADER_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vaduzedi {

// A TypeIdentifier: a primitive or string kind, a plain collection, or the
// hash of a type object.
struct XTypeId {
  uint8_t kind = 0;
  uint32_t bound = 0;                // strings and plain sequences
  std::vector<uint32_t> dimensions;  // plain arrays
  std::shared_ptr<XTypeId> element;  // plain collections
  std::string hash;                  // EK_COMPLETE / EK_MINIMAL
};

struct XMember {
  std::string name;
  uint32_t id = 0;
  uint16_t flags = 0;
  XTypeId type;
  std::vector<int32_t> labels;  // union members
};

// A complete type object (only the kinds that samples can be decoded by).
struct XTypeObject {
  uint8_t kind = 0;            // TK_STRUCTURE, TK_UNION, TK_ENUM, TK_BITMASK, TK_ALIAS, TK_SEQUENCE, TK_ARRAY
  uint16_t flags = 0;          // extensibility of structs and unions
  std::string name;
  XTypeId related;             // struct base, alias target, union discriminator, collection element
  std::vector<XMember> members;
  std::vector<std::pair<int64_t, std::string>> literals;  // enum values, bitmask positions
  uint16_t bitBound = 32;
  uint32_t bound = 0;
  std::vector<uint32_t> dimensions;
};

class XTypesReader {
 public:
  // The complete TypeIdentifier of the type that TypeInformation describes.
  static bool ReadTypeInformation(const std::vector<uint8_t>& bytes, XTypeId& complete);
  // The byte ranges of the complete type objects in a TypeMapping, by hash.
  static bool ReadTypeMapping(const std::vector<uint8_t>& bytes,
                              std::map<std::string, std::pair<size_t, size_t>>& objects);
  // One complete type object from the byte range that ReadTypeMapping gave.
  static bool ReadTypeObject(const std::vector<uint8_t>& bytes, std::pair<size_t, size_t> range, XTypeObject& out);

 private:
  XTypesReader(const uint8_t* data, size_t begin, size_t end) : m_data(data), m_pos(begin), m_end(end) {}

  bool Align(size_t n);
  bool U8(uint8_t& v);
  bool U16(uint16_t& v);
  bool U32(uint32_t& v);
  bool Skip(size_t n);
  bool String(std::string& out);
  // Reads a DHEADER and returns the end of the delimited body.
  bool Delimited(size_t& end);
  bool SkipDelimited();
  bool TypeId(XTypeId& out, int depth);
  bool CollectionHeader();
  bool OptionalSkip();  // an optional member whose value is delimited
  bool TypeDetail(std::string* name);
  bool MemberDetail(std::string& name);
  bool Struct(XTypeObject& out);
  bool Union(XTypeObject& out);
  bool Enum(XTypeObject& out);
  bool Bitmask(XTypeObject& out);
  bool Alias(XTypeObject& out);
  bool Sequence(XTypeObject& out);
  bool Array(XTypeObject& out);
  bool Element(XTypeId& out);
  bool EnumHeader(XTypeObject& out);

  const uint8_t* m_data;
  size_t m_pos;
  size_t m_end;
};

}  // namespace vaduzedi

#endif
